// The one JSON writer for records: camelCase field names, null for an absent value. The CLI and the
// WebAssembly bindings both write through it, so the page and `zenmora-cal --json` show the same
// bytes for the same day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"
#include "model/records.hpp"

namespace zenmora::model {

// A member name written in the code: a literal, checked as it is compiled to need no escape, so
// that it goes into the output as it stands. It is kept as the text the writer puts out, quotes
// and colon included, in a block of fixed size: the writer copies the whole block in one move of
// a size known when compiling (a call of memcpy per name costs more than the name, most of all in
// the WebAssembly build) and counts only the name's own bytes.
class JsonName {
public:
    static constexpr std::size_t kBlockBytes = 32;

    template <std::size_t N>
    consteval JsonName(const char (&literal)[N])  // NOLINT: implicit, so that field("iso", …) reads
        : size_(N - 1 + 3) {
        if (N - 1 + 3 > kBlockBytes) throw "a JSON member name must be shorter";  // stops the compilation
        block_[0] = '"';
        for (std::size_t i = 0; i + 1 < N; ++i) {
            const char c = literal[i];
            if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
                throw "a JSON member name must need no escape";  // stops the compilation
            }
            block_[i + 1] = c;
        }
        block_[N] = '"';
        block_[N + 1] = ':';
    }
    std::string_view text() const { return {block_ + 1, size_ - 3}; }
    // The name in quotes with its colon: the first `size()` bytes of `block()`.
    const char* block() const { return block_; }
    std::size_t size() const { return size_; }

private:
    char block_[kBlockBytes] = {};
    std::size_t size_;
};

// Appends JSON text; commas between members and elements are placed by the writer. It writes
// into a text of its own, or at the end of one the caller holds (a stream's buffer).
//
// The small pieces a record is made of (commas, names, numbers, short texts) are collected in a
// buffer inside the writer and reach the text in runs of up to kBufferedBytes: appending each piece
// to a string on its own costs more than writing it, most of all in the WebAssembly build, whose
// string functions are never inlined. The text is complete whenever a value stands whole at the
// top level (the end of a record), and when the writer goes.
class JsonWriter {
public:
    // Asks a writer to keep its text in its buffer for as long as it fits there: the caller reads
    // it where it stands (written()) and starts the next text with restart(). The WebAssembly
    // core answers the page's calls so, without moving each answer once more.
    struct Keep {};
    static constexpr Keep kKeep{};

    JsonWriter() : out_(&own_) {}
    explicit JsonWriter(std::string& into) : out_(&into) {}
    // A kept writer: `overflow` takes the text once it outgrows the buffer.
    JsonWriter(std::string& overflow, Keep) : out_(&overflow), keep_(true) {}
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter() { flush(); }

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const JsonName& name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& value(std::int64_t number);
    // The shortest decimal that reads back as the same double, as JavaScript writes numbers.
    JsonWriter& value(double number);
    JsonWriter& null();

    template <typename T>
    JsonWriter& value(const std::optional<T>& maybe) {
        return maybe ? value(*maybe) : null();
    }

    template <typename T>
    JsonWriter& field(const JsonName& name, const T& v) {
        key(name);
        return value(v);
    }

    // The text so far: all of it once the value being written stands whole at the top level.
    const std::string& text() const { return *out_; }
    std::string take() {
        flush();
        return std::move(*out_);
    }

    // All the text of a kept writer since its start: in the buffer while it holds all of it,
    // else in the overflow text, where the rest of the buffer then goes.
    std::string_view written() {
        if (out_->empty()) return {buffer_, buffered_};
        flush();
        return *out_;
    }
    // Forgets the text written, for the next one.
    void restart() {
        out_->clear();
        buffered_ = 0;
        depth_ = 0;
        needsComma_ = false;
    }

    // The record a long listing writes per day goes in as fixed pieces of text between its values,
    // without a member's separate steps.
    friend void writeJson(JsonWriter& out, const DayRecord& record);

private:
    static constexpr std::size_t kBufferedBytes = 512;

    void put(char c) {
        if (buffered_ == kBufferedBytes) flush();
        buffer_[buffered_++] = c;
    }
    void put(std::string_view text) {
        if (text.size() > kBufferedBytes - buffered_) {
            flush();
            if (text.size() > kBufferedBytes) {
                out_->append(text);
                return;
            }
        }
        std::memcpy(buffer_ + buffered_, text.data(), text.size());
        buffered_ += text.size();
    }
    // Room for `bytes` more in the buffer, where a piece is then written in place.
    char* room(std::size_t bytes) {
        if (kBufferedBytes - buffered_ < bytes) flush();
        return buffer_ + buffered_;
    }
    void putQuoted(std::string_view text);
    void putEscaped(std::string_view text);
    void putNumber(std::int64_t number);
    void putNumber(double number);
    void separate() {
        if (needsComma_) put(',');
        needsComma_ = true;
    }
    // A value is whole: at the top level it goes into the text now, unless the writer keeps it.
    void closeValue() {
        if (depth_ == 0 && !keep_) flush();
    }
    void flush() {
        if (buffered_ == 0) return;
        out_->append(buffer_, buffered_);
        buffered_ = 0;
    }

    std::string own_;
    std::string* out_;
    bool keep_ = false;
    bool needsComma_ = false;
    int depth_ = 0;
    std::size_t buffered_ = 0;
    char buffer_[kBufferedBytes];
};

// Shortest round-trip decimal text of a finite double, laid out as JavaScript writes numbers;
// "null" for NaN and infinities, which JSON cannot carry.
std::string formatNumber(double number);
void appendNumber(std::string& out, double number);

namespace detail {
// The same text from printf and strtod: what a C++ library without floating-point to_chars
// (the WebAssembly build's) writes. Exposed so that the tests hold it to to_chars.
std::string formatNumberByPrintf(double number);
}  // namespace detail

void writeJson(JsonWriter& out, const Observance& observance);
void writeJson(JsonWriter& out, const HaircutAdvice& haircut);
void writeJson(JsonWriter& out, const EclipseRecord& eclipse);
void writeJson(JsonWriter& out, const YearAttributes& attributes);
void writeJson(JsonWriter& out, const DayRecord& record);

void writeJson(JsonWriter& out, const engine::TibetanDate& date);
void writeJson(JsonWriter& out, const engine::TibetanMonth& month);
// The year with its months in time order (leap month before its main month); months that run
// past the supported days are left out and counted in monthsBeyondRange.
void writeJson(JsonWriter& out, const engine::TibetanYear& year);

template <typename Record>
std::string toJson(const Record& record) {
    JsonWriter out;
    writeJson(out, record);
    return out.take();
}

template <typename Record>
std::string toJson(const std::vector<Record>& records) {
    JsonWriter out;
    out.beginArray();
    for (const auto& record : records) writeJson(out, record);
    out.endArray();
    return out.take();
}

}  // namespace zenmora::model
