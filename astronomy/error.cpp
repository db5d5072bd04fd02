/*
 * Prints a double with rising precision until strtod reads it back; NaN equals nothing, so it runs
 * to 17 digits.
 */
#include "astronomy/error.hpp"

#include <cstdio>
#include <cstdlib>

namespace zenmora::astronomy {

std::string numberText(double value) {
    char text[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

}  // namespace zenmora::astronomy
