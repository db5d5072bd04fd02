// What the views ask for most: a year of day records for the year view, and the search index's
// scan of the coming 400 days.
#include <benchmark/benchmark.h>

#include "engine/civil.hpp"
#include "model/calendar.hpp"

namespace {

using namespace zenmora;

void fixToday() {
    const std::int64_t instant = *engine::parseIsoTimestamp("2025-02-28T10:00:00Z");
    model::setClock([instant] { return instant; });
    model::setTimeZone("UTC");
}

void BM_YearDays(benchmark::State& state) {
    fixToday();
    for (auto _ : state) benchmark::DoNotOptimize(model::yearDays(2025));
}
BENCHMARK(BM_YearDays)->Unit(benchmark::kMicrosecond);

void BM_UpcomingDays80Within400(benchmark::State& state) {
    fixToday();
    for (auto _ : state) benchmark::DoNotOptimize(model::upcomingDays(80, 400));
}
BENCHMARK(BM_UpcomingDays80Within400)->Unit(benchmark::kMicrosecond);

void BM_OneDayRecord(benchmark::State& state) {
    fixToday();
    for (auto _ : state) benchmark::DoNotOptimize(model::dayRecordOf("2025-04-16"));
}
BENCHMARK(BM_OneDayRecord);

}  // namespace

#include "model/eclipse_calendar.hpp"

namespace {

void BM_EclipseTableOneYear(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(zenmora::model::eclipseTableFor(2025, "UTC"));
}
BENCHMARK(BM_EclipseTableOneYear)->Unit(benchmark::kMicrosecond);

void BM_EclipseTables1900To2100(benchmark::State& state) {
    for (auto _ : state) {
        for (int year = 1900; year <= 2100; ++year) {
            benchmark::DoNotOptimize(zenmora::model::eclipseTableFor(year, "UTC"));
        }
    }
}
BENCHMARK(BM_EclipseTables1900To2100)->Unit(benchmark::kMillisecond);

// A year view in a zone whose table is already built: the eclipse lookups are map accesses.
void BM_YearDaysWithEclipses(benchmark::State& state) {
    zenmora::model::setTimeZone("Europe/Kyiv");
    zenmora::model::yearDays(2026);
    for (auto _ : state) benchmark::DoNotOptimize(zenmora::model::yearDays(2026));
}
BENCHMARK(BM_YearDaysWithEclipses)->Unit(benchmark::kMicrosecond);

}  // namespace
