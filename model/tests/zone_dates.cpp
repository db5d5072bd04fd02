// zone_dates ZONE FROM TO STEP: the civil date in the zone of every instant from FROM to TO (UTC
// seconds, TO excluded) in steps of STEP seconds, and of the second before each, one a line, from
// the system's tz database. ui/core/tests/zone-check.mjs sets the WebAssembly core's dates of the
// same instants beside them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/calendar.hpp"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zone_dates ZONE FROM TO STEP\n");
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
