#include "model/json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zenmora::model {

JsonWriter& JsonWriter::beginObject() {
    separate();
    put('{');
    ++depth_;
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    put('}');
    --depth_;
    needsComma_ = true;
    closeValue();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    put('[');
    ++depth_;
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    put(']');
    --depth_;
    needsComma_ = true;
    closeValue();
    return *this;
}

namespace {

bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

// The text in quotes. Most texts (dates, keys, kinds) need no escape: they are copied in the pass
// that checks them, which for texts this short costs less than a scan and a copy after it (a call
// of memcpy, a function of its own in the WebAssembly build). From the first byte that needs an
// escape, or for a text longer than the buffer, the text goes in by runs.
void JsonWriter::putQuoted(std::string_view text) {
    if (text.size() + 2 > kBufferedBytes) {
        put('"');
        putEscaped(text);
        put('"');
        return;
    }
    char* const at = room(text.size() + 2);
    at[0] = '"';
    std::size_t i = 0;
    while (i < text.size() && !needsEscape(static_cast<unsigned char>(text[i]))) {
        at[1 + i] = text[i];
        ++i;
    }
    if (i == text.size()) {
        at[1 + i] = '"';
        buffered_ += text.size() + 2;
        return;
    }
    buffered_ += 1 + i;
    putEscaped(text.substr(i));
    put('"');
}

// Runs of plain bytes go in whole and only quotes, backslashes and control characters are
// escaped. UTF-8 passes through unchanged.
void JsonWriter::putEscaped(std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c)) continue;
        put(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': put("\\\""); break;
            case '\\': put("\\\\"); break;
            case '\n': put("\\n"); break;
            case '\r': put("\\r"); break;
            case '\t': put("\\t"); break;
            case '\b': put("\\b"); break;
            case '\f': put("\\f"); break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
                put(std::string_view(escape, sizeof escape));
            }
        }
    }
    put(text.substr(run));
}

JsonWriter& JsonWriter::key(const JsonName& name) {
    separate();
    if (kBufferedBytes - buffered_ < JsonName::kBlockBytes) flush();
    std::memcpy(buffer_ + buffered_, name.block(), JsonName::kBlockBytes);
    buffered_ += name.size();
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    putQuoted(text);
    closeValue();
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    put(flag ? std::string_view("true") : std::string_view("false"));
    closeValue();
    return *this;
}

