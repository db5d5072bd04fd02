// Speed of the eclipse search as the eclipse calendar calls it: per Western year, every lunar and
// every solar eclipse from 1 December before until a peak on or after 1 February after.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "astronomy/eclipses.hpp"
#include "astronomy/moon.hpp"
#include "astronomy/sun.hpp"

namespace {

using namespace zenmora::astronomy;

constexpr std::int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to 1 January of `year` (proleptic Gregorian, years after 1600).
std::int64_t daysToNewYear(int year) {
    const std::int64_t y = year - 1;
    return 365 * (y - 1969) + (y / 4 - 1969 / 4) - (y / 100 - 1969 / 100) + (y / 400 - 1969 / 400);
}

int eclipsesOfYear(int year) {
    const std::int64_t start = (daysToNewYear(year) - 31) * kMsPerDay;    // 1 December before
    const std::int64_t end = (daysToNewYear(year + 1) + 31) * kMsPerDay;  // 1 February after
    int count = 0;
    LunarEclipseResult lunar = findLunarEclipse(start);
    for (int i = 0; i < 40 && lunar.peak.date < end; ++i, ++count) {
        lunar = findNextLunarEclipse(lunar.peak);
    }
    SolarEclipseResult solar = findSolarEclipse(start);
    for (int i = 0; i < 40 && solar.peak.date < end; ++i, ++count) {
        solar = findNextSolarEclipse(solar.peak);
    }
    return count;
}

void BM_EclipseSearchesForOneYear(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(eclipsesOfYear(2025));
}
BENCHMARK(BM_EclipseSearchesForOneYear)->Unit(benchmark::kMillisecond);

void BM_EclipseSearchesFor1900To2100(benchmark::State& state) {
    for (auto _ : state) {
        int count = 0;
        for (int year = 1900; year <= 2100; ++year) count += eclipsesOfYear(year);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_EclipseSearchesFor1900To2100)->Unit(benchmark::kMillisecond);

// The positions every search step stands on.
void BM_MoonSunLongitudeDifference(benchmark::State& state) {
    AstroMoment t = momentFromUt(9131.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(moonSunLongitudeDifference(t));
        t = plusDays(t, 0.37);
    }
}
BENCHMARK(BM_MoonSunLongitudeDifference);

void BM_EarthShadow(benchmark::State& state) {
    AstroMoment t = momentFromUt(9131.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(earthShadowAt(t));
        t = plusDays(t, 0.37);
    }
}
BENCHMARK(BM_EarthShadow);

void BM_MoonEclipticOfDate(benchmark::State& state) {
    AstroMoment t = momentFromUt(9131.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(moonEclipticOfDate(t));
        t = plusDays(t, 0.37);
    }
}
BENCHMARK(BM_MoonEclipticOfDate);

void BM_EarthHeliocentric(benchmark::State& state) {
    AstroMoment t = momentFromUt(9131.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(earthHeliocentric(t));
        t = plusDays(t, 0.37);
    }
}
BENCHMARK(BM_EarthHeliocentric);

}  // namespace
