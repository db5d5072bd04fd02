// Speed of the translator and the formatting the views call most: a month grid formats 42 days
// and the title keeper runs every minute in both windows; a language change makes a translator.
#include <benchmark/benchmark.h>

#include "i18n/format.hpp"
#include "i18n/translator.hpp"
#include "i18n/tray_title.hpp"
#include "model/observances.hpp"

namespace {

using namespace zenmora;

// Building the translator is the measured work here, so it sits inside the loop; the benchmarks
// below that need a translator make it once, before timing starts.
void BM_MakeTranslator(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(i18n::makeTranslator("ru"));
}
BENCHMARK(BM_MakeTranslator);

void BM_TextOfAKey(benchmark::State& state) {
    const auto en = i18n::makeTranslator("en");
    for (auto _ : state) benchmark::DoNotOptimize(en.t("observance.guru-rinpoche.note"));
}
BENCHMARK(BM_TextOfAKey);

// English has no countdown.dayAfter of its own, so this times a lookup that ends in the reference
// catalog's text. Read it beside BM_TextOfAKey.
void BM_TextFromTheReference(benchmark::State& state) {
    const auto en = i18n::makeTranslator("en");
    for (auto _ : state) benchmark::DoNotOptimize(en.t("countdown.dayAfter"));
}
BENCHMARK(BM_TextFromTheReference);

void BM_PluralWithPlaceholder(benchmark::State& state) {
    const auto uk = i18n::makeTranslator("uk");
    double n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(uk.plural("countdown.inDays", n));
        // Runs n through 0 to 101 and back to 0 (at 100 it still steps to 101), so the Ukrainian
        // plural rule meets its different forms, such as 1, 3, 5, 11 and 21.
        n = n > 100 ? 0 : n + 1;
    }
}
BENCHMARK(BM_PluralWithPlaceholder);

void BM_FormatDate(benchmark::State& state) {
    const auto uk = i18n::makeTranslator("uk");
    for (auto _ : state) benchmark::DoNotOptimize(i18n::formatDate(uk, "2025-03-05", {false, true}));
}
BENCHMARK(BM_FormatDate);

void BM_TrayTitleOfAFestival(benchmark::State& state) {
    const auto en = i18n::makeTranslator("en");
    model::DayRecord day;
    day.tibetanDay = 15;
    // The observances are looked up once, before the loop, so the figure covers the title alone
    // and not the search for the day's festivals.
    day.observances = model::observancesOn(1, 15);
    for (auto _ : state) benchmark::DoNotOptimize(i18n::trayTitle(day, en));
}
BENCHMARK(BM_TrayTitleOfAFestival);

void BM_Completeness(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(i18n::completeness("de"));
}
BENCHMARK(BM_Completeness)->Unit(benchmark::kMicrosecond);

}  // namespace
