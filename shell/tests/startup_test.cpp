/*
 * Checks how the program starts and when its main window first appears. The fixture builds a Shell
 * on fakes and runs setup, which on a normal start leaves a timer body in the fake platform's
 * thread list; runTimer then runs it on the test's own thread. The timer and the frontend_ready
 * command compete for the same first show, and only the first of them has an effect. A start with
 * the --autostart argument has neither. Later tests cover close requests and the steps of showing
 * the main window.
 */
#include "shell/src/lib/startup.hpp"

#include <gtest/gtest.h>

#include "shell/src/lib/commands.hpp"
#include "shell/tests/fakes.hpp"

namespace zenmora::shell {
namespace {

using namespace testing;

TEST(AutostartArgument, CountsOnlyTheExactTextInAnyPosition) {
    struct Case {
        std::vector<std::string> arguments;
        bool quiet;
    };
    // The row with the embedded zero byte is 12 characters long, 11 of text plus the zero. The
    // explicit length keeps that byte in the string, so comparing only up to the first zero would
    // wrongly accept it.
    const Case cases[] = {
        {{"/usr/bin/zenmora"}, false},
        {{"/usr/bin/zenmora", "--autostart"}, true},
        {{"/usr/bin/zenmora", "--verbose", "--autostart", "x"}, true},
        {{"--autostart"}, true},  // the program path counts too
        {{"/usr/bin/zenmora", "--Autostart"}, false},
        {{"/usr/bin/zenmora", "--autostart "}, false},
        {{"/usr/bin/zenmora", " --autostart"}, false},
        {{"/usr/bin/zenmora", "--autostart=1"}, false},
        {{"/usr/bin/zenmora", "-autostart"}, false},
        {{"/usr/bin/zenmora", std::string{"--autostart\0", 12}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(hasAutostartArgument(c.arguments), c.quiet);
    }
}

// Nothing here runs in parallel or waits: thread bodies are stored, and the fake clock moves its
// own time forward when something sleeps on it.
class StartRule : public ::testing::Test {
protected:
    FakeClock clock;
    FakePlatform platform{clock};
    FakeAutostart autostart;
    EventRelay relay;

    // Setup must report no error, so a test that merely calls start already checks that. It uses
    // EXPECT because the fatal ASSERT macros work only in functions that return void.
    std::unique_ptr<Shell> start(std::vector<std::string> arguments = {"/usr/bin/zenmora"}) {
        auto shell = std::make_unique<Shell>(platform, autostart, clock, std::move(arguments));
        EXPECT_EQ(shell->setup(), std::nullopt);
        return shell;
    }
    // Requires that setup has stored exactly one thread body, so it must not be called after a
    // quiet start.
    void runTimer() {
        ASSERT_EQ(platform.threads.size(), 1u);
        platform.threads.front()();
    }
};

TEST_F(StartRule, TimerShowsTheMainWindowAfterFourSeconds) {
    const auto origin = clock.current;
    auto shell = start();
    EXPECT_TRUE(platform.calls.empty());
    runTimer();
    EXPECT_EQ(clock.sleeps, (std::vector<std::chrono::nanoseconds>{4s}));
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"show main", "unminimize main", "focus main"}));
    // The test never moves the clock; the 4 s come from the timer's own sleep.
    EXPECT_EQ(platform.callTimes.front(), origin + 4s);
}

TEST_F(StartRule, FrontendReadyAtOneSecondWinsAndTheTimerThenDoesNothing) {
    const auto origin = clock.current;
    auto shell = start();
    CommandHandler handler{*shell, relay};
    clock.current += 1s;
    EXPECT_TRUE(handler.handle(WindowLabel::main, "frontend_ready", nullptr).ok);
    EXPECT_EQ(platform.count("show main"), 1);
    EXPECT_EQ(platform.callTimes.front(), origin + 1s);
    // The timer still runs to its end, but finds the first show already done.
    runTimer();
    EXPECT_EQ(platform.count("show main"), 1);
}

TEST_F(StartRule, FrontendReadyTwiceShowsOnce) {
    auto shell = start();
    CommandHandler handler{*shell, relay};
    EXPECT_TRUE(handler.handle(WindowLabel::main, "frontend_ready", nullptr).ok);
    // With the window hidden again, a rule based on visibility would show it a second time. The
    // shell has to remember that the first show took place.
    platform.visible[WindowLabel::main] = false;  // the user closed it in between
    EXPECT_TRUE(handler.handle(WindowLabel::main, "frontend_ready", nullptr).ok);
    EXPECT_EQ(platform.count("show main"), 1);
}

// A quiet start still answers frontend_ready with success and null, so the page sees no error, but
// no window call is made.
TEST_F(StartRule, QuietStartStartsNoTimerAndIgnoresFrontendReady) {
    auto shell = start({"/usr/bin/zenmora", "--autostart"});
    CommandHandler handler{*shell, relay};
    EXPECT_TRUE(platform.threads.empty());
    const Answer answer = handler.handle(WindowLabel::main, "frontend_ready", nullptr);
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
    EXPECT_TRUE(platform.calls.empty());
    // The main window still opens from the panel.
    EXPECT_TRUE(handler.handle(WindowLabel::panel, "open_main_window", nullptr).ok);
    EXPECT_EQ(platform.count("show main"), 1);
}

// The first show counts as used up even when it fails: the command still answers ok, and the timer
// does not try again. The single recorded call also shows that unminimize and focus are skipped
// after a failed show.
TEST_F(StartRule, AFailedFirstShowIsNotRetried) {
    platform.failing = {"show"};
    auto shell = start();
    CommandHandler handler{*shell, relay};
    EXPECT_TRUE(handler.handle(WindowLabel::main, "frontend_ready", nullptr).ok);
    runTimer();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"show main"}));
}

