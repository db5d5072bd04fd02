// Zone files come from outside the program: whatever their bytes, reading them must not crash or
// read out of bounds, and a zone that reads must give an offset for any instant.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "model/tzif.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto zone = zenmora::model::tzif::parse(bytes)) {
        for (const std::int64_t instant : {std::int64_t{-5000000000}, std::int64_t{0}, std::int64_t{1900000000},
                                           std::int64_t{4102444800}, std::int64_t{253402300799}}) {
            zenmora::model::tzif::offsetAt(*zone, instant);
        }
    }
    if (const auto rule = zenmora::model::tzif::parsePosixRule(bytes)) {
        zenmora::model::tzif::offsetAt(*rule, 0);
        zenmora::model::tzif::offsetAt(*rule, 4102444800);
    }
    return 0;
}
