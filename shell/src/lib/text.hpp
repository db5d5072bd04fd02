#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zenmora::shell {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// The code point that starts at `position`, and how many bytes it takes. An ill-formed sequence
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut-off
// sequence) gives no code point; `length` is then the length of its longest well-formed prefix, at
// least 1, so that each ill-formed part is replaced once.
struct Utf8Step {
    std::optional<char32_t> codePoint;
    std::size_t length = 1;
};
Utf8Step decodeUtf8(std::string_view text, std::size_t position);

bool isValidUtf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

void appendUtf8(std::string& out, char32_t codePoint);

// C0 controls, DEL and the C1 controls.
constexpr bool isControlCharacter(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

}  // namespace zenmora::shell
