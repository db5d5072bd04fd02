/*
 * Checks the text layer of the feed: folding, escaping, and the forms of dates and instants.
 * Folded output is cut into physical lines, which are tested for length and whole characters, then
 * joined again and compared with the input, so a lost or doubled octet shows up too.
 */
#include "feed/icalendar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/civil.hpp"

namespace zenmora::feed {
namespace {

std::vector<std::string> physicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // After the loop, start is just past the last CRLF; anything left beyond it is a line without
    // its end.
    EXPECT_EQ(start, text.size()) << "the text ends in CRLF";
    return lines;
}

// Whether the octets are whole UTF-8 sequences (no sequence cut at either end).
bool isWholeUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead octet's high bits give the length: 0xD0, which opens a Cyrillic letter, shifted
        // right by 5 is 6, so two octets. A continuation octet gives 0, which is how a line that
        // begins inside a character is caught; one that ends inside a character fails the size
        // check below.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Repeats a whole string, since std::string's fill constructor repeats one char and could not
// build a run of multi-byte characters.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ContentLines, FoldAt75OctetsWithoutSplittingACharacter) {
    struct Case {
        const char* name;
        std::string line;
        std::size_t firstLineOctets;  // what the first physical line holds
    };
    const std::string tibetan = "\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B";  // བཀྲ་ཤིས་, three octets each
    const Case cases[] = {
        {"ASCII, exactly 75", "SUMMARY:" + std::string(67, 'a'), 75},
        {"ASCII, 76", "SUMMARY:" + std::string(68, 'a'), 75},
        {"ASCII, long", "DESCRIPTION:" + std::string(400, 'x'), 75},
        // 8 + 2 × 33 = 74: the 34th letter would end at octet 76, so it moves to the next line.
        {"Cyrillic", "SUMMARY:" + repeat("\u0416", 120), 74},
        // 8 + 3 × 22 = 74: the 23rd character would end at octet 77.
        {"Tibetan script", "SUMMARY:" + repeat(tibetan, 30), 74},
        {"Tibetan, Cyrillic and Latin mixed",
         "DESCRIPTION:" + repeat("\u0F21\u0F25 15 \u00B7 \u0414\u0430\u0432\u0430 \u0414\u0430\u043D\u0491\u043F\u043E ", 12), 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        appendContentLine(out, c.line);
        const auto lines = physicalLines(out);
        // Even the empty content line must give one physical line, the bare CRLF.
        ASSERT_FALSE(lines.empty());
        // 0 means that the length is not checked.
        if (c.firstLineOctets) EXPECT_EQ(lines[0].size(), c.firstLineOctets);
        std::string unfolded;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The 75 octets include the space of a continuation, which leaves 74 for content: the
            // 412-octet case needs at least six lines, as 75 + 4 × 74 is 371.
            EXPECT_LE(lines[i].size(), 75u) << "line " << i;
            EXPECT_TRUE(isWholeUtf8(lines[i])) << "line " << i << " cuts a character";
            if (i > 0) {
                ASSERT_EQ(lines[i].front(), ' ') << "a continuation starts with one space";
                unfolded += lines[i].substr(1);
            } else {
                unfolded += lines[i];
            }
        }
        EXPECT_EQ(unfolded, c.line);
    }
}

TEST(ContentLines, TextEscapesItsSpecialCharacters) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // CRLF must become a single \n, not two. The case with a nul gives its length, 22, because a
    // string built from the literal alone would end at the nul.
    const Case cases[] = {
        {"Purification, Vajrasattva and sojong", "Purification\\, Vajrasattva and sojong"},
        {"a;b\\c", "a\\;b\\\\c"},
        {"one\ntwo\r\nthree\rfour", "one\\ntwo\\nthree\\nfour"},
        {"tab\tkept", "tab\tkept"},
        {std::string("bell\x07 and nul\0 dropped", 22), "bell and nul dropped"},
        {"\u0414\u0430\u0432\u0430 \u00B7 \u0F21\u0F25", "\u0414\u0430\u0432\u0430 \u00B7 \u0F21\u0F25"},
        {"\\n is not a line end", "\\\\n is not a line end"},
    };
    for (const auto& c : cases) EXPECT_EQ(escapeText(c.text), c.escaped) << c.text;
}

TEST(ContentLines, DatesAndInstantsAcrossTheCalendarsYears) {
    EXPECT_EQ(dateValue(engine::jdnOfCivil({807, 1, 1})), "08070101");
    EXPECT_EQ(dateValue(engine::jdnOfCivil({2025, 3, 14})), "20250314");
    EXPECT_EQ(dateValue(engine::jdnOfCivil({3199, 12, 31})), "31991231");
    EXPECT_EQ(utcDateTimeValue(0), "19700101T000000Z");
    // Instants before 1970 round down: cutting toward zero would turn -1 ms into midnight of 1
    // January.
    EXPECT_EQ(utcDateTimeValue(-1), "19691231T235959Z");
    // The fraction is dropped, not rounded, so 20.999 seconds stays 20.
    EXPECT_EQ(utcDateTimeValue(*engine::parseIsoTimestamp("2024-04-08T18:17:20.999Z")), "20240408T181720Z");
    EXPECT_EQ(utcDateTimeValue(*engine::parseIsoTimestamp("0900-02-22T10:01:29.392Z")), "09000222T100129Z");
}

}  // namespace
}  // namespace zenmora::feed
