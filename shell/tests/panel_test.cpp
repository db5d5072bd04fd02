/*
 * Checks where the panel is placed beside the pressed status icon and when a press opens or closes
 * it. The placement tests call placePanel and toInt32Saturating directly with tables of numbers.
 * The press tests go through a Shell on a fake platform, which records window calls as text and
 * holds the visibility flags, and a fake clock that the tests move by hand. A hide stores its
 * moment, and a press within 300 ms of it does not reopen the panel, so the order of clock steps
 * and presses matters.
 */
#include "shell/src/lib/panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/src/lib/commands.hpp"
#include "shell/tests/fakes.hpp"

namespace zenmora::shell {
namespace {

using namespace testing;

}  // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into unnamed
// namespaces. That is why the unnamed namespace is closed before this function and opened again
// after it; moved inside, it would no longer be used to print positions in failure messages.
void PrintTo(const PanelPosition& position, std::ostream* out) {
    *out << "(" << position.x << ", " << position.y << ")";
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// With no monitors given, x is the icon's centre minus half the panel's width, but at least 8, and
// y is the icon's top plus 8. In the first row that is 2400 + 22 - 380 = 2042 and 0 + 8 = 8.
TEST(PanelPlacement, WithoutMonitorsCentresUnderTheIconWithinTheLeftMargin) {
    struct Case {
        const char* what;
        IconRect icon;
        std::optional<double> width;
        PanelPosition expected;
    };
    // At x = 100 the centred position is 122 - 380 = -258, so the margin of 8 takes over; at 366
    // it is exactly 8. Fractions are cut at the end: 1000.9 + 22.5 - 190 = 833.4 gives 833. A
    // not-a-number x gives 0 and not 8, so the margin must not replace it.
    const Case cases[] = {
        {"the worked example", {2400, 0, 44, 44}, 760, {2042, 8}},
        {"top edge below the icon's top", {2400, 30, 44, 44}, 760, {2042, 38}},
        {"left margin", {100, 0, 44, 44}, 760, {8, 8}},
        {"exactly at the margin", {366, 0, 44, 44}, 760, {8, 8}},
        {"far right: no limit", {100000, 0, 44, 44}, 760, {99642, 8}},
        {"unreadable size: half width 180", {2400, 0, 44, 44}, std::nullopt, {2242, 8}},
        {"fractions truncate", {1000.9, 3.7, 45, 22}, 380, {833, 11}},
        {"negative y truncates toward zero", {1000, -20.5, 44, 44}, 380, {832, -12}},
        {"huge x saturates", {1e12, 0, 44, 44}, 760, {2147483647, 8}},
        {"huge negative y saturates", {1000, -1e12, 44, 44}, 760, {642, -2147483648}},
        {"infinite x saturates", {inf, 0, 44, 44}, 760, {2147483647, 8}},
        {"not-a-number x becomes 0", {nan, 0, 44, 44}, 760, {0, 8}},
        {"not-a-number width: x becomes 0", {2400, 0, 44, 44}, nan, {0, 8}},
        {"not-a-number y", {2400, nan, 44, 44}, 760, {2042, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placePanel(c.icon, c.width), c.expected);
    }
    // The form that takes a Size and monitors must agree with the one above when the list is
    // empty.
    EXPECT_EQ(placePanel(IconRect{2400, 0, 44, 44}, Size{760, 1240}, {}), (PanelPosition{2042, 8}));
}

// A host gives only the pressed point; the icon is the 44-pixel square around it.
IconRect pressAt(double x, double y) {
    return {x - 22, y - 22, 44, 44};
}

// Along the bar the panel is centred on the icon and kept 8 pixels from the ends of the work area.
// Across the bar it touches the edge of the work area, or the edge of the icon where the bar
// reserves no room.
TEST(PanelPlacement, StaysInTheWorkAreaOfThePressedMonitorAndOffItsBar) {
    const Rect screen{0, 0, 1600, 1000};
    // Half of this is 190 by 310, the amounts taken off the pressed point to centre the panel: 800
    // - 190 = 610 under a top bar, 500 - 310 = 190 beside a left bar.
    const Size panel{380, 620};
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        IconRect icon;
        PanelPosition expected;
    };
    // The right limit is 1600 - 380 - 8 = 1212 and the lower one 1000 - 620 - 8 = 372. A bottom
    // bar with reserved room gives y = 974 - 620 = 354. Without reserved room the icon decides: 13
    // + 22 = 35 below it, or 987 - 22 - 620 = 345 above it. On the small screen with a bottom bar,
    // 570 - 620 = -50 is raised to 0.
    const Case cases[] = {
        // Bars that reserve room: the panel is flush with the work area, away from the bar.
        {"top bar, icon near the right end", {{screen, {0, 26, 1600, 974}}}, pressAt(1520, 13), {1212, 26}},
        {"top bar, icon at the left end", {{screen, {0, 26, 1600, 974}}}, pressAt(10, 13), {8, 26}},
        {"top bar, icon in the middle", {{screen, {0, 26, 1600, 974}}}, pressAt(800, 13), {610, 26}},
        {"bottom bar, icon near the right end", {{screen, {0, 0, 1600, 974}}}, pressAt(1520, 987), {1212, 354}},
        {"bottom bar, icon at the left end", {{screen, {0, 0, 1600, 974}}}, pressAt(5, 990), {8, 354}},
        {"left bar", {{screen, {40, 0, 1560, 1000}}}, pressAt(20, 500), {40, 190}},
        {"left bar, icon near the top", {{screen, {40, 0, 1560, 1000}}}, pressAt(20, 30), {40, 8}},
        {"left bar, icon near the bottom", {{screen, {40, 0, 1560, 1000}}}, pressAt(20, 990), {40, 372}},
        {"right bar", {{screen, {0, 0, 1560, 1000}}}, pressAt(1580, 500), {1180, 190}},
        {"right bar, icon near the bottom", {{screen, {0, 0, 1560, 1000}}}, pressAt(1580, 999), {1180, 372}},
        {"top and left bars, icon in the corner", {{screen, {40, 26, 1560, 974}}}, pressAt(20, 13), {48, 26}},
        // Bars that reserve no room: the nearest edge holds the bar, the panel keeps clear of the icon.
        {"no room, top", {{screen, screen}}, pressAt(1520, 13), {1212, 35}},
        {"no room, upper half", {{screen, screen}}, pressAt(700, 300), {510, 322}},
        {"no room, bottom", {{screen, screen}}, pressAt(1520, 987), {1212, 345}},
        {"no room, lower half", {{screen, screen}}, pressAt(700, 700), {510, 58}},
        {"no room, left", {{screen, screen}}, pressAt(13, 500), {35, 190}},
        {"no room, right", {{screen, screen}}, pressAt(1587, 500), {1185, 190}},
        {"no work area reported", {{screen, {}}}, pressAt(1520, 13), {1212, 35}},
        // The panel does not fit: it starts at the work area's edge next to the bar.
        {"small screen, top bar", {{{0, 0, 800, 600}, {0, 30, 800, 570}}}, pressAt(400, 15), {210, 30}},
        {"small screen, bottom bar", {{{0, 0, 800, 600}, {0, 0, 800, 570}}}, pressAt(400, 585), {210, 0}},
        {"narrow screen", {{{0, 0, 300, 600}, {0, 30, 300, 570}}}, pressAt(150, 15), {8, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placePanel(c.icon, panel, c.monitors), c.expected);
    }
}

// The pressed point picks the monitor, and the limits then come from that monitor's own origin and
// size, not from the primary or the whole desktop.
TEST(PanelPlacement, OnASecondMonitorStaysOnIt) {
    const Size panel{380, 620};
    // The primary on the left with a bottom bar; a second one on its right with a top bar; a third on
    // the left of the primary, in negative coordinates, with a left bar.
    const Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1048}};
    const Monitor right{{1920, 0, 1280, 1024}, {1920, 30, 1280, 994}};
    // The same screen as the one above, but its work area covers it whole, so the panel must keep
    // clear of the icon: 15 + 22 = 37 instead of 30.
    const Monitor rightNoRoom{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}};
    const Monitor left{{-1280, 56, 1280, 1024}, {-1250, 56, 1250, 1024}};
    // The work area ends at -1280 + 1250 = -30, so the panel starts at -30 - 380 = -410 and does
    // not cross the seam at 0 into the primary.
    const Monitor leftRightBar{{-1280, 56, 1280, 1024}, {-1280, 56, 1250, 1024}};
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        IconRect icon;
        PanelPosition expected;
    };
    // In the first row 3150 - 190 = 2960 is held to 3200 - 380 - 8 = 2812. In the last, the point
    // lies 26 below the right monitor and much further from the primary; 1050 - 22 - 620 = 408
    // would end below the screen, so y is held to 1024 - 620 = 404.
    const Case cases[] = {
        {"top bar of the right monitor", {primary, right}, pressAt(3150, 15), {2812, 30}},
        {"the right monitor's bar reserves no room", {primary, rightNoRoom}, pressAt(3150, 15), {2812, 37}},
        {"bottom bar of the primary, next to the right monitor", {primary, right}, pressAt(1900, 1064), {1532, 428}},
        {"bottom bar of the right monitor", {primary, {{1920, 0, 1280, 1024}, {1920, 0, 1280, 994}}},
         pressAt(2000, 1010), {1928, 374}},
        {"left bar of the monitor on the left", {left, primary}, pressAt(-1270, 500), {-1250, 190}},
        {"right bar of the monitor on the left, at the seam", {primary, leftRightBar}, pressAt(-10, 800),
         {-410, 452}},
        {"a point off every monitor goes to the nearest", {primary, rightNoRoom}, pressAt(2500, 1050), {2310, 404}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placePanel(c.icon, panel, c.monitors), c.expected);
    }
}

