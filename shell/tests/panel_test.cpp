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

void PrintTo(const PanelPosition& position, std::ostream* out) {
    *out << "(" << position.x << ", " << position.y << ")";
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(PanelPlacement, CentresUnderTheIconWithinTheLeftMargin) {
    struct Case {
        const char* what;
        IconRect icon;
        std::optional<double> width;
        PanelPosition expected;
    };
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
}

TEST(PanelPlacement, SaturatingConversion) {
    EXPECT_EQ(toInt32Saturating(2147483647.9), 2147483647);
    EXPECT_EQ(toInt32Saturating(2147483648.0), 2147483647);
    EXPECT_EQ(toInt32Saturating(-2147483648.9), -2147483648);
    EXPECT_EQ(toInt32Saturating(-inf), -2147483648);
    EXPECT_EQ(toInt32Saturating(-0.9), 0);
    EXPECT_EQ(toInt32Saturating(nan), 0);
}

class PanelPresses : public ::testing::Test {
protected:
    FakeClock clock;
    FakePlatform platform{clock};
    FakeAutostart autostart;
    EventRelay relay;
    Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
    CommandHandler handler{shell, relay};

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
        clock.current += 1s;
        shell.panel().togglePanel(press(button));
        EXPECT_EQ(panelCalls(), (std::vector<std::string>{"move panel 2042 8", "show panel", "focus panel"}));
        EXPECT_TRUE(panelShown());
        shell.panel().togglePanel(press(button));
        EXPECT_FALSE(panelShown());
    }
}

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
    handler.handle(WindowLabel::panel, "hide_panel", nullptr);
    clock.current += 299ms;
    shell.panel().togglePanel(press());
    EXPECT_FALSE(panelShown());
    clock.current += 1ms;  // 300 ms after the hide
    shell.panel().togglePanel(press());
    EXPECT_TRUE(panelShown());
}

TEST_F(PanelPresses, ClockBeforeTheStoredMomentCountsAsNoTimePassed) {
    shell.panel().hidePanel();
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
    ASSERT_TRUE(panelShown());
    clock.current += 2s;
    shell.onPanelFocusLost();
    clock.current += 40ms;
    shell.panel().togglePanel(press());
    EXPECT_FALSE(panelShown());
    // The next press opens it again.
    clock.current += 1s;
    shell.panel().togglePanel(press());
    EXPECT_TRUE(panelShown());
}

TEST_F(PanelPresses, EachFailingStepIsIgnoredOnItsOwn) {
    for (const char* failing : {"move", "show", "focus"}) {
        SCOPED_TRACE(failing);
        platform.calls.clear();
        platform.failing = {failing};
        platform.visible[WindowLabel::panel] = false;
        shell.panel().togglePanel(press());
        EXPECT_EQ(panelCalls(), (std::vector<std::string>{"move panel 2042 8", "show panel", "focus panel"}));
    }
}

TEST_F(PanelPresses, FailedVisibilityQueryCountsAsHidden) {
    platform.failing = {"visible"};
    platform.visible[WindowLabel::panel] = true;
    shell.panel().togglePanel(press());
    EXPECT_EQ(panelCalls(), (std::vector<std::string>{"move panel 2042 8", "show panel", "focus panel"}));
}

TEST_F(PanelPresses, UnreadableSizeUsesTheFallbackHalfWidth) {
    platform.panelSize.reset();
    shell.panel().togglePanel(press());
    EXPECT_EQ(panelCalls().front(), "move panel 2242 8");
}

TEST_F(PanelPresses, NoPanelWindowMeansNothingHappens) {
    platform.windows = {WindowLabel::main};
    shell.panel().togglePanel(press());
    shell.panel().hidePanel();
    EXPECT_TRUE(platform.calls.empty());
}

}  // namespace
}  // namespace zenmora::shell
