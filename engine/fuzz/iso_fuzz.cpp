// Dates and timestamps typed by users reach these readers: any text must give nullopt or a date
// that converts, never a crash or a wrong day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/civil.hpp"
#include "engine/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenmora::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto date = parseIsoDate(text)) {
        if (isoOfCivil(*date) != text && date->year >= 1000) std::abort();  // reads back as written
        const std::int64_t jdn = jdnOfCivil(*date);
        if (civilOfJdn(jdn) != *date) std::abort();
        if (isSupportedCivilDay(jdn) && tibetanDateOfCivilDay(jdn).westernDate != jdn) std::abort();
    }
    if (const auto instant = parseIsoTimestamp(text)) {
        isoTimestampOf(*instant);
        tibetanDateOfText(text, 3600);
    }
    return 0;
}
