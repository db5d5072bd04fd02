/*
 * In-memory implementations of the shell's clock, platform and autostart interfaces, which let
 * tests drive the shell without real windows, threads or waiting. A test sets public fields to
 * choose what the environment answers or refuses, runs shell code, then reads what was requested
 * from the same fields. FakePlatform stamps its window calls with the time of the FakeClock it was
 * built on, so that clock has to outlive it. Nothing here moves time except a sleep or a test that
 * writes to the clock.
 */
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/src/lib/platform.hpp"

namespace zenmora::shell::testing {

using namespace std::chrono_literals;

class FakeClock final : public Clock {
public:
    Moment current{1000s};  // an arbitrary origin well away from zero
    std::vector<std::chrono::nanoseconds> sleeps;

    Moment now() override { return current; }
    // Returns at once and moves the clock instead: a sleep of 500ms at 1000s makes now() answer
    // 1000.5s. Code that polls until a deadline therefore ends without real delay.
    void sleepFor(std::chrono::nanoseconds duration) override {
        sleeps.push_back(duration);
        current += duration;
    }
};

// Records every request as one line, "<operation> <window>", and fails the operations named in
// `failing` with the message "<operation> failed".
class FakePlatform final : public Platform {
public:
    explicit FakePlatform(FakeClock& clock) : clock_{clock} {}

    // Filled by act() alone, so it holds window operations only; the other requests leave their
    // traces in their own fields below. A move also carries its target, as in "move <window> 10
    // 20".
    std::vector<std::string> calls;
    // Parallel to `calls`: entry i is the clock's time when call i was made, so clear both or
    // neither.
    std::vector<std::chrono::nanoseconds> callTimes;
    // Besides the window operations, "visible", "spawn" and "open" are looked up here. "visible"
    // gives an empty answer, not a failure message.
    std::set<std::string> failing;
    // Read by hasWindow() alone: taking a label out does not make show, move or the others fail.
    std::set<WindowLabel> windows{WindowLabel::main, WindowLabel::panel};
    std::map<WindowLabel, bool> visible{{WindowLabel::main, false}, {WindowLabel::panel, false}};
    // Answered for whichever window is asked about; nullopt plays a size that cannot be read.
    std::optional<Size> panelSize = Size{760, 1240};
    // One 3840 x 2160 monitor with a 64-pixel bar along its top.
    std::vector<Monitor> screens{{{0, 0, 3840, 2160}, {0, 64, 3840, 2096}}};
    // Work handed to spawnDetached(), kept in order and not run: a test calls the entries itself,
    // which fixes when the background work happens.
    std::vector<std::function<void()>> threads;
    std::optional<int> exitStatus;
    std::vector<std::string> opened;
    std::string downloads;
    bool statusItem = true;
    std::optional<std::string> title;
    std::optional<std::string> tooltip;
    std::vector<std::pair<WindowLabel, std::string>> deliveries;
    bool notificationServer = true;
    std::vector<std::pair<std::string, std::string>> notifications;

    // Matches the label at the end of the line or, for a move, followed by a space and the
    // coordinates. The spaces keep it from matching inside a longer word.
    std::vector<std::string> windowCalls(WindowLabel label) const {
        std::vector<std::string> found;
        const std::string suffix = std::string{" "} + std::string{labelName(label)};
        for (const std::string& call : calls)
            if (call.ends_with(suffix) || call.find(suffix + " ") != std::string::npos) found.push_back(call);
        return found;
    }
    // Compares whole lines, so a move is counted only when its coordinates are given too.
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& made : calls) n += made == call;
        return n;
    }

    bool hasWindow(WindowLabel label) override { return windows.contains(label); }
    Outcome showWindow(WindowLabel label) override {
        return act("show", label, [&] { visible[label] = true; });
    }
    Outcome hideWindow(WindowLabel label) override {
        return act("hide", label, [&] { visible[label] = false; });
    }
    Outcome unminimizeWindow(WindowLabel label) override { return act("unminimize", label, [] {}); }
    Outcome focusWindow(WindowLabel label) override { return act("focus", label, [] {}); }
    Outcome moveWindow(WindowLabel label, int x, int y) override {
        return act("move", label, [] {}, " " + std::to_string(x) + " " + std::to_string(y));
    }
    std::optional<bool> isWindowVisible(WindowLabel label) override {
        if (failing.contains("visible")) return std::nullopt;
        return visible[label];
    }
    std::optional<Size> windowOuterSize(WindowLabel) override { return panelSize; }
    std::vector<Monitor> monitors() override { return screens; }

    // A refused spawn drops the work: it is not queued in `threads`.
    Outcome spawnDetached(std::function<void()> work) override {
        if (failing.contains("spawn")) return Outcome::failure("spawn failed");
        threads.push_back(std::move(work));
        return Outcome::success();
    }
    // Unlike a real exit this returns, so the caller's code runs on; a second call overwrites the
    // first status.
    void exitProcess(int status) override { exitStatus = status; }
    Outcome openExternal(const std::string& target) override {
        if (failing.contains("open")) return Outcome::failure("open failed");
        opened.push_back(target);
        return Outcome::success();
    }
    std::string downloadDirectory() override { return downloads; }
    Outcome setStatusTitle(const std::string& text, const std::string& line) override {
        if (!statusItem) return Outcome::failure("the menu bar item is missing");
        title = text;
        tooltip = line;
        return Outcome::success();
    }
    void deliverEvent(WindowLabel label, const std::string& deliveryJson) override {
        deliveries.emplace_back(label, deliveryJson);
    }
    bool notificationsAvailable() override { return notificationServer; }
    void postNotification(const std::string& summary, const std::string& body) override {
        notifications.emplace_back(summary, body);
    }

private:
    // Records the call and its time before looking at `failing`, so refused attempts show up in
    // `calls` as well. The effect runs only on success: a failed show leaves `visible` as it was.
    template <typename Effect>
    Outcome act(const std::string& operation, WindowLabel label, Effect effect, const std::string& detail = {}) {
        calls.push_back(operation + " " + std::string{labelName(label)} + detail);
        callTimes.push_back(clock_.current);
        if (failing.contains(operation)) return Outcome::failure(operation + " failed");
        effect();
        return Outcome::success();
    }

    FakeClock& clock_;
};

class FakeAutostart final : public AutostartService {
public:
    bool on = false;
    bool failing = false;
    // Counts attempts, including those that fail.
    int enables = 0;

    Outcome enable() override {
        ++enables;
        if (failing) return Outcome::failure("not allowed to control the login items");
        on = true;
        return Outcome::success();
    }
    Outcome disable() override {
        if (failing) return Outcome::failure("not allowed to control the login items");
        on = false;
        return Outcome::success();
    }
    // On failure the result is empty and the reason goes to `error`, which may be null; on success
    // `error` is left untouched.
    std::optional<bool> query(std::string* error) override {
        if (failing) {
            if (error) *error = "not allowed to control the login items";
            return std::nullopt;
        }
        return on;
    }
    std::string prepareLocation() override { return "/home/user/.config/autostart"; }
};

}  // namespace zenmora::shell::testing
