// Speed of the civil-to-Tibetan conversion, the engine's hot path: the model makes two per day
// record, the year view 365 records at a time.
#include <benchmark/benchmark.h>

#include "engine/civil.hpp"
#include "engine/records.hpp"

namespace {

using namespace zenmora::engine;

void BM_OneConversion(benchmark::State& state) {
    std::int64_t day = jdnOfCivil({2025, 1, 1});
    for (auto _ : state) {
        benchmark::DoNotOptimize(tibetanDateOfCivilDay(day));
        day = day == jdnOfCivil({2025, 12, 31}) ? jdnOfCivil({2025, 1, 1}) : day + 1;
    }
}
BENCHMARK(BM_OneConversion);

void BM_YearOfConversions(benchmark::State& state) {
    const std::int64_t first = jdnOfCivil({2025, 1, 1});
    for (auto _ : state) {
        for (std::int64_t day = first; day < first + 365; ++day) {
            benchmark::DoNotOptimize(tibetanDateOfCivilDay(day));
        }
    }
    state.SetItemsProcessed(state.iterations() * 365);
}
BENCHMARK(BM_YearOfConversions)->Unit(benchmark::kMicrosecond);

void BM_DescribeFromFields(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(describeTibetanDate(2152, 2, false, 18, true));
}
BENCHMARK(BM_DescribeFromFields);

}  // namespace
