#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/lib/identity.hpp"

namespace zenmora::shell {

// 1 to 64 characters of letters, digits, '-', '_', ':' and '/'.
bool isValidEventName(std::string_view name);

// The listeners that pages have registered for app events, per window.
class EventRelay {
public:
    struct Delivery {
        WindowLabel window;
        std::vector<std::uint64_t> ids;  // in registration order
    };

    std::uint64_t listen(WindowLabel window, std::string_view event);
    void unlisten(WindowLabel window, std::uint64_t id);
    // A page that loads again starts with no listeners.
    void forgetWindow(WindowLabel window);
    // The windows with listeners for `event`, the sender's included.
    std::vector<Delivery> deliveriesFor(std::string_view event) const;

private:
    struct Listener {
        WindowLabel window;
        std::string event;
    };
    mutable std::mutex mutex_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace zenmora::shell