// Without its thread there would be no timer to show the window, so setup returns the error text
// instead of going on.
TEST_F(StartRule, ThreadThatCannotStartEndsTheStart) {
    platform.failing = {"spawn"};
    Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
    EXPECT_EQ(shell.setup(), std::optional<std::string>{"failed to spawn thread"});
    // A quiet start needs no thread.
    Shell quiet{platform, autostart, clock, {"/usr/bin/zenmora", "--autostart"}};
    EXPECT_EQ(quiet.setup(), std::nullopt);
}

// Registration is renewed at start only if it is already on, so a start never turns it on by
// itself. The shells are dropped at once because only the effect of setup counts.
TEST_F(StartRule, StartAtLoginIsRegisteredAgainOnlyWhenOn) {
    start();
    EXPECT_EQ(autostart.enables, 0);
    autostart.on = true;
    start();
    EXPECT_EQ(autostart.enables, 1);
    autostart.failing = true;  // errors of the service never stop the start
    start();
}

TEST_F(StartRule, CloseRequestHidesTheMainWindow) {
    auto shell = start();
    platform.visible[WindowLabel::main] = true;
    shell->onMainCloseRequested();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"hide main"}));
    EXPECT_FALSE(platform.visible[WindowLabel::main]);
    // No exit status means that closing the window did not ask the program to end.
    EXPECT_FALSE(platform.exitStatus.has_value());
    platform.failing = {"hide"};
    shell->onMainCloseRequested();  // a failed hide is ignored
}

TEST_F(StartRule, CloseRequestHidesThePanelWhichStillOpensLater) {
    auto shell = start();
    const StatusEvent press{StatusEventKind::press, MouseButton::left, ButtonState::down, {1000, 0, 44, 44}};
    shell->panel().togglePanel(press);
    ASSERT_TRUE(platform.visible[WindowLabel::panel]);
    // Drops the calls made by opening, so that the hide is the only one left to compare.
    platform.calls.clear();

    shell->onPanelCloseRequested();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"hide panel"}));
    EXPECT_FALSE(platform.visible[WindowLabel::panel]);
    // Hidden like any other way: a press that comes with the close request does not reopen it at once.
    shell->panel().togglePanel(press);
    EXPECT_FALSE(platform.visible[WindowLabel::panel]);
    clock.current += 301ms;
    shell->panel().togglePanel(press);
    EXPECT_TRUE(platform.visible[WindowLabel::panel]);
    EXPECT_FALSE(platform.exitStatus.has_value());
}

// The call that fails is recorded too, so a failing focus shows the same three calls as a success
// and only the error tells them apart. The error is the name of the step followed by "failed".
TEST_F(StartRule, ShowMainWindowStopsAtTheFirstFailure) {
    struct Case {
        std::string failing;
        std::vector<std::string> calls;
        std::string error;
    };
    const Case cases[] = {
        {"", {"show main", "unminimize main", "focus main"}, ""},
        {"show", {"show main"}, "show failed"},
        {"unminimize", {"show main", "unminimize main"}, "unminimize failed"},
        {"focus", {"show main", "unminimize main", "focus main"}, "focus failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        platform.calls.clear();
        platform.failing = {c.failing};
        // Setup is not run here: showMainWindow works without it and does not depend on the rule
        // for the first show.
        Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
        const Outcome outcome = shell.showMainWindow();
        EXPECT_EQ(platform.calls, c.calls);
        EXPECT_EQ(outcome.ok(), c.error.empty());
        EXPECT_EQ(outcome.error(), c.error);
    }
}

// Without a main window, showing it succeeds and does nothing, both when called directly and from
// the timer.
TEST_F(StartRule, MissingMainWindowIsNoError) {
    platform.windows = {WindowLabel::panel};
    auto shell = start();
    EXPECT_TRUE(shell->showMainWindow().ok());
    runTimer();
    EXPECT_TRUE(platform.calls.empty());
}

}  // namespace
}  // namespace zenmora::shell