namespace {

// The decimal digits of a count, ending at `end`, the last digit first; answers where they begin.
char* digitsBefore(char* end, std::uint64_t count) {
    do {
        *--end = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    return end;
}

int decimalDigits(std::uint64_t count) {
    int digits = 1;
    for (std::uint64_t bound = 10; digits < 20 && count >= bound; bound *= 10) ++digits;
    return digits;
}

// "-9223372036854775808", the longest text of an std::int64_t.
constexpr std::size_t kLongestIntegerBytes = 20;

}  // namespace

// Written in place in the buffer: to_chars is a chain of calls in the WebAssembly build's C++
// library, and its text would then be copied once more.
void JsonWriter::putNumber(std::int64_t number) {
    char* at = room(kLongestIntegerBytes);
    auto magnitude = static_cast<std::uint64_t>(number);
    if (number < 0) {
        *at++ = '-';
        magnitude = 0 - magnitude;
    }
    char* const end = at + decimalDigits(magnitude);
    digitsBefore(end, magnitude);
    buffered_ = static_cast<std::size_t>(end - buffer_);
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    putNumber(number);
    closeValue();
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    separate();
    putNumber(number);
    closeValue();
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    put("null");
    closeValue();
    return *this;
}

namespace {

// A finite, non-zero double as its shortest round-trip digits d1 d2 … dn and the decimal
// exponent k: the value is d1.d2…dn × 10^k.
struct ShortestDecimal {
    bool negative = false;
    char digits[20] = {};
    int count = 0;
    int exponent = 0;
};

// A number's text in a block of fixed size: it is copied whole, and only its first `size` bytes
// count. The longest text, of a negative number with seventeen digits after "0.00000", is 25 bytes.
struct NumberText {
    char bytes[32] = {};
    std::size_t size = 0;
};

// Reads the scientific form "-d.ddde-XX" that both digit sources write.
ShortestDecimal fromScientific(std::string_view text) {
    ShortestDecimal decimal;
    std::size_t i = 0;
    if (text[i] == '-') {
        decimal.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.' && decimal.count < 20) decimal.digits[decimal.count++] = text[i];
    }
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;
    ++i;  // 'e'
    const bool negativeExponent = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int exponent = 0;
    for (; i < text.size(); ++i) exponent = exponent * 10 + (text[i] - '0');
    decimal.exponent = negativeExponent ? -exponent : exponent;
    return decimal;
}

// The same digits from printf and strtod. printf is correctly rounded in both C libraries the
// core is built with. A double whose shortest decimal has at most 15 digits is the only 15-digit
// decimal that reads back as it (that grid is coarser than a double's rounding interval), so the
// correctly rounded 15 digits find it. Of several 16-digit decimals that read back the shortest
// form takes the nearest, which printf gives, except at a power of two: its interval is narrower
// below, so the nearest may lie below and fail while the next one above reads back. 17 digits
// always read back. Subnormal doubles carry fewer digits and a wider interval, so there the search
// starts from one digit (their interval is even on both sides, so the nearest is always the one).
ShortestDecimal shortestDecimalByPrintf(double number) {
    char buffer[40];
    const bool subnormal = std::fabs(number) < std::numeric_limits<double>::min();
    for (int precision = subnormal ? 1 : 15; precision <= 17; ++precision) {
        const int length = std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, number);
        const std::string_view nearest(buffer, static_cast<std::size_t>(length));
        const double back = std::strtod(buffer, nullptr);
        if (back == number) return fromScientific(nearest);
        int binaryExponent = 0;
        const bool powerOfTwo = std::fabs(std::frexp(number, &binaryExponent)) == 0.5;
        if (precision == 16 && powerOfTwo && std::fabs(back) < std::fabs(number)) {
            // One unit up in the last digit. No power of two lies so near a power of ten that the
            // carry would run out of the first digit; should one, the 17 digits still answer.
            std::string above(nearest);
            std::size_t i = above.find('e');
            while (i-- > 0 && (above[i] == '9' || above[i] == '.')) {
                if (above[i] == '9') above[i] = '0';
            }
            if (i < above.size() && above[i] >= '0' && above[i] <= '8') {
                ++above[i];
                if (std::strtod(above.c_str(), nullptr) == number) return fromScientific(above);
            }
        }
    }
    return fromScientific(buffer);
}

#if defined(__cpp_lib_to_chars)
ShortestDecimal shortestDecimalOfDigits(double number) {
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific).ptr;
    return fromScientific(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}
#else
// The C++ library of the WebAssembly build (libc++ 13) has no floating-point to_chars.
ShortestDecimal shortestDecimalOfDigits(double number) { return shortestDecimalByPrintf(number); }
#endif

// JavaScript's Number::toString of the digits: plain decimals from 1e-6 up to 1e21, exponents
// outside, as in 1e+21 and 2.5e-8.
NumberText laidOut(const ShortestDecimal& d) {
    NumberText text;
    char* at = text.bytes;
    const auto digits = [&at](const char* from, int count) {
        for (int i = 0; i < count; ++i) *at++ = from[i];
    };
    const auto zeros = [&at](int count) {
        for (int i = 0; i < count; ++i) *at++ = '0';
    };
    if (d.negative) *at++ = '-';
    const int n = d.count;
    const int k = d.exponent;
    if (k >= 21 || k < -6) {
        *at++ = d.digits[0];
        if (n > 1) {
            *at++ = '.';
            digits(d.digits + 1, n - 1);
        }
        *at++ = 'e';
        *at++ = k > 0 ? '+' : '-';
        const auto magnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
        at += decimalDigits(magnitude);
        digitsBefore(at, magnitude);
    } else if (k < 0) {
        *at++ = '0';
        *at++ = '.';
        zeros(-k - 1);
        digits(d.digits, n);
    } else if (n <= k + 1) {
        digits(d.digits, n);
        zeros(k + 1 - n);
    } else {
        digits(d.digits, k + 1);
        *at++ = '.';
        digits(d.digits + k + 1, n - k - 1);
    }
    text.size = static_cast<std::size_t>(at - text.bytes);
    return text;
}

// The text of NaN, the infinities and zero (both zeros: JavaScript writes -0 as 0), or nothing
// for a number whose digits must be found.
const NumberText* specialText(double number) {
    static constexpr NumberText kNull{{'n', 'u', 'l', 'l'}, 4};
    static constexpr NumberText kZero{{'0'}, 1};
    if (!std::isfinite(number)) return &kNull;
    if (number == 0) return &kZero;
    return nullptr;
}

// Finding the digits costs more than the record around the number (printf and strtod in the
// WebAssembly build, to_chars and reading its text back here), and the numbers of day records
// repeat (the moon's light takes sixteen values), so the latest texts are kept, per thread.
const NumberText& numberText(double number) {
    if (const NumberText* special = specialText(number)) return *special;
    struct Slot {
        std::uint64_t bits = 0;
        bool filled = false;
        NumberText text;
    };
    // Enough slots that the moon's sixteen values never share one.
    thread_local std::array<Slot, 256> slots;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    Slot& slot = slots[(bits * 0x9E3779B97F4A7C15ull) >> 56];
    if (!slot.filled || slot.bits != bits) slot = {bits, true, laidOut(shortestDecimalOfDigits(number))};
    return slot.text;
}

}  // namespace

