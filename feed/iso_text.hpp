// The civil day as the model reads it back, the year always in four digits (0807-01-01); the
// feed writes one for every day of its span. Years 807–3199 only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/civil.hpp"

namespace zenmora::feed::detail {

inline std::string isoText(std::int64_t jdn) {
    const engine::CivilDate date = engine::civilOfJdn(jdn);
    char text[10] = {static_cast<char>('0' + date.year / 1000 % 10), static_cast<char>('0' + date.year / 100 % 10),
                     static_cast<char>('0' + date.year / 10 % 10),   static_cast<char>('0' + date.year % 10),
                     '-',
                     static_cast<char>('0' + date.month / 10),      static_cast<char>('0' + date.month % 10),
                     '-',
                     static_cast<char>('0' + date.day / 10),        static_cast<char>('0' + date.day % 10)};
    return std::string(text, sizeof text);
}

}  // namespace zenmora::feed::detail
