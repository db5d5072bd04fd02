#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace zenmora::shell {

// The largest message a page may send and the deepest nesting of arrays and objects in it, the
// message object itself counted. The page's own messages are a few hundred bytes, three levels deep,
// but for a calendar file to save (calendar_file.hpp), some hundred kilobytes.
inline constexpr std::size_t maxMessageBytes = 512 * 1024;
inline constexpr int maxMessageDepth = 32;

// A command call as a page sends it: {"command": text, "args": any}.
struct Message {
    std::string command;
    nlohmann::json args;  // null when absent
};

// Reads a page's message. Text that is too long or nested too deeply is refused before anything is
// built from it, so no later copy or dump of the value can run out of stack. Inside strings, bytes
// that are not UTF-8 and UTF-16 surrogates written as lone \u escapes become U+FFFD. Anything else
// that is not a command gives one error text.
std::variant<Message, std::string> readMessage(std::string_view text);

}  // namespace zenmora::shell
