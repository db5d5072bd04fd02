#include "shell/src/lib/message.hpp"

#include <optional>

#include "shell/src/lib/text.hpp"

namespace zenmora::shell {
namespace {

constexpr std::string_view notACommand = "the message is not a command";
constexpr std::string_view replacementEscape = "\\uFFFD";

std::optional<unsigned> hexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// The UTF-16 unit of a "\uXXXX" escape at `position`, if one is there.
std::optional<unsigned> unicodeEscape(std::string_view text, std::size_t position) {
    // The length test comes first because position may lie at or past the end, as when repair
    // looks for a second escape after a high surrogate that ends the text.
    if (position + 6 > text.size() || text[position] != '\\' || text[position + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = position + 2; i < position + 6; ++i) {
        const auto digit = hexValue(text[i]);
        if (!digit) return std::nullopt;
        unit = unit * 16 + *digit;
    }
    return unit;
}

bool isHighSurrogate(unsigned unit) {
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(unsigned unit) {
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// When tooDeep is set, text stops short of the bracket that went over the limit and must not be
// parsed.
struct Repaired {
    std::string text;
    bool tooDeep = false;
};

// One pass over the text as JSON's grammar sees it, strings and all: counts the nesting outside
// strings and mends the text inside them. Whatever else is wrong is left for the parser to find.
Repaired repair(std::string_view text) {
    Repaired out;
    out.text.reserve(text.size());
    int depth = 0;
    bool inString = false;
    for (std::size_t position = 0; position < text.size();) {
        const char c = text[position];
        if (!inString) {
            if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                // With a limit of 32, the 32nd open level passes and the 33rd ends the pass.
                if (++depth > maxMessageDepth) {
                    out.tooDeep = true;
                    return out;
                }
            } else if (c == ']' || c == '}') {
                // A stray closer can take depth below zero; the parser rejects the text at that
                // closer.
                --depth;
            }
            out.text.push_back(c);
            ++position;
        } else if (c == '"') {
            inString = false;
            out.text.push_back(c);
            ++position;
        } else if (c == '\\') {
            if (const auto unit = unicodeEscape(text, position)) {
                if (isHighSurrogate(*unit)) {
                    if (const auto next = unicodeEscape(text, position + 6); next && isLowSurrogate(*next)) {
                        out.text.append(text.substr(position, 12));
                        position += 12;
                        continue;
                    }
                    out.text.append(replacementEscape);
                } else if (isLowSurrogate(*unit)) {
                    out.text.append(replacementEscape);
                } else {
                    out.text.append(text.substr(position, 6));
                }
                position += 6;
            } else {
                // Any other escape, good or bad, as it is; the parser judges it. The escaped character
                // is taken along so that an escaped quote does not end the string.
                out.text.append(text.substr(position, 2));
                // If the backslash is the last character, substr yields just that one and position
                // passes the end by one, which is why the loop tests with less-than.
                position += 2;
            }
        } else if (static_cast<unsigned char>(c) < 0x80) {
            out.text.push_back(c);
            ++position;
        } else {
            // Both outcomes advance by step.length, so the loop relies on it being at least 1 for
            // malformed bytes too.
            const Utf8Step step = decodeUtf8(text, position);
            if (step.codePoint) {
                out.text.append(text.substr(position, step.length));
            } else {
                appendUtf8(out.text, replacementCharacter);
            }
            position += step.length;
        }
    }
    return out;
}

}  // namespace

std::variant<Message, std::string> readMessage(std::string_view text) {
    if (text.size() > maxMessageBytes)
        return "the message is longer than " + std::to_string(maxMessageBytes) + " bytes";
    // JSON has no place for a raw NUL, and the parser would take one for the end of the text.
    if (text.find('\0') != std::string_view::npos) return std::string{notACommand};
    Repaired repaired = repair(text);
    if (repaired.tooDeep)
        return "the message is nested more than " + std::to_string(maxMessageDepth) + " levels deep";

    nlohmann::json parsed = nlohmann::json::parse(repaired.text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::string{notACommand};
    const auto command = parsed.find("command");
    if (command == parsed.end() || !command->is_string()) return std::string{notACommand};

    Message message;
    message.command = command->get<std::string>();
    if (const auto args = parsed.find("args"); args != parsed.end()) message.args = std::move(*args);
    return message;
}

}  // namespace zenmora::shell
