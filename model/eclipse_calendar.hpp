// The eclipses whose peak falls on a civil day of a zone.
#pragma once

#include <optional>
#include <string_view>

#include "model/records.hpp"

namespace zenmora::model {

std::optional<EclipseRecord> eclipseOn(std::string_view day, std::string_view zone);

}  // namespace zenmora::model
