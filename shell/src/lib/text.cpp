/*
 * Decodes, checks, repairs and writes UTF-8. decodeUtf8 does the work for both readers: it reports
 * one code point or one ill-formed stretch with its length, and isValidUtf8 and toValidUtf8 step
 * forward by that length, which is at least 1, so their loops end.
 */
#include "shell/src/lib/text.hpp"

namespace zenmora::shell {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

}  // namespace

// The well-formed byte sequences of Unicode's table 3-7: the second byte's range depends on the
// first, which rules out overlong forms, surrogates and values past U+10FFFF.
Utf8Step decodeUtf8(std::string_view text, std::size_t position) {
    // The first byte is read without a bounds test, so position must be less than the text's size.
    const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[position + offset]); };
    const unsigned char first = byte(0);
    if (first < 0x80) return {first, 1};

    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    char32_t value = 0;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
        value = first & 0x1f;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        value = first & 0x0f;
        if (first == 0xe0) low = 0xa0;
        if (first == 0xed) high = 0x9f;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        value = first & 0x07;
        if (first == 0xf0) low = 0x90;
        if (first == 0xf4) high = 0x8f;
    } else {
        return {std::nullopt, 1};
    }

    // On failure i is the number of bytes accepted so far. E2 82 followed by the letter A gives
    // length 2, and A is then decoded by itself. The complete E2 82 AC builds 0x2, 0x82 and
    // finally 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        if (position + i >= text.size()) return {std::nullopt, i};
        const unsigned char next = byte(i);
        const bool inRange = i == 1 ? next >= low && next <= high : isContinuation(next);
        if (!inRange) return {std::nullopt, i};
        value = (value << 6) | (next & 0x3f);
    }
    return {value, length};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const Utf8Step step = decodeUtf8(text, position);
        if (!step.codePoint) return false;
        position += step.length;
    }
    return true;
}

// The result can outgrow the reserved size, as one bad byte becomes three.
std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const Utf8Step step = decodeUtf8(text, position);
        if (step.codePoint) {
            out.append(text.substr(position, step.length));
        } else {
            appendUtf8(out, replacementCharacter);
        }
        position += step.length;
    }
    return out;
}

// The value is not checked, so callers must pass a valid code point. U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t codePoint) {
    const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xc0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        put(0xe0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3f));
        put(0x80 | (codePoint & 0x3f));
    } else {
        put(0xf0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3f));
        put(0x80 | ((codePoint >> 6) & 0x3f));
        put(0x80 | (codePoint & 0x3f));
    }
}

}  // namespace zenmora::shell
