/*
 * Sends command names, JSON arguments and a sender window through CommandHandler, then checks the
 * returned Answer together with what the fake platform and autostart recorded. Refusals are
 * checked from both sides: the exact error text, and the absence of any effect on the fakes. Event
 * commands also pass through the EventRelay, which keeps listeners per window and hands deliveries
 * to the platform as JSON text. The fakes keep their records for the whole test, so tests that
 * make several calls clear them wherever a later check needs a fresh start.
 */
#include "shell/src/lib/commands.hpp"

#include <gtest/gtest.h>

#include "shell/tests/fakes.hpp"

namespace zenmora::shell {
namespace {

using namespace testing;
using nlohmann::json;

class Commands : public ::testing::Test {
protected:
    FakeClock clock;
    FakePlatform platform{clock};
    FakeAutostart autostart;
    EventRelay relay;
    // The shell works on the same platform and autostart objects that the tests hold, so changing
    // a field such as platform.failing between calls takes effect on the next one. These objects
    // must be declared before the shell, and the shell and relay before the handler.
    Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
    CommandHandler handler{shell, relay};

    // Arguments default to JSON null, which the handler treats as no arguments given. A braced
    // list of key and value pairs becomes an object, so tests that want an array must write
    // json::array.
    Answer call(std::string_view command, json args = nullptr, WindowLabel sender = WindowLabel::main) {
        return handler.handle(sender, command, args);
    }
    // A failed check is reported at this helper's own line, which is why loops over cases add a
    // SCOPED_TRACE naming the case.
    void expectNull(const Answer& answer) {
        EXPECT_TRUE(answer.ok) << answer.error;
        EXPECT_TRUE(answer.value.is_null());
    }
    void expectError(const Answer& answer, std::string_view error) {
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, error);
    }
};

TEST_F(Commands, QuitAppEndsWithStatusZero) {
    expectNull(call("quit_app", nullptr, WindowLabel::panel));
    // The status is an optional, so this fails both for a nonzero status and when no exit was
    // requested.
    EXPECT_EQ(platform.exitStatus, 0);
}

TEST_F(Commands, OpenUrlOpensOnlyHttpsAndWebcal) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme is matched as a case-sensitive prefix at the very first character. An uppercase
    // scheme, a leading space or an option placed before the address is therefore refused, and
    // nothing behind the prefix is examined.
    const Case cases[] = {
        {"webcal://calendar.example.org/calendar.ics", true},
        {"https://calendar.example.org/calendar.ics?kind=all", true},
        {"https://", true},  // the prefix alone passes and is handed on
        {"webcal://", true},
        {"WEBCAL://calendar.example.org/calendar.ics", false},
        {"HTTPS://calendar.example.org/", false},
        {"Https://calendar.example.org/", false},
        {"http://calendar.example.org/calendar.ics", false},
        {"webcal:/calendar.example.org/calendar.ics", false},
        {"https:/", false},
        {"https:", false},
        {"", false},
        {" https://calendar.example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help https://x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case, as an address opened earlier would otherwise break both the exact
        // match and the emptiness check.
        platform.opened.clear();
        const Answer answer = call("open_url", {{"url", c.url}});
        if (c.opens) {
            expectNull(answer);
            EXPECT_EQ(platform.opened, std::vector<std::string>{c.url});
        } else {
            expectError(answer, "refusing a scheme that is not https or webcal");
            EXPECT_TRUE(platform.opened.empty());
        }
    }
}

TEST_F(Commands, OpenerThatCannotStartGivesItsError) {
    platform.failing = {"open"};
    expectError(call("open_url", {{"url", "https://example.org/"}}), "open failed");
    expectError(call("open_login_items"), "open failed");
}

TEST_F(Commands, OpenLoginItemsOpensWhereTheEntryLives) {
    expectNull(call("open_login_items"));
    // This is a folder path without a scheme, so the command does not go through the https and
    // webcal check that open_url applies.
    EXPECT_EQ(platform.opened, std::vector<std::string>{"/home/user/.config/autostart"});
}

TEST_F(Commands, HidePanelHidesAndRecordsEvenWhenHidden) {
    expectNull(call("hide_panel", nullptr, WindowLabel::panel));
    expectNull(call("hide_panel", nullptr, WindowLabel::panel));
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"hide panel", "hide panel"}));
    // With no panel among the platform's windows the command still succeeds, but no hide call is
    // made.
    platform.windows = {WindowLabel::main};
    platform.calls.clear();
    expectNull(call("hide_panel"));
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(Commands, StartAtLoginSwitchesAndReports) {
    EXPECT_EQ(call("autostart_enabled").value, json(false));
    expectNull(call("set_autostart", {{"enabled", true}}));
    EXPECT_EQ(call("autostart_enabled").value, json(true));
    expectNull(call("set_autostart", {{"enabled", false}}));
    EXPECT_EQ(call("autostart_enabled").value, json(false));
}

