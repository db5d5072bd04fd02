// The eclipses of every lunation of the years zenmora-cal lists, made at build time by the
// eclipse searches themselves (cli/catalogue/make_eclipse_catalogue.cpp writes the source), so
// that a long listing looks them up instead of searching. main() installs it; the tests of the
// search and the WebAssembly core never link it.
#pragma once

#include "model/eclipse_catalogue.hpp"

namespace zenmora::cli {

const model::EclipseCatalogue& builtEclipseCatalogue();

}  // namespace zenmora::cli