// The fractions in 2147483647.9 and -2147483648.9 are dropped, which brings both to the limits
// themselves; 2147483648.0 is the first value above the range. In C++ a plain cast of an
// out-of-range or not-a-number double to an integer is undefined, so such values have to be sorted
// out before the cast.
TEST(PanelPlacement, SaturatingConversion) {
    EXPECT_EQ(toInt32Saturating(2147483647.9), 2147483647);
    EXPECT_EQ(toInt32Saturating(2147483648.0), 2147483647);
    EXPECT_EQ(toInt32Saturating(-2147483648.9), -2147483648);
    EXPECT_EQ(toInt32Saturating(-inf), -2147483648);
    EXPECT_EQ(toInt32Saturating(-0.9), 0);
    EXPECT_EQ(toInt32Saturating(nan), 0);
}

// Members are built in the order they are declared: the platform needs the clock, the shell needs
// both, and the handler needs the shell.
class PanelPresses : public ::testing::Test {
protected:
    FakeClock clock;
    FakePlatform platform{clock};
    FakeAutostart autostart;
    EventRelay relay;
    Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
    CommandHandler handler{shell, relay};

    // The icon is the one from the first placement row, so the x of 2042 in the expected calls can
    // be worked out the same way.
    static StatusEvent press(MouseButton button = MouseButton::left) {
        return {StatusEventKind::press, button, ButtonState::down, {2400, 0, 44, 44}};
    }
    std::vector<std::string> panelCalls() const { return platform.windowCalls(WindowLabel::panel); }
    bool panelShown() { return platform.visible[WindowLabel::panel]; }
};

