// The text a page asks the shell to save comes from outside the shell: whatever its bytes, the
// check must not crash or read out of bounds, and a text it accepts is the calendar it promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/src/lib/calendar_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (zenmora::shell::calendarTextProblem(text).empty()) {
        if (!text.starts_with("BEGIN:VCALENDAR\r\n") || !text.ends_with("\r\n")) std::abort();
        for (const char c : text) {
            const auto octet = static_cast<unsigned char>(c);
            if ((octet < 0x20 && c != '\t' && c != '\r' && c != '\n') || octet == 0x7F) std::abort();
        }
    }
    return 0;
}
