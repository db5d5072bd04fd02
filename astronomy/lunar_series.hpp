// The coefficients of the truncated series of Brown's lunar theory (Montenbruck and Pfleger),
// with the integer multipliers (p, q, r, s) of the mean arguments l (the Moon's mean anomaly),
// l′ (the Sun's mean anomaly), F (the argument of latitude) and D (the mean elongation).
#pragma once

#include <array>
#include <cstddef>

namespace zenmora::astronomy {

struct LunarMainTerm {
    double cL;  // longitude, arcseconds, times the sine part Y
    double cS;  // correction S of the latitude argument, arcseconds, times Y
    double cG;  // correction GAM1C of the latitude amplitude, times the cosine part X
    double cP;  // horizontal parallax, arcseconds, times X
    int p, q, r, s;
};

struct LunarLatitudeTerm {
    double cN;  // latitude, arcseconds, times Y
    int p, q, r, s;
};

inline constexpr std::size_t kLunarMainTermCount = 104;
inline constexpr std::size_t kLunarLatitudeTermCount = 10;

extern const std::array<LunarMainTerm, kLunarMainTermCount> kLunarMainTerms;
extern const std::array<LunarLatitudeTerm, kLunarLatitudeTermCount> kLunarLatitudeTerms;

}  // namespace zenmora::astronomy