TEST_F(PanelPresses, EveryButtonOpensAndClosesThePanel) {
    for (const MouseButton button : {MouseButton::left, MouseButton::middle, MouseButton::right}) {
        SCOPED_TRACE(static_cast<int>(button));
        platform.calls.clear();
        // The round before ended with a hide at the current moment. Without this step the reopen
        // guard would swallow the next opening press.
        clock.current += 1s;
        shell.panel().togglePanel(press(button));
        EXPECT_EQ(panelCalls(), (std::vector<std::string>{"move panel 2042 64", "show panel", "focus panel"}));
        EXPECT_TRUE(panelShown());
        // No time passes between the two presses: the guard delays only opening, not closing.
        shell.panel().togglePanel(press(button));
        EXPECT_FALSE(panelShown());
    }
}

// The first row has the right kind but the wrong button state; the others have the right state but
// another kind. Both must match, or no window call is made.
TEST_F(PanelPresses, OnlyPressDownCounts) {
    const StatusEvent ignored[] = {
        {StatusEventKind::press, MouseButton::left, ButtonState::up, {}},
        {StatusEventKind::doublePress, MouseButton::left, ButtonState::down, {}},
        {StatusEventKind::enter, MouseButton::left, ButtonState::down, {}},
        {StatusEventKind::move, MouseButton::left, ButtonState::down, {}},
        {StatusEventKind::leave, MouseButton::left, ButtonState::down, {}},
    };
    for (const StatusEvent& event : ignored) shell.panel().togglePanel(event);
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(PanelPresses, ReopenGuardAfterHidePanel) {
    // Nothing has opened the panel in this test, so the hide command starts the guard even without
    // an open panel.
    handler.handle(WindowLabel::panel, "hide_panel", nullptr);
    clock.current += 299ms;
    shell.panel().togglePanel(press());
    EXPECT_FALSE(panelShown());
    clock.current += 1ms;  // 300 ms after the hide
    // The guard ends at exactly 300 ms, and the press refused at 299 ms has not started it anew.
    shell.panel().togglePanel(press());
    EXPECT_TRUE(panelShown());
}

TEST_F(PanelPresses, ClockBeforeTheStoredMomentCountsAsNoTimePassed) {
    shell.panel().hidePanel();
    // The elapsed time would be -10 s. It is taken as zero, which is below 300 ms, so the guard
    // still holds after the clock is set back.
    clock.current -= 10s;
    shell.panel().togglePanel(press());
    EXPECT_FALSE(panelShown());
}

TEST_F(PanelPresses, PressWhileOpenClosesInBothOrdersOfFocusLoss) {
    // The press is handled while the panel is still open: the visibility test hides it.
    shell.panel().togglePanel(press());
    clock.current += 2s;
    shell.panel().togglePanel(press());
    EXPECT_FALSE(panelShown());
    clock.current += 50ms;
    shell.onPanelFocusLost();  // arrives after the hide
    EXPECT_FALSE(panelShown());

    // The panel's loss of focus hides it first: the reopen guard stops the press.
    clock.current += 2s;
    shell.panel().togglePanel(press());
    // Fatal on purpose: if the panel had not opened, the later check that it is closed would pass
    // without showing anything.
    ASSERT_TRUE(panelShown());
    clock.current += 2s;
    shell.onPanelFocusLost();
    // 40 ms is inside the guard. Without it, this press would find the panel hidden and open it
    // again, so the icon could not close it.
    clock.current += 40ms;
    shell.panel().togglePanel(press());
    EXPECT_FALSE(panelShown());
    // The next press opens it again.
    clock.current += 1s;
    shell.panel().togglePanel(press());
    EXPECT_TRUE(panelShown());
}

// A step that fails is still recorded by the fake, and the steps after it still run, so the same
// three calls are expected in each round.
TEST_F(PanelPresses, EachFailingStepIsIgnoredOnItsOwn) {
    for (const char* failing : {"move", "show", "focus"}) {
        SCOPED_TRACE(failing);
        platform.calls.clear();
        platform.failing = {failing};
        // Setting the flag directly makes the next press an opening one without a hide, so the
        // guard is not started and the clock can stand still.
        platform.visible[WindowLabel::panel] = false;
        shell.panel().togglePanel(press());
        EXPECT_EQ(panelCalls(), (std::vector<std::string>{"move panel 2042 64", "show panel", "focus panel"}));
    }
}

// The flag says visible but the query fails, so the press takes the opening path and no hide is
// recorded.
TEST_F(PanelPresses, FailedVisibilityQueryCountsAsHidden) {
    platform.failing = {"visible"};
    platform.visible[WindowLabel::panel] = true;
    shell.panel().togglePanel(press());
    EXPECT_EQ(panelCalls(), (std::vector<std::string>{"move panel 2042 64", "show panel", "focus panel"}));
}

// Without a size, half the width is taken as 180: 2400 + 22 - 180 = 2242.
TEST_F(PanelPresses, UnreadableSizeUsesTheFallbackHalfWidth) {
    platform.panelSize.reset();
    shell.panel().togglePanel(press());
    EXPECT_EQ(panelCalls().front(), "move panel 2242 64");
}

TEST_F(PanelPresses, NoPanelWindowMeansNothingHappens) {
    platform.windows = {WindowLabel::main};
    shell.panel().togglePanel(press());
    shell.panel().hidePanel();
    EXPECT_TRUE(platform.calls.empty());
}

}  // namespace
}  // namespace zenmora::shell
