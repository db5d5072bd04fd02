/*
 * Collects a command's output for a file descriptor and puts one-line messages on stderr.
 * Collected text leaves through flush and writeAll, where a failed write becomes a WriteError.
 * Messages go through say, which escapes them with printable, while remarks wait in a list of
 * their own until sayRemarks.
 */
#include "cli/output.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zenmora::cli {

// One write may take only part of the bytes, so the loop goes on from what was accepted, and an
// interrupted call is repeated.
void Output::writeAll(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The error number is saved before other calls can change it. The buffer is emptied so
            // that a later finish does not send again bytes that may have partly gone out.
            const int error = errno;
            buffer_.clear();
            throw WriteError(std::strerror(error));
        }
        done += static_cast<std::size_t>(n);
        written_ = true;
    }
}

void Output::flush() {
    writeAll(buffer_);
    buffer_.clear();
}

void Output::write(std::string_view text) {
    // With 60000 bytes collected, 5000 more are appended (65000 < 65536), while 6000 more send out
    // the buffer and then the text. Flushing first keeps the order.
    if (buffer_.size() + text.size() < kChunkBytes) {
        buffer_ += text;
        return;
    }
    flush();
    writeAll(text);
}

void Output::finish() { flush(); }

namespace {

// The length of the UTF-8 sequence that starts at text[i], or 0 when it is not well formed
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The bounds are for the second byte only: E0 80 80 fails because 80 < A0, and ED A0 80
    // because A0 > 9F.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

void appendHex(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\\': out += "\\\\"; break;
                default:
                    if (c < 0x20 || c == 0x7f) appendHex(out, c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(text, i);
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (length == 0 || c1) {
            // Only one byte of a malformed sequence is escaped, so reading resumes at the next: FF
            // 41 becomes \xffA.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < bytes; ++k) appendHex(out, static_cast<unsigned char>(text[i + k]));
            i += bytes;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

namespace {

std::vector<std::string>& remarks() {
    static std::vector<std::string> pending;
    return pending;
}

}  // namespace

void remark(std::string message) {
    auto& pending = remarks();
    // Equal remarks are kept once, in the order they first came.
    if (std::find(pending.begin(), pending.end(), message) == pending.end()) pending.push_back(std::move(message));
}

void sayRemarks() {
    for (const auto& message : remarks()) say(message);
    remarks().clear();
}

void say(std::string_view message) {
    // The closing newline is added after printable, which would escape it.
    const std::string line = "zenmora-cal: " + printable(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace zenmora::cli
