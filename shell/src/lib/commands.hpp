#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "shell/src/lib/answer.hpp"
#include "shell/src/lib/events.hpp"
#include "shell/src/lib/startup.hpp"
#include "shell/src/lib/updates.hpp"

namespace zenmora::shell {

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
    CommandHandler(Shell& shell, EventRelay& relay, UpdateOperations* updates = nullptr)
        : shell_{shell}, relay_{relay}, updates_{updates} {}

    // Runs a command and answers through `reply`: at once, or later for the update service's
    // operations and the restart, which run as tasks of their own.
    void handle(WindowLabel sender, std::string_view command, const nlohmann::json& args, Reply reply);
    // The same for the commands that answer at once; one that answers later is refused here.
    Answer handle(WindowLabel sender, std::string_view command, const nlohmann::json& args);
    // A page's message as it arrives, {"command","args"} in JSON, and the JSON text of the answer:
    // {"ok":true,"value":…} or {"ok":false,"error":"…"}.
    std::string handleMessage(WindowLabel sender, std::string_view message);
    // The same, answering through `reply` when the command is done.
    void handleMessage(WindowLabel sender, std::string_view message, std::function<void(std::string)> reply);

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
    void updaterCheck(WindowLabel, const nlohmann::json&, Reply);
    void updaterDownload(WindowLabel, const nlohmann::json&, Reply);
    void updaterInstall(WindowLabel, const nlohmann::json&, Reply);
    void updaterDownloadAndInstall(WindowLabel, const nlohmann::json&, Reply);
    void processRestart(WindowLabel, const nlohmann::json&, Reply);

private:
    // The page's channel in `sender`: messages reach the function it gave as the argument.
    UpdateOperations::Channel channel(WindowLabel sender, const nlohmann::json& argument);

    Shell& shell_;
    EventRelay& relay_;
    UpdateOperations* updates_;
};

}  // namespace zenmora::shell
