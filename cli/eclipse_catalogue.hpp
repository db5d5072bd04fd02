// The eclipses of every lunation of the years zenmora-cal lists, made at build time by the
// eclipse searches themselves (cli/catalogue/make_eclipse_catalogue.cpp writes the source), so
// that a long listing looks them up instead of searching. main() installs it; the tests of the
// search never link it. The WebAssembly core links a catalogue of its own under the same name,
// written by the same program built to WebAssembly for the years 2000-2100 (ui/core/CMakeLists.txt).
#pragma once

#include "model/eclipse_catalogue.hpp"

namespace zenmora::cli {

const model::EclipseCatalogue& builtEclipseCatalogue();

}  // namespace zenmora::cli
