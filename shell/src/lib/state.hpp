#pragma once

#include <mutex>
#include <optional>

#include "shell/src/lib/platform.hpp"

namespace zenmora::shell {

// When the panel was last hidden. The lock is held only to read or write the moment.
class PanelState {
public:
    std::optional<Clock::Moment> lastHidden() const {
        std::lock_guard lock{mutex_};
        return lastHidden_;
    }
    void recordHidden(Clock::Moment moment) {
        std::lock_guard lock{mutex_};
        lastHidden_ = moment;
    }

private:
    mutable std::mutex mutex_;
    std::optional<Clock::Moment> lastHidden_;
};

// Whether the start rule has shown the main window.
class StartupState {
public:
    // Sets the flag; true when this call was the one that set it.
    bool claimFirstShow() {
        std::lock_guard lock{mutex_};
        if (shown_) return false;
        shown_ = true;
        return true;
    }

private:
    std::mutex mutex_;
    bool shown_ = false;
};

}  // namespace zenmora::shell
