/*
 * Keeps the pages' listeners in one table under one mutex and turns an event name into lists of
 * listener ids, grouped by window. Both windows draw ids from the same counter, so an id alone
 * identifies a listener.
 */
#include "shell/src/lib/events.hpp"

#include <algorithm>
#include <iterator>

namespace zenmora::shell {

bool isValidEventName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == ':' || c == '/';
    });
}

std::uint64_t EventRelay::listen(WindowLabel window, std::string_view event) {
    std::lock_guard lock{mutex_};
    // Ids start at 1 and are not handed out again after a removal, so a repeated unlisten finds
    // nothing. Registering the same event twice gives two ids, and both are delivered.
    const std::uint64_t id = nextId_++;
    listeners_.emplace(id, Listener{window, std::string{event}});
    return id;
}

void EventRelay::unlisten(WindowLabel window, std::uint64_t id) {
    std::lock_guard lock{mutex_};
    // A page may remove only its own listeners.
    if (auto found = listeners_.find(id); found != listeners_.end() && found->second.window == window)
        listeners_.erase(found);
}

void EventRelay::forgetWindow(WindowLabel window) {
    std::lock_guard lock{mutex_};
    std::erase_if(listeners_, [window](const auto& entry) { return entry.second.window == window; });
}

std::vector<EventRelay::Delivery> EventRelay::deliveriesFor(std::string_view event) const {
    std::lock_guard lock{mutex_};
    std::vector<Delivery> deliveries;
    for (const WindowLabel window : allWindows) {
        Delivery delivery{window, {}};
        // The map is ordered by id and ids only grow, which is what yields registration order.
        for (const auto& [id, listener] : listeners_)
            if (listener.window == window && listener.event == event) delivery.ids.push_back(id);
        if (!delivery.ids.empty()) deliveries.push_back(std::move(delivery));
    }
    return deliveries;
}

}  // namespace zenmora::shell
