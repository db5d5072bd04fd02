#include "model/json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zenmora::model {

void JsonWriter::separate() {
    if (needsComma_) out_ += ',';
    needsComma_ = true;
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    value(name);
    out_ += ':';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    out_ += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out_ += escape;
                } else {
                    out_ += c;  // UTF-8 passes through unchanged
                }
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    separate();
    out_ += formatNumber(number);
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

std::string formatNumber(double number) {
    if (!std::isfinite(number)) return "null";
    if (number == 0) return "0";
    // printf is correctly rounded in both C libraries the core is built with, so the shortest
    // precision that reads back exactly gives the same digits natively and in WebAssembly.
    // A double whose shortest decimal has k ≤ 15 digits lies far closer to that decimal than the
    // 15-digit grid is coarse, so %.15g finds it (trailing zeros dropped); only the rest need 16
    // or 17 digits. At most three tries, where a search from one digit up costs seventeen.
    char buffer[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, number);
        if (std::strtod(buffer, nullptr) == number) break;
    }
    std::string text = buffer;
    // JavaScript writes plain decimals from 1e-6 up to 1e21; %g switches to exponents sooner.
    const auto e = text.find('e');
    if (e != std::string::npos) {
        const int exponent = std::atoi(text.c_str() + e + 1);
        if (exponent >= -6 && exponent < 21) {
            std::string digits = text.substr(0, e);
            const bool negative = digits[0] == '-';
            if (negative) digits.erase(0, 1);
            digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
            std::string plain;
            if (exponent < 0) {
                plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
            } else {
                plain = digits;
                if (plain.size() <= static_cast<std::size_t>(exponent)) {
                    plain.append(static_cast<std::size_t>(exponent) + 1 - plain.size(), '0');
                } else {
                    plain.insert(static_cast<std::size_t>(exponent) + 1, ".");
                }
            }
            text = (negative ? "-" : "") + plain;
        } else {
            // 1e+21 and 1e-8 as JavaScript writes them: no zero padding of the exponent.
            std::string mantissa = text.substr(0, e);
            text = mantissa + "e" + (exponent > 0 ? "+" : "-") + std::to_string(std::abs(exponent));
        }
    }
    return text;
}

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

void writeJson(JsonWriter& out, const DayRecord& record) {
    out.beginObject()
        .field("iso", record.iso)
        .field("westernDay", record.westernDay)
        .field("westernMonth", record.westernMonth)
        .field("weekday", record.weekday)
        .field("tibetanDay", record.tibetanDay)
        .field("tibetanMonth", record.tibetanMonth)
        .field("tibetanYear", record.tibetanYear)
        .field("isRepeatedDay", record.isRepeatedDay)
        .field("absorbedDay", record.absorbedDay)
        .field("illumination", record.illumination)
        .field("waxing", record.waxing)
        .field("isToday", record.isToday);
    out.key("observances").beginArray();
    for (const auto& observance : record.observances) writeJson(out, observance);
    out.endArray();
    out.key("haircut");
    if (record.haircut) writeJson(out, *record.haircut);
    else out.null();
    out.key("eclipse");
    if (record.eclipse) writeJson(out, *record.eclipse);
    else out.null();
    out.endObject();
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
    out.key("months").beginArray();
    for (const auto& month : year.monthsInTimeOrder()) writeJson(out, month);
    out.endArray().endObject();
}

}  // namespace zenmora::model
