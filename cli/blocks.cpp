#include "cli/blocks.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace zenmora::cli {

namespace {

// The odd blocks, made on a thread of their own one ahead of the writer.
class OddBlocks {
public:
    OddBlocks(std::size_t count, const std::function<void(std::size_t, std::string&)>& make)
        : count_(count), make_(make), thread_([this] { run(); }) {}
    OddBlocks(const OddBlocks&) = delete;
    OddBlocks& operator=(const OddBlocks&) = delete;

    ~OddBlocks() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // The next odd block, in order, once it is made; rethrows what making it threw. `spare` is
    // a text the caller is done with, handed back so that its room is used again.
    std::string take(std::string&& spare) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return ready_.has_value() || failure_; });
        if (!ready_) std::rethrow_exception(failure_);
        std::string block = std::move(*ready_);
        ready_.reset();
        spare.clear();
        spare_ = std::move(spare);
        lock.unlock();
        changed_.notify_all();
        return block;
    }

private:
    void run() {
        std::string text;
        for (std::size_t i = 1; i < count_; i += 2) {
            try {
                text.clear();
                make_(i, text);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
                changed_.notify_all();
                return;
            }
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !ready_ || stopping_; });
            if (stopping_) return;
            ready_ = std::move(text);
            text = std::move(spare_);
            lock.unlock();
            changed_.notify_all();
        }
    }

    const std::size_t count_;
    const std::function<void(std::size_t, std::string&)>& make_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> ready_;
    std::string spare_;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything it reads is in place
};

}  // namespace

void writeBlocks(Output& out, std::size_t count, const std::function<void(std::size_t, std::string&)>& make) {
    std::string text;
    std::optional<OddBlocks> odd;
    if (count > 1) {
        try {
            odd.emplace(count, make);
        } catch (const std::system_error&) {
            // No second thread to be had: the listing is made here alone, as it comes out the same.
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (odd && i % 2 == 1) {
            text = odd->take(std::move(text));
        } else {
            text.clear();
            make(i, text);
        }
        out.write(text);
    }
}

}  // namespace zenmora::cli
