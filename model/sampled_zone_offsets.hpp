// Zone offsets from a source that answers one instant at a time and dearly (the browser's Intl,
// tens of microseconds a question), kept as a table per zone that grows with the days asked about.
//
// The table holds the offset at 00:00 UTC of every day asked about, and the exact second of every
// change of offset within those days. A day whose two ends have the same offset has it
// throughout: no zone has ever changed its offset and back within one day (the shortest such pair
// in the tz database lies four days apart). A day whose ends differ is bisected to the second, and
// each change found is checked against the day's end, so several changes in one day are found too.
// Every later instant of a day already seen is a binary search in the table, with no question to
// the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "model/time_zone.hpp"

namespace zenmora::model {

class SampledZoneOffsets final : public ZoneOffsets {
public:
    explicit SampledZoneOffsets(std::shared_ptr<const ZoneOffsets> source);

    std::optional<std::int32_t> utcOffsetSeconds(std::string_view zone, std::int64_t instantMs) const override;

    // How many questions the source has been asked so far.
    std::size_t sourceQuestions() const;

private:
    struct Zone {
        bool known = true;
        std::map<std::int64_t, std::int32_t> dayStarts;  // UTC day number → offset at its 00:00:00 UTC
        std::map<std::int64_t, std::int32_t> changes;    // UTC second → offset from that second on
        std::map<std::int64_t, bool> bisectedDays;       // days whose changes are all in `changes`
    };

    std::optional<std::int32_t> ask(std::string_view zone, std::int64_t utcSeconds) const;
    std::int32_t dayStart(Zone& table, std::string_view zone, std::int64_t day) const;
    void bisect(Zone& table, std::string_view zone, std::int64_t day, std::int32_t first, std::int32_t last) const;

    std::shared_ptr<const ZoneOffsets> source_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Zone, std::less<>> zones_;
    mutable std::size_t questions_ = 0;
    // The last day answered whole, which the next question most often falls in again (a run of
    // records asks for today's offset each time): its seconds [fromSecond, toSecond) have one offset.
    struct LastDay {
        std::string zone;
        std::int64_t fromSecond = 0;
        std::int64_t toSecond = 0;
        std::int32_t offset = 0;
    };
    mutable LastDay last_;
};

}  // namespace zenmora::model
