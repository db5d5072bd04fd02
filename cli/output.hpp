// What zenmora-cal writes: its output on stdout in bounded chunks, and one-line messages on
// stderr with the bytes of outside input made harmless.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zenmora::cli {

// Standard output could not take what was written (a full disk, a closed pipe).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Collects output and hands it to a file descriptor whenever a chunk is full, so that a long
// list never sits whole in memory. A command checks its arguments before it writes anything:
// as long as no chunk has gone out, a failure can still leave stdout empty (discard).
class Output {
public:
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    explicit Output(int fd) : fd_(fd) { buffer_.reserve(kChunkBytes + 4096); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator+=(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= kChunkBytes) flush();
        return *this;
    }
    Output& operator+=(char c) {
        buffer_ += c;
        if (buffer_.size() >= kChunkBytes) flush();
        return *this;
    }

    // A long piece of text: what is collected goes out first, then the text itself as it stands,
    // without a copy into the chunk.
    void write(std::string_view text);

    // The text being collected, to be written into directly (a JsonWriter's target); the next
    // += passes a full chunk on.
    std::string& buffer() { return buffer_; }

    // Writes what is left. Throws WriteError.
    void finish();
    // Drops what has not gone out yet.
    void discard() { buffer_.clear(); }
    bool hasWritten() const { return written_; }

private:
    void flush();
    void writeAll(std::string_view bytes);

    int fd_;
    std::string buffer_;
    bool written_ = false;
};

// The text with every byte that could act on a terminal or break the line written as an escape:
// control characters (\n, \t, \x1b …), C1 controls, bytes that are not UTF-8, and the backslash
// itself, so that a message stays one line and shows what was given.
std::string printable(std::string_view text);

// "zenmora-cal: MESSAGE" as one line on stderr.
void say(std::string_view message);

// A remark for a run that succeeds (such as the zone used in place of an unknown one), said once
// its output is out: a run that fails says only why, in its one line.
void remark(std::string message);
void sayRemarks();

}  // namespace zenmora::cli