// A failing autostart is reported differently by the two commands: the query turns it into a plain
// false with ok set, while the switch passes the error on to the page.
TEST_F(Commands, RefusedStartAtLoginFailsAndQueriesAnswerFalse) {
    autostart.failing = true;
    const Answer query = call("autostart_enabled");
    EXPECT_TRUE(query.ok);
    EXPECT_EQ(query.value, json(false));
    expectError(call("set_autostart", {{"enabled", true}}), "not allowed to control the login items");
    EXPECT_EQ(call("autostart_enabled").value, json(false));
}

TEST_F(Commands, SetTrayTitleHandsTheTextOnUnchanged) {
    // The limit of 128 counts characters, not bytes: the last text is one four-byte emoji and 127
    // letters, so 131 bytes, and still passes. Markup and surrounding spaces must arrive
    // untouched.
    const std::string texts[] = {"", "15 · Chotrul", "  spaced  ", "<b>&amp;</b>", "30 · Сага Дава Дуйчен",
                                 std::string(128, 'x'), "🪷" + std::string(127, 'x')};
    for (const std::string& text : texts) {
        expectNull(call("set_tray_title", {{"title", text}}, WindowLabel::panel));
        EXPECT_EQ(platform.title, text);
    }
    platform.statusItem = false;
    expectError(call("set_tray_title", {{"title", "15"}}), "the menu bar item is missing");
}

TEST_F(Commands, SetTrayTitleRefusesControlCharactersAndLongTexts) {
    // The first text is given its length of 14 bytes because a plain literal would end at the NUL.
    // U+0085 is a control character that takes two bytes in UTF-8, so the check has to look at
    // code points rather than single bytes. The run of 129 is one past the limit.
    const std::string refused[][2] = {
        {std::string{"15\0 · Chotrul", 14}, "the title holds a control character"},
        {"15\n· Chotrul", "the title holds a control character"},
        {"15\t·", "the title holds a control character"},
        {"15 \x1b[31m", "the title holds a control character"},
        {"15 \x7f", "the title holds a control character"},
        {"15 \u0085", "the title holds a control character"},
        {std::string(129, 'x'), "the title is longer than 128 characters"},
        {std::string(1 << 20, 'x'), "the title is longer than 128 characters"},
    };
    platform.title = "before";
    for (const auto& [text, error] : refused) {
        SCOPED_TRACE(json(text).dump());
        expectError(call("set_tray_title", {{"title", text}}), error);
        // A refused title must leave the one already shown in place.
        EXPECT_EQ(platform.title, "before");
    }
}

TEST_F(Commands, SetTrayTitleMendsTextThatIsNotUtf8) {
    // Each invalid byte becomes one U+FFFD, so two bad bytes give two marks, and the valid text
    // around them survives. Bad encoding is mended where control characters are refused.
    expectNull(call("set_tray_title", {{"title", "15 \xff\xfe·"}}));
    EXPECT_EQ(platform.title, "15 \uFFFD\uFFFD·");
}

TEST_F(Commands, SetTrayTitleCarriesTheTooltipsDateLineWhenGiven) {
    // Without one the shell writes its own line.
    expectNull(call("set_tray_title", {{"title", "15"}}));
    EXPECT_EQ(platform.tooltip, "");
    const std::string lines[] = {"середа, 17 грудня 2025", "Wednesday, 17 December 2025", "<b>&amp;</b>",
                                 std::string(128, 'x')};
    for (const std::string& line : lines) {
        expectNull(call("set_tray_title", {{"title", "27"}, {"tooltip", line}}));
        EXPECT_EQ(platform.title, "27");
        EXPECT_EQ(platform.tooltip, line);
    }
    // The date line gets the same mending as the title: one bad byte, one U+FFFD.
    expectNull(call("set_tray_title", {{"title", "28"}, {"tooltip", "17 \xff грудня"}}));
    EXPECT_EQ(platform.tooltip, "17 \uFFFD грудня");
    // The next title without a line gives the shell's own back.
    expectNull(call("set_tray_title", {{"title", "28"}}));
    EXPECT_EQ(platform.tooltip, "");
}