// The number's text comes whole from a block of fixed size, copied in one move of a size known
// when compiling, as a member name is.
void JsonWriter::putNumber(double number) {
    const NumberText& text = numberText(number);
    std::memcpy(room(sizeof text.bytes), text.bytes, sizeof text.bytes);
    buffered_ += text.size;
}

void appendNumber(std::string& out, double number) {
    const NumberText& text = numberText(number);
    out.append(text.bytes, text.size);
}

std::string formatNumber(double number) {
    std::string text;
    appendNumber(text, number);
    return text;
}

namespace detail {

std::string formatNumberByPrintf(double number) {
    const NumberText* special = specialText(number);
    const NumberText text = special ? *special : laidOut(shortestDecimalByPrintf(number));
    return std::string(text.bytes, text.size);
}

}  // namespace detail

void writeJson(JsonWriter& out, const Observance& observance) {
    out.beginObject().field("key", observance.key).field("kind", observance.kind).endObject();
}

void writeJson(JsonWriter& out, const HaircutAdvice& haircut) {
    out.beginObject().field("day", haircut.day).field("favourable", haircut.favourable).endObject();
}

void writeJson(JsonWriter& out, const EclipseRecord& eclipse) {
    out.beginObject()
        .field("body", eclipse.body)
        .field("kind", eclipse.kind)
        .field("peak", eclipse.peak)
        .endObject();
}

void writeJson(JsonWriter& out, const YearAttributes& attributes) {
    out.beginObject()
        .field("element", attributes.element)
        .field("animal", attributes.animal)
        .field("number", attributes.number)
        .endObject();
}

