#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "shell/src/lib/panel.hpp"

namespace zenmora::shell {

// The status item's presses on their way to the panel, which exists only once the windows are made
// (after the status item is up). Until then the last press waits, so that a press made while the
// pages load opens the panel when it is there; earlier ones would only toggle it back and forth.
class PressRelay {
public:
    using Handler = std::function<void(const StatusEvent&)>;

    void press(const StatusEvent& event) {
        if (handler_) handler_(event);
        else waiting_ = event;
    }

    // Presses go to `handler` from now on; the press that waited, if any, goes at once.
    void take(Handler handler) {
        handler_ = std::move(handler);
        if (auto event = std::exchange(waiting_, std::nullopt); event && handler_) handler_(*event);
    }

private:
    Handler handler_;
    std::optional<StatusEvent> waiting_;
};

}  // namespace zenmora::shell
