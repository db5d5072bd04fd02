/*
 * Turns a page's message into a call on the shell, and the outcome into a JSON reply.
 * handleMessage parses the text; handle looks the command up in commandTable, checks the sending
 * window, then the arguments, and calls the member function the entry holds. Entries with `run`
 * return their Answer at once, while those with `start` take the Reply and pass it to the update
 * service. The member functions read their arguments without testing the types again, so they rely
 * on handle having done it. Events and channel messages go to the pages through the platform's
 * deliverEvent.
 */
#include "shell/src/lib/commands.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <variant>

#include "shell/src/lib/message.hpp"
#include "shell/src/lib/text.hpp"

#include "shell/src/lib/calendar_file.hpp"

namespace zenmora::shell {
namespace {

using nlohmann::json;

// The JSON shapes an argument can be asked to have. hasType and expectation each switch over these
// values, so a new one needs a case in both.
enum class ArgType { text, boolean, id, channel, any };

struct ArgumentRule {
    std::string_view key;
    ArgType type;
    // An optional argument may be absent, but when it is present it must still have the right
    // type.
    bool required = true;
};

// `mainWindow` lets a command through only when the main window sent it. `refused` commands stay
// in the table so that a page is told they are not allowed, rather than not found.
enum class Access { granted, mainWindow, refused };

// One row of the command table. A command that can be reached sets exactly one of `run` and
// `start`. Refused rows leave both null, which handle never calls because it tests the access
// first.
struct CommandEntry {
    std::string_view name;
    Access access;
    std::span<const ArgumentRule> args;
    Answer (CommandHandler::*run)(WindowLabel, const json&);
    // Set instead of `run` for the operations that answer later.
    void (CommandHandler::*start)(WindowLabel, const json&, Reply) = nullptr;
};

// The table's entries hold spans into these arrays, not copies, so the arrays must live as long as
// the table does.
constexpr std::array<ArgumentRule, 1> urlArgs{{{"url", ArgType::text}}};
constexpr std::array<ArgumentRule, 1> enabledArgs{{{"enabled", ArgType::boolean}}};
// The `false` marks the tooltip as optional; setTrayTitle must then test for it before reading it.
constexpr std::array<ArgumentRule, 2> titleArgs{{{"title", ArgType::text}, {"tooltip", ArgType::text, false}}};
constexpr std::array<ArgumentRule, 2> emitArgs{{{"event", ArgType::text}, {"payload", ArgType::any, false}}};
constexpr std::array<ArgumentRule, 1> listenArgs{{{"event", ArgType::text}}};
constexpr std::array<ArgumentRule, 1> unlistenArgs{{{"id", ArgType::id}}};
constexpr std::array<ArgumentRule, 2> notifyArgs{{{"title", ArgType::text}, {"body", ArgType::text, false}}};
constexpr std::array<ArgumentRule, 2> calendarFileArgs{{{"kind", ArgType::text}, {"text", ArgType::text}}};
constexpr std::array<ArgumentRule, 2> downloadArgs{{{"onEvent", ArgType::channel}, {"rid", ArgType::id}}};
constexpr std::array<ArgumentRule, 2> installArgs{{{"updateRid", ArgType::id}, {"bytesRid", ArgType::id}}};

// Most commands serve both windows; saving a calendar file belongs to the settings in the main
// window, so the panel's page is refused it. Window operations, the start-at-login service's own
// operations and ending the process are refused: pages reach them only through the application's
// commands.
const std::array commandTable{
    CommandEntry{"quit_app", Access::granted, {}, &CommandHandler::quitApp},
    CommandEntry{"open_url", Access::granted, urlArgs, &CommandHandler::openUrl},
    CommandEntry{"hide_panel", Access::granted, {}, &CommandHandler::hidePanel},
    CommandEntry{"set_autostart", Access::granted, enabledArgs, &CommandHandler::setAutostart},
    CommandEntry{"set_tray_title", Access::granted, titleArgs, &CommandHandler::setTrayTitle},
    CommandEntry{"frontend_ready", Access::granted, {}, &CommandHandler::frontendReady},
    CommandEntry{"open_main_window", Access::granted, {}, &CommandHandler::openMainWindow},
    CommandEntry{"open_login_items", Access::granted, {}, &CommandHandler::openLoginItems},
    CommandEntry{"autostart_enabled", Access::granted, {}, &CommandHandler::autostartEnabled},
    CommandEntry{"save_calendar_file", Access::mainWindow, calendarFileArgs, &CommandHandler::saveCalendarFile},

    CommandEntry{"event|emit", Access::granted, emitArgs, &CommandHandler::emitEvent},
    CommandEntry{"event|listen", Access::granted, listenArgs, &CommandHandler::listenEvent},
    CommandEntry{"event|unlisten", Access::granted, unlistenArgs, &CommandHandler::unlistenEvent},
    CommandEntry{"notification|is_permission_granted", Access::granted, {},
                &CommandHandler::notificationPermissionGranted},
    CommandEntry{"notification|request_permission", Access::granted, {},
                &CommandHandler::requestNotificationPermission},
    CommandEntry{"notification|notify", Access::granted, notifyArgs, &CommandHandler::notify},
    CommandEntry{"updater|check", Access::granted, {}, nullptr, &CommandHandler::updaterCheck},
    CommandEntry{"updater|download", Access::granted, downloadArgs, nullptr, &CommandHandler::updaterDownload},
    CommandEntry{"updater|install", Access::granted, installArgs, nullptr, &CommandHandler::updaterInstall},
    CommandEntry{"updater|download_and_install", Access::granted, downloadArgs, nullptr,
                 &CommandHandler::updaterDownloadAndInstall},
    CommandEntry{"process|restart", Access::granted, {}, nullptr, &CommandHandler::processRestart},

    CommandEntry{"window|show", Access::refused, {}, nullptr},
    CommandEntry{"window|hide", Access::refused, {}, nullptr},
    CommandEntry{"window|close", Access::refused, {}, nullptr},
    CommandEntry{"window|set_focus", Access::refused, {}, nullptr},
    CommandEntry{"window|set_position", Access::refused, {}, nullptr},
    CommandEntry{"window|set_size", Access::refused, {}, nullptr},
    CommandEntry{"window|minimize", Access::refused, {}, nullptr},
    CommandEntry{"window|unminimize", Access::refused, {}, nullptr},
    CommandEntry{"window|maximize", Access::refused, {}, nullptr},
    CommandEntry{"autostart|enable", Access::refused, {}, nullptr},
    CommandEntry{"autostart|disable", Access::refused, {}, nullptr},
    CommandEntry{"autostart|is_enabled", Access::refused, {}, nullptr},
    CommandEntry{"process|exit", Access::refused, {}, nullptr},
};

std::string inQuotes(std::string_view text) {
    return "\"" + std::string{text} + "\"";
}

bool hasType(const json& value, ArgType type) {
    switch (type) {
        case ArgType::text: return value.is_string();
        case ArgType::boolean: return value.is_boolean();
        // The JSON parser stores a whole number without a sign as unsigned, so 7 passes while -1,
        // 7.0 and "7" do not. A value built in C++ from a plain int counts as signed and is
        // refused as well.
        case ArgType::id: return value.is_number_unsigned();
        case ArgType::channel:
            // Exactly one key is allowed: {"channel": 7} passes, and an object with a further key
            // beside it does not.
            return value.is_object() && value.size() == 1 && value.contains("channel") &&
                   value["channel"].is_number_unsigned();
        case ArgType::any: return true;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a case is lacking.
    return false;
}

std::string_view expectation(ArgType type) {
    switch (type) {
        case ArgType::text: return "a string";
        case ArgType::boolean: return "a boolean";
        case ArgType::id: return "an unsigned integer";
        case ArgType::channel: return "a channel";
        case ArgType::any: return "any value";
    }
    return "";
}

// The error for the first missing or mistyped argument, or empty.
std::string checkArguments(const CommandEntry& entry, const json& args) {
    if (!args.is_object())
        return "invalid arguments for command " + inQuotes(entry.name) + ": expected an object";
    for (const ArgumentRule& arg : entry.args) {
        const auto found = args.find(std::string{arg.key});
        // Absent arguments pass when they are optional, present ones when their type fits. An
        // explicit null is present, so {"title": "x", "tooltip": null} is refused. Keys without a
        // rule are not looked at.
        if (found == args.end() ? !arg.required : hasType(*found, arg.type)) continue;
        return "invalid argument " + inQuotes(arg.key) + " for command " + inQuotes(entry.name) + ": expected " +
               std::string{expectation(arg.type)};
    }
    return {};
}

// Drops whatever a success might say: the page gets null for it, and the error text otherwise.
Answer fromOutcome(const Outcome& outcome) {
    return outcome.ok() ? Answer::result() : Answer::failure(outcome.error());
}

// The reply holds "value" or "error" beside "ok", never both; a command without a result still
// writes "value": null. Bytes that are not UTF-8, which an error text may quote, become
// replacement characters instead of making dump throw.
std::string replyText(const Answer& answer) {
    json reply{{"ok", answer.ok}};
    if (answer.ok) {
        reply["value"] = answer.value;
    } else {
        reply["error"] = answer.error;
    }
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The error that keeps a line of the status item's (its title, its tooltip's date line) off it, or
// empty; `what` names the line. Host panels draw each on one line of their own: a control character
// would break it up or cut it short, and a long text would push the other status items away.
std::string statusLineError(std::string_view text, std::string_view what, std::size_t maxCharacters) {
    // Counts decoded steps, not bytes, so a Cyrillic letter of two bytes uses up one character of
    // the limit. A step without a code point counts as one too.
    std::size_t characters = 0;
    for (std::size_t position = 0; position < text.size(); ++characters) {
        const Utf8Step step = decodeUtf8(text, position);
        if (step.codePoint && isControlCharacter(*step.codePoint))
            return "the " + std::string{what} + " holds a control character";
        position += step.length;
    }
    // A text of exactly maxCharacters still passes.
    if (characters > maxCharacters)
        return "the " + std::string{what} + " is longer than " + std::to_string(maxCharacters) + " characters";
    return {};
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    return url.starts_with("https://") || url.starts_with("webcal://");
}

// Every path out of here either calls `reply` or moves it into the operation that will answer. The
// order decides which error a page sees: an unknown name first, then a window that may not call
// the command, then the arguments.
void CommandHandler::handle(WindowLabel sender, std::string_view command, const json& args, Reply reply) {
    const auto entry = std::find_if(commandTable.begin(), commandTable.end(),
                                    [command](const CommandEntry& candidate) { return candidate.name == command; });
    if (entry == commandTable.end()) return reply(Answer::failure("command " + inQuotes(command) + " not found"));
    const bool allowed =
        entry->access == Access::granted || (entry->access == Access::mainWindow && sender == WindowLabel::main);
    if (!allowed)
        return reply(Answer::failure("command " + inQuotes(command) + " is not allowed in window " +
                                     inQuotes(labelName(sender))));

    // A call without arguments arrives as null and is treated as an empty object, so commands that
    // need none accept it. `given` is a temporary that ends with this function: an operation that
    // answers later must take what it needs from it before returning.
    const json& given = args.is_null() ? json::object() : args;
    if (std::string error = checkArguments(*entry, given); !error.empty())
        return reply(Answer::failure(std::move(error)));
    // `start` is looked at first because its rows leave `run` null.
    if (entry->start != nullptr) return (this->*(entry->start))(sender, given, std::move(reply));
    reply((this->*(entry->run))(sender, given));
}

Answer CommandHandler::handle(WindowLabel sender, std::string_view command, const json& args) {
    std::optional<Answer> answer;
    handle(sender, command, args, [&answer](Answer given) { answer = std::move(given); });
    if (!answer) return Answer::failure("command " + inQuotes(command) + " answers later");
    return std::move(*answer);
}

// A message that cannot be read still gets an ordinary reply with "ok": false, so the page handles
// one form of failure.
std::string CommandHandler::handleMessage(WindowLabel sender, std::string_view message) {
    auto read = readMessage(message);
    if (auto* error = std::get_if<std::string>(&read)) return replyText(Answer::failure(std::move(*error)));
    const Message& call = std::get<Message>(read);
    return replyText(handle(sender, call.command, call.args));
}

// The form for commands that may answer later: the page's callback moves into the Reply, which
// turns the Answer into text whenever it comes.
void CommandHandler::handleMessage(WindowLabel sender, std::string_view message,
                                   std::function<void(std::string)> reply) {
    auto read = readMessage(message);
    if (auto* error = std::get_if<std::string>(&read)) return reply(replyText(Answer::failure(std::move(*error))));
    const Message& call = std::get<Message>(read);
    handle(sender, call.command, call.args,
           [reply = std::move(reply)](Answer answer) { reply(replyText(answer)); });
}

// The result reaches the page only if exitProcess returns.
Answer CommandHandler::quitApp(WindowLabel, const json&) {
    shell_.platform().exitProcess(0);
    return Answer::result();
}

Answer CommandHandler::openUrl(WindowLabel, const json& args) {
    // Reading a const JSON object with [] requires the key to exist, and get_ref throws on another
    // type. Both hold here because "url" is a required text in urlArgs; changing that rule means
    // adding a test here.
    const std::string& url = args["url"].get_ref<const std::string&>();
    if (!isOpenableUrl(url)) return Answer::failure(std::string{refusedSchemeError});
    return fromOutcome(shell_.platform().openExternal(url));
}

Answer CommandHandler::hidePanel(WindowLabel, const json&) {
    shell_.panel().hidePanel();
    return Answer::result();
}

Answer CommandHandler::setAutostart(WindowLabel, const json& args) {
    AutostartService& autostart = shell_.autostart();
    return fromOutcome(args["enabled"].get<bool>() ? autostart.enable() : autostart.disable());
}

Answer CommandHandler::setTrayTitle(WindowLabel, const json& args) {
    // Repaired before it is measured, so the limit applies to the very text the platform gets.
    const std::string title = toValidUtf8(args["title"].get_ref<const std::string&>());
    if (std::string error = statusLineError(title, "title", maxTitleCharacters); !error.empty())
        return Answer::failure(std::move(error));
    // The page writes today's date in the user's language; without it the shell writes its own.
    const std::string tooltip =
        args.contains("tooltip") ? toValidUtf8(args["tooltip"].get_ref<const std::string&>()) : std::string{};
    // An absent tooltip is an empty text here and passes this check.
    if (std::string error = statusLineError(tooltip, "tooltip", maxTooltipCharacters); !error.empty())
        return Answer::failure(std::move(error));
    return fromOutcome(shell_.platform().setStatusTitle(title, tooltip));
}

Answer CommandHandler::frontendReady(WindowLabel, const json&) {
    // A quiet start leaves the main window closed, yet the page still gets a success.
    if (!shell_.quietStart()) shell_.showMainWindowOnce();
    return Answer::result();
}

Answer CommandHandler::openMainWindow(WindowLabel, const json&) {
    // The panel goes first, so it is hidden even when showing the main window then fails.
    shell_.panel().hidePanel();
    return fromOutcome(shell_.showMainWindow());
}

Answer CommandHandler::openLoginItems(WindowLabel, const json&) {
    std::string location = shell_.autostart().prepareLocation();
    // Skips isOpenableUrl, since the location comes from the start-at-login service and not from
    // the page.
    return fromOutcome(shell_.platform().openExternal(location));
}

Answer CommandHandler::autostartEnabled(WindowLabel, const json&) {
    // A query that yields no value is reported to the page as false, not as an error.
    return Answer::result(shell_.autostart().query().value_or(false));
}

Answer CommandHandler::emitEvent(WindowLabel, const json& args) {
    const std::string& event = args["event"].get_ref<const std::string&>();
    if (!isValidEventName(event)) return Answer::failure("invalid event name " + inQuotes(event));
    // Listeners get a null payload when the page sent none, so the key is present in every
    // delivery.
    const json payload = args.contains("payload") ? args["payload"] : json{};
    // Each delivery is one message for a window, carrying the ids of the listeners it is meant
    // for. With no deliveries the loop does nothing and the command still succeeds.
    for (const EventRelay::Delivery& delivery : relay_.deliveriesFor(event)) {
        const json message{{"event", event}, {"payload", payload}, {"ids", delivery.ids}};
        // ASCII escapes keep the text safe to place inside a script.
        shell_.platform().deliverEvent(delivery.window, message.dump(-1, ' ', true, json::error_handler_t::replace));
    }
    return Answer::result();
}

Answer CommandHandler::listenEvent(WindowLabel sender, const json& args) {
    const std::string& event = args["event"].get_ref<const std::string&>();
    if (!isValidEventName(event)) return Answer::failure("invalid event name " + inQuotes(event));
    // Registers the listener for the window that sent the command. The page needs the returned id
    // for event|unlisten.
    return Answer::result(relay_.listen(sender, event));
}

Answer CommandHandler::unlistenEvent(WindowLabel sender, const json& args) {
    // The sender goes along with the id, so the relay can tell whose listener is meant. The page
    // gets a success whatever the relay finds.
    relay_.unlisten(sender, args["id"].get<std::uint64_t>());
    return Answer::result();
}

Answer CommandHandler::notificationPermissionGranted(WindowLabel, const json&) {
    return Answer::result(shell_.platform().notificationsAvailable());
}

Answer CommandHandler::requestNotificationPermission(WindowLabel, const json&) {
    // Puts no question to the user: the answer is the same availability that
    // notificationPermissionGranted reports, in words instead of a boolean.
    return Answer::result(shell_.platform().notificationsAvailable() ? "granted" : "denied");
}

Answer CommandHandler::notify(WindowLabel, const json& args) {
    Platform& platform = shell_.platform();
    // Without a notification service the message is dropped and the page sees a success, so it
    // need not ask beforehand.
    if (!platform.notificationsAvailable()) return Answer::result();
    const std::string body = args.contains("body") ? args["body"].get<std::string>() : std::string{};
    platform.postNotification(args["title"].get_ref<const std::string&>(), body);
    return Answer::result();
}

// The page makes the feed; the shell only chooses where it goes: a fixed name in the download
// folder, after checking the text is a calendar, then the desktop's calendar application opens it.
Answer CommandHandler::saveCalendarFile(WindowLabel, const json& args) {
    const std::string& kind = args["kind"].get_ref<const std::string&>();
    // Tested ahead of the text and the folder, so a wrong kind leaves the disk untouched and the
    // error lists the accepted ones.
    if (!isCalendarFileKind(kind))
        return Answer::failure("invalid argument \"kind\" for command \"save_calendar_file\": expected all, tsog "
                               "or festivals");
    const std::string& text = args["text"].get_ref<const std::string&>();
    if (std::string problem = calendarTextProblem(text); !problem.empty())
        return Answer::failure("not a calendar file: " + problem);
    const std::string directory = shell_.platform().downloadDirectory();
    // A relative path would depend on the directory the process happens to run in.
    if (directory.empty() || !std::filesystem::path{directory}.is_absolute())
        return Answer::failure("there is no download folder");
    // The full qualification is needed: inside this member function the plain name finds the
    // member and hides the free function.
    const SavedFile saved = zenmora::shell::saveCalendarFile(directory, kind, text);
    if (saved.path.empty()) return Answer::failure(saved.error);
    const Outcome opened = shell_.platform().openExternal(saved.path.string());
    // The file stays on disk when no application opens it, so the error names its path and the
    // user can still find it.
    if (!opened.ok()) return Answer::failure("saved " + saved.path.string() + " but cannot open it: " + opened.error());
    // True rather than null, so the page tells success from the null of a failed call.
    return Answer::result(true);
}

namespace {

constexpr std::string_view noUpdateService = "this program has no update service";

}  // namespace

// Makes the function through which an operation sends messages back to the page that started it.
// For {"channel": 7} each message arrives in the sender's window as an object with "channel" 7 and
// the message as "payload". The function holds `this`, so the handler must outlive the operations
// that keep it.
UpdateOperations::Channel CommandHandler::channel(WindowLabel sender, const json& argument) {
    const std::uint64_t id = argument["channel"].get<std::uint64_t>();
    return [this, sender, id](const json& message) {
        const json delivery{{"channel", id}, {"payload", message}};
        // As in emitEvent, the text is pure ASCII, and broken UTF-8 is replaced rather than thrown
        // on.
        shell_.platform().deliverEvent(sender, delivery.dump(-1, ' ', true, json::error_handler_t::replace));
    };
}

void CommandHandler::updaterCheck(WindowLabel, const json&, Reply reply) {
    // A handler without an update service answers at once, so the page is not left waiting. The
    // other update commands and processRestart begin with the same test.
    if (updates_ == nullptr) return reply(Answer::failure(std::string{noUpdateService}));
    updates_->check(std::move(reply));
}

void CommandHandler::updaterDownload(WindowLabel sender, const json& args, Reply reply) {
    if (updates_ == nullptr) return reply(Answer::failure(std::string{noUpdateService}));
    // The number and the channel's id are copied out of `args` here, because `args` is gone once
    // handle returns while the download may go on.
    updates_->download(args["rid"].get<std::uint64_t>(), channel(sender, args["onEvent"]), std::move(reply));
}

void CommandHandler::updaterInstall(WindowLabel, const json& args, Reply reply) {
    if (updates_ == nullptr) return reply(Answer::failure(std::string{noUpdateService}));
    // Both ids are passed on unchanged; whether they name something that exists is for the service
    // to decide, and its answer goes through `reply`.
    updates_->install(args["updateRid"].get<std::uint64_t>(), args["bytesRid"].get<std::uint64_t>(),
                      std::move(reply));
}

void CommandHandler::updaterDownloadAndInstall(WindowLabel sender, const json& args, Reply reply) {
    if (updates_ == nullptr) return reply(Answer::failure(std::string{noUpdateService}));
    updates_->downloadAndInstall(args["rid"].get<std::uint64_t>(), channel(sender, args["onEvent"]),
                                 std::move(reply));
}

void CommandHandler::processRestart(WindowLabel, const json&, Reply reply) {
    if (updates_ == nullptr) return reply(Answer::failure(std::string{noUpdateService}));
    // Restarting belongs to the update service, so without one this fails too, although the
    // command's name begins with "process".
    updates_->restart(std::move(reply));
}

}  // namespace zenmora::shell