TEST_F(Commands, SetTrayTitleRefusesABadDateLineAndKeepsBothLines) {
    const std::string expectedString =
        R"(invalid argument "tooltip" for command "set_tray_title": expected a string)";
    // An explicit null is an error here, unlike a missing key, which is allowed and means no line
    // was given. The length of 12 keeps the text after the NUL in the second entry.
    const std::pair<json, std::string> refused[] = {
        {"17 \n December", "the tooltip holds a control character"},
        {std::string{"17\0 December", 12}, "the tooltip holds a control character"},
        {"17 \x1b]8;;https://x\x07", "the tooltip holds a control character"},
        {"17 \u009b December", "the tooltip holds a control character"},
        {std::string(129, 'x'), "the tooltip is longer than 128 characters"},
        {std::string(1 << 20, 'x'), "the tooltip is longer than 128 characters"},
        {nullptr, expectedString},
        {17, expectedString},
        {json::array({"17 December"}), expectedString},
    };
    expectNull(call("set_tray_title", {{"title", "15"}, {"tooltip", "before"}}));
    for (const auto& [line, error] : refused) {
        // Cut to 60 characters so that the entry of 1,048,576 letters does not flood a failure
        // report.
        SCOPED_TRACE(line.dump().substr(0, 60));
        // The title "16" is valid on its own, yet "15" has to stay. Both texts must therefore be
        // checked before either is applied.
        expectError(call("set_tray_title", {{"title", "16"}, {"tooltip", line}}), error);
        EXPECT_EQ(platform.title, "15");
        EXPECT_EQ(platform.tooltip, "before");
    }
}

TEST_F(Commands, OpenMainWindowHidesThePanelThenShows) {
    expectNull(call("open_main_window", nullptr, WindowLabel::panel));
    // The order matters: the panel goes first, and the main window is shown and unminimized before
    // it gets the focus.
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"hide panel", "show main", "unminimize main", "focus main"}));

    platform.calls.clear();
    platform.failing = {"unminimize"};
    expectError(call("open_main_window", nullptr, WindowLabel::panel), "unminimize failed");
    // The first failing step ends the sequence, so no focus call follows. The steps already done
    // are not undone, and the panel stays hidden.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"hide panel", "show main", "unminimize main"}));

    platform.calls.clear();
    platform.failing.clear();
    platform.windows.clear();
    // With no windows at all there is nothing to act on, and that counts as success.
    expectNull(call("open_main_window"));
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(Commands, UnknownCommandsAreNotFound) {
    // Names are compared whole and case-sensitively: a trailing space, a mere beginning of a name
    // or an added prefix makes the command unknown.
    for (const char* name : {"", "Quit_app", "quit_app ", "open", "event|emitx", "plugin:event|emit"}) {
        SCOPED_TRACE(name);
        expectError(call(name), std::string{"command \""} + name + "\" not found");
    }
}