// The same text as the members written one by one through field(), in the same order.
void writeJson(JsonWriter& out, const DayRecord& record) {
    const auto flag = [&out](bool value) { out.put(value ? std::string_view("true") : std::string_view("false")); };
    out.separate();
    out.put(R"({"iso":)");
    out.putQuoted(record.iso);
    out.put(R"(,"westernDay":)");
    out.putNumber(std::int64_t{record.westernDay});
    out.put(R"(,"westernMonth":)");
    out.putNumber(std::int64_t{record.westernMonth});
    out.put(R"(,"weekday":)");
    out.putNumber(std::int64_t{record.weekday});
    out.put(R"(,"tibetanDay":)");
    out.putNumber(std::int64_t{record.tibetanDay});
    out.put(R"(,"tibetanMonth":)");
    out.putNumber(std::int64_t{record.tibetanMonth});
    out.put(R"(,"tibetanYear":)");
    out.putNumber(std::int64_t{record.tibetanYear});
    out.put(R"(,"isRepeatedDay":)");
    flag(record.isRepeatedDay);
    out.put(R"(,"absorbedDay":)");
    if (record.absorbedDay) out.putNumber(std::int64_t{*record.absorbedDay});
    else out.put("null");
    out.put(R"(,"illumination":)");
    out.putNumber(record.illumination);
    out.put(R"(,"waxing":)");
    flag(record.waxing);
    out.put(R"(,"isToday":)");
    flag(record.isToday);
    out.put(R"(,"observances":[)");
    bool first = true;
    for (const auto& observance : record.observances) {
        out.put(first ? std::string_view(R"({"key":)") : std::string_view(R"(,{"key":)"));
        first = false;
        out.putQuoted(observance.key);
        out.put(R"(,"kind":)");
        out.putQuoted(observance.kind);
        out.put('}');
    }
    out.put(R"(],"haircut":)");
    if (record.haircut) {
        out.put(R"({"day":)");
        out.putNumber(std::int64_t{record.haircut->day});
        out.put(R"(,"favourable":)");
        flag(record.haircut->favourable);
        out.put('}');
    } else {
        out.put("null");
    }
    out.put(R"(,"eclipse":)");
    if (record.eclipse) {
        out.put(R"({"body":)");
        out.putQuoted(record.eclipse->body);
        out.put(R"(,"kind":)");
        out.putQuoted(record.eclipse->kind);
        out.put(R"(,"peak":)");
        out.putQuoted(record.eclipse->peak);
        out.put('}');
    } else {
        out.put("null");
    }
    out.put('}');
    out.closeValue();
}

void writeJson(JsonWriter& out, const engine::TibetanDate& date) {
    out.beginObject()
        .field("iso", date.westernDateStr())
        .field("tibetan", date.toString())
        .field("year", date.year)
        .field("month", date.month)
        .field("isLeapMonth", date.monthObj.isLeapMonth)
        .field("isDoubledMonth", date.monthObj.isDoubledMonth)
        .field("date", date.date)
        .field("isLeapDay", date.isLeapDay)
        .field("isDoubledDay", date.isDoubledDay)
        .field("isSkippedDay", date.isSkippedDay)
        .field("isPreviousSkipped", date.isPreviousSkipped)
        .field("weekday", date.day())
        .endObject();
}

void writeJson(JsonWriter& out, const engine::TibetanMonth& month) {
    out.beginObject()
        .field("month", month.toString())
        .field("number", month.month)
        .field("isLeapMonth", month.isLeapMonth && month.isDoubledMonth)
        .field("isDoubledMonth", month.isDoubledMonth)
        .field("startDate", month.startDateStr())
        .field("endDate", month.endDateStr())
        .endObject();
}

void writeJson(JsonWriter& out, const engine::TibetanYear& year) {
    out.beginObject()
        .field("tibYearNum", year.tibYearNum)
        .field("westernYear", year.westernYear)
        .field("rabjungCycle", year.rabjungCycle)
        .field("rabjungYear", year.rabjungYear)
        .field("element", year.element)
        .field("animal", year.animal)
        .field("gender", year.gender)
        .field("rabjung", year.toRabjungString());
    // Months that run past the supported days are counted, not listed: their dates could not be
    // asked about.
    int beyond = 0;
    out.key("months").beginArray();
    for (const auto& month : year.monthsInTimeOrder()) {
        if (month.isWithinSupportedDays()) {
            writeJson(out, month);
        } else {
            ++beyond;
        }
    }
    out.endArray();
    out.field("monthsBeyondRange", beyond).endObject();
}

}  // namespace zenmora::model
