// The civil day as the model reads it back, the year always in four digits (0807-01-01).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/civil.hpp"

namespace zenmora::feed::detail {

inline std::string isoText(std::int64_t jdn) {
    const engine::CivilDate date = engine::civilOfJdn(jdn);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

}  // namespace zenmora::feed::detail
