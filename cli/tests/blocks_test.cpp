// A listing made in blocks on two threads comes out as if made in one run: in order, whole, and
// failing where the single run would fail.
#include "cli/blocks.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zenmora::cli {
namespace {

// Block i: its number on lines of uneven count, so that blocks differ in size and in the time
// they take.
std::string blockText(std::size_t i) {
    std::string text;
    for (std::size_t line = 0; line < (i * 7919) % 23 + 1; ++line) text += std::to_string(i) + "\n";
    return text;
}

class File {
public:
    File() : fd_(mkstemp(path_)) {}
    ~File() {
        close(fd_);
        unlink(path_);
    }
    int fd() const { return fd_; }
    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    char path_[32] = "/tmp/zm-blocks-XXXXXX";
    int fd_;
};

std::string blocksUpTo(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += blockText(i);
    return text;
}

TEST(Blocks, InOrderWhateverTheirTimes) {
    for (const std::size_t count : {0u, 1u, 2u, 3u, 40u}) {
        File file;
        Output out(file.fd());
        writeBlocks(out, count, [](std::size_t i, std::string& text) {
            // Now one thread, now the other finishes first.
            std::this_thread::sleep_for(std::chrono::microseconds((i * 37) % 5 * 300));
            text += blockText(i);
        });
        out.finish();
        EXPECT_EQ(file.text(), blocksUpTo(count)) << count << " blocks";
    }
}

TEST(Blocks, LongBlocksGoOutWhole) {
    File file;
    Output out(file.fd());
    const auto big = [](std::size_t i) { return std::string(Output::kChunkBytes * 2 + i, static_cast<char>('a' + i)); };
    writeBlocks(out, 5, [&](std::size_t i, std::string& text) { text += big(i); });
    out.finish();
    std::string expected;
    for (std::size_t i = 0; i < 5; ++i) expected += big(i);
    EXPECT_EQ(file.text(), expected);
}

// The first failure in block order is the one thrown, with the blocks before it written and none
// after; it makes no difference on which thread it happens or whether a later block fails too.
TEST(Blocks, TheFirstFailureInOrderStopsTheListing) {
    for (const std::size_t failing : {0u, 1u, 2u, 5u, 8u}) {
        File file;
        Output out(file.fd());
        try {
            writeBlocks(out, 12, [&](std::size_t i, std::string& text) {
                if (i == failing || i == failing + 3) throw std::runtime_error("block " + std::to_string(i));
                text += blockText(i);
            });
            ADD_FAILURE() << "block " << failing << " did not fail";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "block " + std::to_string(failing));
        }
        out.finish();
        EXPECT_EQ(file.text(), blocksUpTo(failing)) << "failing block " << failing;
    }
}

}  // namespace
}  // namespace zenmora::cli
