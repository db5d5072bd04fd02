#include "model/sampled_zone_offsets.hpp"

#include "engine/civil.hpp"

namespace zenmora::model {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

SampledZoneOffsets::SampledZoneOffsets(std::shared_ptr<const ZoneOffsets> source) : source_(std::move(source)) {}

std::optional<std::int32_t> SampledZoneOffsets::ask(std::string_view zone, std::int64_t utcSeconds) const {
    ++questions_;
    return source_->utcOffsetSeconds(zone, utcSeconds * 1000);
}

std::int32_t SampledZoneOffsets::dayStart(Zone& table, std::string_view zone, std::int64_t day) const {
    const auto found = table.dayStarts.find(day);
    if (found != table.dayStarts.end()) return found->second;
    // The zone answered before, so it knows every instant; a lapse of the source counts as UTC, as
    // it would for any single question.
    const std::int32_t offset = ask(zone, day * kSecondsPerDay).value_or(0);
    table.dayStarts.emplace(day, offset);
    return offset;
}

void SampledZoneOffsets::bisect(Zone& table, std::string_view zone, std::int64_t day, std::int32_t first,
                                std::int32_t last) const {
    std::int64_t settled = day * kSecondsPerDay;  // the offset is `current` up to here
    const std::int64_t end = settled + kSecondsPerDay;
    std::int32_t current = first;
    while (current != last && settled < end) {
        // The first second after `settled` whose offset differs from `current`.
        std::int64_t changed = end;
        std::int32_t after = last;
        while (changed - settled > 1) {
            const std::int64_t middle = settled + (changed - settled) / 2;
            const std::int32_t offset = ask(zone, middle).value_or(0);
            if (offset == current) {
                settled = middle;
            } else {
                changed = middle;
                after = offset;
            }
        }
        table.changes[changed] = after;
        settled = changed;
        current = after;
    }
    table.bisectedDays[day] = true;
}

std::optional<std::int32_t> SampledZoneOffsets::utcOffsetSeconds(std::string_view zone, std::int64_t instantMs) const {
    const std::lock_guard lock(mutex_);
    const std::int64_t second = engine::floorDiv(instantMs, 1000);
    if (last_.zone == zone && second >= last_.fromSecond && second < last_.toSecond) return last_.offset;
    auto it = zones_.find(zone);
    if (it == zones_.end()) {
        Zone table;
        // One question tells whether the source knows the zone at all.
        if (const auto known = ask(zone, 0)) {
            table.dayStarts.emplace(0, *known);
        } else {
            table.known = false;
        }
        it = zones_.emplace(std::string(zone), std::move(table)).first;
    }
    Zone& table = it->second;
    if (!table.known) return std::nullopt;

    const std::int64_t day = engine::floorDiv(second, kSecondsPerDay);
    const std::int32_t first = dayStart(table, zone, day);
    const std::int32_t last = dayStart(table, zone, day + 1);
    if (first == last) {
        // The table's answer for every second of this day, which it never revises.
        if (last_.zone != zone) last_.zone = zone;
        last_.fromSecond = day * kSecondsPerDay;
        last_.toSecond = last_.fromSecond + kSecondsPerDay;
        last_.offset = first;
        return first;
    }
    if (!table.bisectedDays.contains(day)) bisect(table, zone, day, first, last);
    auto change = table.changes.upper_bound(second);
    if (change == table.changes.begin()) return first;
    --change;
    return change->first >= day * kSecondsPerDay ? change->second : first;
}

std::size_t SampledZoneOffsets::sourceQuestions() const {
    const std::lock_guard lock(mutex_);
    return questions_;
}

}  // namespace zenmora::model
