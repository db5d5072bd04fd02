/*
 * Both shifts turn a covered date into one running count, add n, check the result against the
 * covered range and only then turn it back.
 */
#include "model/navigation.hpp"

#include <cstdint>

#include "engine/records.hpp"

namespace zenmora::model {

namespace {

bool isCoveredYear(std::int64_t year) { return year >= engine::kFirstWesternYear && year <= engine::kLastWesternYear; }

}  // namespace

std::optional<engine::CivilDate> supportedDate(std::string_view day) {
    const auto date = engine::parseIsoDate(day);
    if (!date || !isCoveredYear(date->year)) return std::nullopt;
    return date;
}

std::optional<IsoDate> shiftDay(std::string_view day, int n) {
    const auto date = supportedDate(day);
    if (!date) return std::nullopt;
    const std::int64_t jdn = engine::jdnOfCivil(*date) + n;
    if (!engine::isSupportedCivilDay(jdn)) return std::nullopt;
    return engine::isoOfJdn(jdn);
}

std::optional<YearMonth> shiftMonth(int year, int month, int n) {
    if (!isCoveredYear(year) || month < 1 || month > 12) return std::nullopt;
    // Months are counted from zero: December 2024 plus 1 gives 2024 * 12 + 11 + 1 = 24300, which
    // is year 2025, remainder 0, so January. Widening the year first keeps the sum from
    // overflowing int.
    const std::int64_t index = std::int64_t{year} * 12 + (month - 1) + n;
    const std::int64_t shiftedYear = engine::floorDiv(index, 12);
    if (!isCoveredYear(shiftedYear)) return std::nullopt;
    return YearMonth{static_cast<int>(shiftedYear), static_cast<int>(engine::floorMod(index, 12)) + 1};
}

}  // namespace zenmora::model