TEST_F(Commands, MissingOrMistypedArgumentsNameArgumentAndCommand) {
    struct Case {
        std::string command;
        json args;
        std::string error;
    };
    // Null arguments pass as an empty set, so the first case complains about the missing url,
    // while an array or a string is refused as a whole, even for quit_app, which needs no
    // arguments. Values are not converted: "true" and 1 are not booleans, and -1 is not an
    // unsigned id.
    const Case cases[] = {
        {"open_url", nullptr, R"(invalid argument "url" for command "open_url": expected a string)"},
        {"open_url", {{"url", 5}}, R"(invalid argument "url" for command "open_url": expected a string)"},
        {"open_url", {{"href", "https://x"}}, R"(invalid argument "url" for command "open_url": expected a string)"},
        {"open_url", json::array({"https://x"}), R"(invalid arguments for command "open_url": expected an object)"},
        {"set_autostart", json::object(),
         R"(invalid argument "enabled" for command "set_autostart": expected a boolean)"},
        {"set_autostart", {{"enabled", "true"}},
         R"(invalid argument "enabled" for command "set_autostart": expected a boolean)"},
        {"set_autostart", {{"enabled", 1}},
         R"(invalid argument "enabled" for command "set_autostart": expected a boolean)"},
        {"set_tray_title", {{"title", nullptr}},
         R"(invalid argument "title" for command "set_tray_title": expected a string)"},
        {"set_tray_title", {{"title", json::array()}},
         R"(invalid argument "title" for command "set_tray_title": expected a string)"},
        {"quit_app", "now", R"(invalid arguments for command "quit_app": expected an object)"},
        {"event|emit", {{"payload", 1}}, R"(invalid argument "event" for command "event|emit": expected a string)"},
        {"event|unlisten", {{"id", -1}},
         R"(invalid argument "id" for command "event|unlisten": expected an unsigned integer)"},
        {"notification|notify", {{"title", "t"}, {"body", 3}},
         R"(invalid argument "body" for command "notification|notify": expected a string)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.args.dump());
        expectError(call(c.command, c.args), c.error);
    }
    // Arguments are checked before anything is done, so none of the cases may leave a trace, not
    // even the quit_app call with a bad argument.
    EXPECT_TRUE(platform.calls.empty());
    EXPECT_TRUE(platform.opened.empty());
    EXPECT_FALSE(platform.exitStatus.has_value());
    EXPECT_FALSE(platform.title.has_value());
    EXPECT_EQ(autostart.enables, 0);
}

TEST_F(Commands, UnknownArgumentKeysAreIgnored) {
    expectNull(call("set_tray_title", {{"title", "15"}, {"extra", true}}));
    expectNull(call("quit_app", {{"now", true}}));
}

TEST_F(Commands, OperationsOutsideTheGrantAreRefusedInBothWindows) {
    // These names are recognised but refused, hence "not allowed" instead of "not found". Pages
    // reach some of the same effects only through the shell's own commands, such as
    // open_main_window, set_autostart and quit_app.
    const char* refused[] = {"window|show",       "window|hide",         "window|close",   "window|set_focus",
                             "window|set_position", "window|set_size",   "window|minimize", "window|unminimize",
                             "window|maximize",    "autostart|enable",    "autostart|disable",
                             "autostart|is_enabled", "process|exit"};
    for (const WindowLabel window : allWindows) {
        for (const char* name : refused) {
            SCOPED_TRACE(name);
            expectError(call(name, {{"x", 1}}, window), std::string{"command \""} + name +
                                                             "\" is not allowed in window \"" +
                                                             std::string{labelName(window)} + "\"");
        }
    }
    EXPECT_TRUE(platform.calls.empty());
    EXPECT_FALSE(platform.exitStatus.has_value());
    EXPECT_EQ(autostart.enables, 0);
}

TEST_F(Commands, EventsReachEveryListeningWindowTheSendersIncluded) {
    const json mainId = call("event|listen", {{"event", "open-day"}}, WindowLabel::main).value;
    const json panelId = call("event|listen", {{"event", "open-day"}}, WindowLabel::panel).value;
    // This listener has another event name, so its id must not appear among the ids delivered to
    // the panel below.
    call("event|listen", {{"event", "locale-changed"}}, WindowLabel::panel);
    ASSERT_TRUE(mainId.is_number_unsigned());
    ASSERT_TRUE(panelId.is_number_unsigned());

    expectNull(call("event|emit", {{"event", "open-day"}, {"payload", "2025-02-28"}}, WindowLabel::panel));
    // One delivery goes to each window that listens, carrying the ids of that window's listeners
    // for the event. The panel gets its own event back.
    ASSERT_EQ(platform.deliveries.size(), 2u);
    EXPECT_EQ(platform.deliveries[0].first, WindowLabel::main);
    EXPECT_EQ(json::parse(platform.deliveries[0].second),
              (json{{"event", "open-day"}, {"payload", "2025-02-28"}, {"ids", {mainId}}}));
    EXPECT_EQ(platform.deliveries[1].first, WindowLabel::panel);
    EXPECT_EQ(json::parse(platform.deliveries[1].second)["ids"], json::array({panelId}));

    // No payload is null; a listener removed by another window stays.
    platform.deliveries.clear();
    // The id belongs to the main window, so the panel's request answers with success but removes
    // nothing, and the next emit still makes two deliveries.
    expectNull(call("event|unlisten", {{"id", mainId}}, WindowLabel::panel));
    expectNull(call("event|emit", {{"event", "open-day"}}, WindowLabel::main));
    ASSERT_EQ(platform.deliveries.size(), 2u);
    EXPECT_TRUE(json::parse(platform.deliveries[0].second)["payload"].is_null());

    platform.deliveries.clear();
    expectNull(call("event|unlisten", {{"id", mainId}}, WindowLabel::main));
    // Nobody listens for this name, so the emit succeeds without a delivery.
    expectNull(call("event|emit", {{"event", "update-dismissed"}, {"payload", nullptr}}, WindowLabel::main));
    EXPECT_TRUE(platform.deliveries.empty());
    expectNull(call("event|emit", {{"event", "open-day"}, {"payload", {{"nested", {1, 2}}}}}));
    ASSERT_EQ(platform.deliveries.size(), 1u);
    EXPECT_EQ(platform.deliveries[0].first, WindowLabel::panel);
}

TEST_F(Commands, DeliveriesAreSafeToPlaceInAScript) {
    call("event|listen", {{"event", "locale-changed"}}, WindowLabel::main);
    expectNull(call("event|emit", {{"event", "locale-changed"}, {"payload", "</script>\u2028\"'\\ ü"}}));
    ASSERT_EQ(platform.deliveries.size(), 1u);
    const std::string& text = platform.deliveries[0].second;
    // The cast is needed because char may be signed: a byte such as 0xC3 would then be negative
    // and pass the comparison. Pure ASCII means that ü and U+2028, which older JavaScript takes as
    // a line end inside a string, are written as escapes.
    for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_EQ(json::parse(text)["payload"], "</script>\u2028\"'\\ ü");
}

TEST_F(Commands, EventNamesAreChecked) {
    // Both emit and listen must apply the name check, and the error repeats the name as it was
    // given.
    for (const char* name : {"", "open day", "open-day\n", "ü", "x'y"}) {
        SCOPED_TRACE(name);
        expectError(call("event|emit", {{"event", name}}), std::string{"invalid event name \""} + name + "\"");
        expectError(call("event|listen", {{"event", name}}), std::string{"invalid event name \""} + name + "\"");
    }
    // 64 characters is the longest name accepted. Slashes, colons and underscores are allowed
    // along with letters, digits and hyphens.
    EXPECT_TRUE(isValidEventName(std::string(64, 'a')));
    EXPECT_FALSE(isValidEventName(std::string(65, 'a')));
    EXPECT_TRUE(isValidEventName("zenmora://tray/title_2:x"));
}

TEST_F(Commands, ReloadedPageLosesItsListeners) {
    call("event|listen", {{"event", "open-day"}}, WindowLabel::main);
    // Called directly on the relay that the handler also uses, so the listener is gone before the
    // next emit. Ids from the page's earlier load would mean nothing to the newly loaded one.
    relay.forgetWindow(WindowLabel::main);
    expectNull(call("event|emit", {{"event", "open-day"}, {"payload", "2025-02-28"}}));
    EXPECT_TRUE(platform.deliveries.empty());
}

TEST_F(Commands, NotificationsFollowTheServer) {
    EXPECT_EQ(call("notification|is_permission_granted").value, json(true));
    EXPECT_EQ(call("notification|request_permission").value, json("granted"));
    expectNull(call("notification|notify", {{"title", "Tomorrow"}, {"body", "Guru Rinpoche day"}}));
    // The body is optional and arrives as an empty string, whereas a body of the wrong type is an
    // error.
    expectNull(call("notification|notify", {{"title", "Only a title"}}));
    EXPECT_EQ(platform.notifications, (std::vector<std::pair<std::string, std::string>>{
                                          {"Tomorrow", "Guru Rinpoche day"}, {"Only a title", ""}}));

    // Without a notification server, permission reads as false and "denied", and notify still
    // answers with success but drops the message, so the page needs no special handling.
    platform.notificationServer = false;
    platform.notifications.clear();
    EXPECT_EQ(call("notification|is_permission_granted").value, json(false));
    EXPECT_EQ(call("notification|request_permission").value, json("denied"));
    expectNull(call("notification|notify", {{"title", "Tomorrow"}}));
    EXPECT_TRUE(platform.notifications.empty());
}

}  // namespace
}  // namespace zenmora::shell
