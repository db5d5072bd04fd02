// The feed of ten years in every language, beside what `days --json` does for the same span (a
// day record per civil day written as JSON), measured in the same run to read the figures against.
#include <benchmark/benchmark.h>

#include "engine/civil.hpp"
#include "feed/calendar_feed.hpp"
#include "feed/status_line.hpp"
#include "i18n/languages.hpp"
#include "model/calendar.hpp"
#include "model/json.hpp"

namespace {

using namespace zenmora;

constexpr int kFirstYear = 2025;
constexpr int kLastYear = 2034;

void BM_DaysJsonTenYears(benchmark::State& state) {
    model::setTimeZone("UTC");
    const std::int64_t first = engine::jdnOfCivil({kFirstYear, 1, 1});
    const std::int64_t last = engine::jdnOfCivil({kLastYear, 12, 31});
    for (const auto& day : {first, last}) model::dayRecordOf(engine::isoOfJdn(day));  // the eclipse tables
    for (int year = kFirstYear; year <= kLastYear; ++year) model::monthDays(year, 1);
    for (auto _ : state) {
        std::string out;
        for (std::int64_t jdn = first; jdn <= last; ++jdn) {
            out += model::toJson(model::dayRecord(model::dayFacts(engine::isoOfJdn(jdn), "2025-01-01")));
            out += '\n';
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DaysJsonTenYears)->Unit(benchmark::kMillisecond);

void BM_FeedTenYearsEveryLanguage(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& language : i18n::languages) {
            const auto text = feed::calendarFeed({"all", kFirstYear, kLastYear, language.code, false, 0});
            bytes += text.size();
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FeedTenYearsEveryLanguage)->Unit(benchmark::kMillisecond);

void BM_FeedDaysTenYears(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(feed::feedDays("all", kFirstYear, kLastYear));
}
BENCHMARK(BM_FeedDaysTenYears)->Unit(benchmark::kMillisecond);

// What a status bar asks at each midnight: today's line with the next practice day.
void BM_WaybarLine(benchmark::State& state) {
    model::setTimeZone("UTC");
    const auto t = i18n::makeTranslator("en");
    for (auto _ : state) {
        const auto today = model::dayRecord(model::dayFacts("2025-11-12", "2025-11-12"));
        const auto next = feed::nextPracticeDay("2025-11-12", "all", feed::Counting::fromTomorrow);
        benchmark::DoNotOptimize(feed::waybarJson(feed::statusLine(today, next, t)));
    }
}
BENCHMARK(BM_WaybarLine)->Unit(benchmark::kMicrosecond);

}  // namespace
