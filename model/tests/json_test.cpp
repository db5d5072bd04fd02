#include "model/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "model/calendar.hpp"

namespace zenmora::model {
namespace {

TEST(Json, DayRecordHasExactlyTheRecordsFields) {
    const DayRecord losar = dayRecord(dayFacts("2025-02-28", "2025-02-28"));
    EXPECT_EQ(toJson(losar),
              R"({"iso":"2025-02-28","westernDay":28,"westernMonth":2,"weekday":5,"tibetanDay":1,)"
              R"("tibetanMonth":1,"tibetanYear":2152,"isRepeatedDay":false,"absorbedDay":30,)"
              R"("illumination":0.06666666666666665,"waxing":true,"isToday":true,)"
              R"("observances":[{"key":"new-moon","kind":"monthly"},{"key":"losar","kind":"losar"}],)"
              R"("haircut":{"day":1,"favourable":false},"eclipse":null})");

    DayRecord plain = dayRecord(dayFacts("2025-04-16", ""));
    plain.eclipse = EclipseRecord{"solar", "total", "2024-04-08T18:17:21.000Z"};
    EXPECT_EQ(toJson(plain),
              R"({"iso":"2025-04-16","westernDay":16,"westernMonth":4,"weekday":3,"tibetanDay":18,)"
              R"("tibetanMonth":2,"tibetanYear":2152,"isRepeatedDay":true,"absorbedDay":null,)"
              R"("illumination":0.8,"waxing":false,"isToday":false,"observances":[],)"
              R"("haircut":{"day":18,"favourable":false},)"
              R"("eclipse":{"body":"solar","kind":"total","peak":"2024-04-08T18:17:21.000Z"}})");
}

TEST(Json, NumbersAsJavaScriptWritesThem) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},          {1.0, "1"},         {-1.5, "-1.5"},         {1.0 / 15, "0.06666666666666667"},
        {0.8, "0.8"},        {1e21, "1e+21"},    {123456789012.0, "123456789012"},
        {1e-7, "1e-7"},      {0.000001, "0.000001"}, {2.5e-8, "2.5e-8"}, {1e20, "100000000000000000000"},
        {-0.0, "0"},         {-1.2345678901234567e-6, "-0.0000012345678901234567"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::infinity()), "null");
}

TEST(Json, TextIsEscaped) {
    JsonWriter out;
    out.beginArray().value("quote \" backslash \\ newline \n tab \t bell \a").value("ཉི་མ།").endArray();
    EXPECT_EQ(out.text(), "[\"quote \\\" backslash \\\\ newline \\n tab \\t bell \\u0007\",\"ཉི་མ།\"]");
}

TEST(Json, WritesIntoTheCallersText) {
    std::string line = "prefix ";
    JsonWriter out(line);
    out.beginObject().field("a", 1).field("b", std::int64_t{-9007199254740993}).endObject();
    EXPECT_EQ(line, R"(prefix {"a":1,"b":-9007199254740993})");
}

// A kept writer holds one text after another for its caller to read where it stands: short ones
// in its buffer, long ones in the overflow text; each reads whole, and nothing of the one before
// stays.
TEST(Json, KeptWriterHoldsEachTextWhole) {
    std::string overflow;
    JsonWriter out(overflow, JsonWriter::kKeep);
    for (const std::size_t length : {0, 300, 505, 506, 507, 512, 513, 2000, 10, 0}) {
        out.restart();
        const std::string text(length, 'k');
        out.beginArray().value(text).value(std::int64_t{7}).value(0.25).endArray();
        const std::string expected = "[\"" + text + "\",7,0.25]";
        EXPECT_EQ(out.written(), expected) << length;
        EXPECT_EQ(overflow.empty(), expected.size() <= 512) << length;
    }
}

// Whole numbers are written digit by digit in place: every count of digits, both signs and both
// ends of the type read as std::to_string writes them.
TEST(Json, WholeNumbersAsTheirDecimalText) {
    const std::int64_t cases[] = {0,          1,          9,          10,          99,
                                  100,        2152,       -1,         -10,         4294967295,
                                  4294967296, 999999999999999999,     1000000000000000000,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::min() + 1};
    for (const std::int64_t value : cases) {
        JsonWriter out;
        out.beginArray().value(value).value(-value / 7).endArray();
        EXPECT_EQ(out.take(), "[" + std::to_string(value) + "," + std::to_string(-value / 7) + "]") << value;
    }
}

