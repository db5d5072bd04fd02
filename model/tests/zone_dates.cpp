// zone_dates ZONE FROM TO STEP: the civil date in the zone of every instant from FROM to TO (UTC
// seconds, TO excluded) in steps of STEP seconds, and of the second before each, one a line, from
// the system's tz database. ui/core/tests/zone-check.mjs sets the WebAssembly core's dates of the
// same instants beside them.
// zone_dates --changes ZONE FROM TO: the instants (ms) at which the civil date in the zone changes,
// walking from FROM to TO (UTC seconds) one change after another, one a line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/calendar.hpp"

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--changes") {
        const std::string zone = argv[2];
        const long long to = std::atoll(argv[4]) * 1000;
        std::string out;
        for (long long at = std::atoll(argv[3]) * 1000; at < to;) {
            at = zenmora::model::nextDateChange(at, zone);
            out += std::to_string(at);
            out += '\n';
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: zone_dates ZONE FROM TO STEP | zone_dates --changes ZONE FROM TO\n");
        return 2;
    }
    const std::string zone = argv[1];
    const long long from = std::atoll(argv[2]);
    const long long to = std::atoll(argv[3]);
    const long long step = std::atoll(argv[4]);
    if (step <= 0) return 2;
    std::string out;
    for (long long second = from; second < to; second += step) {
        out += zenmora::model::isoInZone((second - 1) * 1000, zone);
        out += ' ';
        out += zenmora::model::isoInZone(second * 1000, zone);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
