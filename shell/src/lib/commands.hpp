#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/src/lib/events.hpp"
#include "shell/src/lib/startup.hpp"

namespace zenmora::shell {

// A command's answer: a result value, or an error that is always one text.
struct Answer {
    bool ok = true;
    nlohmann::json value;
    std::string error;

    static Answer result(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
    static Answer failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

inline constexpr std::string_view refusedSchemeError = "refusing a scheme that is not https or webcal";

// The status item's title is a short line: the page sends a day number and a festival's short name.
inline constexpr std::size_t maxTitleCharacters = 128;
// The tooltip's date line under the title, a weekday and a date in the page's language.
inline constexpr std::size_t maxTooltipCharacters = 128;

// True for texts that begin, byte for byte, with "https://" or "webcal://".
bool isOpenableUrl(std::string_view url);

// Everything a page may ask of the shell: the application's commands and the shell's own operations
// (events, notifications), each checked against the window's grant and its arguments before it runs.
class CommandHandler {
public:
    CommandHandler(Shell& shell, EventRelay& relay) : shell_{shell}, relay_{relay} {}

    Answer handle(WindowLabel sender, std::string_view command, const nlohmann::json& args);
    // A page's message as it arrives, {"command","args"} in JSON, and the JSON text of the answer:
    // {"ok":true,"value":…} or {"ok":false,"error":"…"}.
    std::string handleMessage(WindowLabel sender, std::string_view message);

    // Used by the handlers of the command table.
    Answer quitApp(WindowLabel, const nlohmann::json&);
    Answer openUrl(WindowLabel, const nlohmann::json&);
    Answer hidePanel(WindowLabel, const nlohmann::json&);
    Answer setAutostart(WindowLabel, const nlohmann::json&);
    Answer setTrayTitle(WindowLabel, const nlohmann::json&);
    Answer frontendReady(WindowLabel, const nlohmann::json&);
    Answer openMainWindow(WindowLabel, const nlohmann::json&);
    Answer openLoginItems(WindowLabel, const nlohmann::json&);
    Answer autostartEnabled(WindowLabel, const nlohmann::json&);
    Answer emitEvent(WindowLabel, const nlohmann::json&);
    Answer listenEvent(WindowLabel, const nlohmann::json&);
    Answer unlistenEvent(WindowLabel, const nlohmann::json&);
    Answer notificationPermissionGranted(WindowLabel, const nlohmann::json&);
    Answer requestNotificationPermission(WindowLabel, const nlohmann::json&);
    Answer notify(WindowLabel, const nlohmann::json&);
    Answer saveCalendarFile(WindowLabel, const nlohmann::json&);

private:
    Shell& shell_;
    EventRelay& relay_;
};

}  // namespace zenmora::shell