// A text with nothing to escape is copied as it is checked, in place when the buffer has room for
// it: texts around the buffer's size, after prefixes that leave it nearly full, reach the text
// whole and in order.
TEST(Json, PlainTextsOfEverySizeAroundTheBufferGoInWhole) {
    for (const std::size_t prefix : {0, 1, 200, 497, 505, 509, 510, 511}) {
        for (const std::size_t length : {0, 1, 10, 11, 490, 509, 510, 511, 512, 513, 1100}) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
            const std::string lead(prefix, 'p');
            JsonWriter out;
            out.beginArray().value(lead).value(text).value(lead + "\t" + text).endArray();
            EXPECT_EQ(out.take(), "[\"" + lead + "\",\"" + text + "\",\"" + lead + "\\t" + text + "\"]")
                << prefix << " " << length;
        }
    }
}

// The writer gathers small pieces before they reach the text: every record written whole, one
// after the other into the caller's text as the CLI does, stands there complete and in order,
// whether it is shorter or far longer than what the writer gathers at once, with escapes that
// straddle the gathered runs.
TEST(Json, LongAndShortRecordsReachTheCallersTextWhole) {
    std::string expected;
    std::string lines;
    for (const std::size_t length : {0, 5, 300, 511, 512, 513, 1500, 5000}) {
        std::string text;
        std::string escaped;
        for (std::size_t i = 0; i < length; ++i) {
            const char c = i % 7 == 3 ? '"' : static_cast<char>('a' + i % 26);
            text += c;
            escaped += c == '"' ? "\\\"" : std::string(1, c);
        }
        {
            JsonWriter out(lines);
            out.beginObject().field("n", static_cast<std::int64_t>(length)).key("list").beginArray();
            out.value(text).value(true).null().value(0.5).endArray().endObject();
            EXPECT_EQ(out.text(), lines) << length;
        }
        expected += R"({"n":)" + std::to_string(length) + R"(,"list":[")" + escaped + R"(",true,null,0.5]})";
        EXPECT_EQ(lines, expected) << length;
        lines += '\n';
        expected += '\n';
    }
    JsonWriter own;
    own.value("top-level text");
    EXPECT_EQ(own.text(), R"("top-level text")");
    EXPECT_EQ(own.take(), R"("top-level text")");
}

}  // namespace
}  // namespace zenmora::model

namespace zenmora::model {
namespace {

// Both sources of digits write the same text: to_chars natively, printf and strtod where the C++
// library has no floating-point to_chars (the WebAssembly build), so that the page and the CLI
// show the same bytes. Powers of two are the case where the nearest 16 digits do not read back.
TEST(Json, PrintfDigitsAgreeWithToChars) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {std::ldexp(1.0, -1017), "7.120236347223045e-307"},
        {std::ldexp(1.0, -1074), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
        {1.0 / 15, "0.06666666666666667"},
        {1.0 - 14.0 / 15, "0.06666666666666665"},
        {9007199254740993.0, "9007199254740992"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value), c.text);
        EXPECT_EQ(detail::formatNumberByPrintf(c.value), c.text);
    }
    for (int e = -1074; e <= 1023; ++e) {
        for (const double sign : {1.0, -1.0}) {
            const double value = sign * std::ldexp(1.0, e);
            ASSERT_EQ(detail::formatNumberByPrintf(value), formatNumber(value)) << "2^" << e;
        }
    }
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 100000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = 0;
        std::memcpy(&value, &state, sizeof value);  // any bit pattern: every exponent, subnormals
        const double near = static_cast<double>(state % 100000) / 997.0;
        for (const double v : {value, near}) {
            ASSERT_EQ(detail::formatNumberByPrintf(v), formatNumber(v)) << std::hexfloat << v;
        }
    }
}

// The writer's digits must be the shortest that read back, for every kind of double: compare with
// a search from one digit up over many values.
TEST(Json, NumbersAreTheShortestThatReadBack) {
    auto shortest = [](double value) {
        char buffer[40];
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
            if (std::strtod(buffer, nullptr) == value) break;
        }
        return std::string(buffer);
    };
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double values[] = {static_cast<double>(state % 1000000) / 1000.0,
                                 static_cast<double>(state % 31) / 15.0, std::ldexp(static_cast<double>(state >> 11), -40)};
        for (const double value : values) {
            const std::string expected = shortest(value);
            if (expected.find('e') != std::string::npos) continue;  // the exponent form is rewritten
            ASSERT_EQ(formatNumber(value), expected) << value;
        }
    }
}

}  // namespace
}  // namespace zenmora::model
