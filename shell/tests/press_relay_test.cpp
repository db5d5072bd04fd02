/*
 * Checks the relay that holds a press until someone is there to handle it. Before take is called,
 * press keeps only the latest event; take hands that one over and registers the handler, and from
 * then on press calls the handler directly.
 */
#include "shell/src/lib/press_relay.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zenmora::shell {
namespace {

StatusEvent pressOf(MouseButton button) {
    return StatusEvent{StatusEventKind::press, button, ButtonState::down, IconRect{10, 0, 44, 44}};
}

TEST(PressRelay, PressesBeforeThePanelExistsOpenItOnceItDoes) {
    struct Case {
        const char* name;
        std::vector<MouseButton> early;
        std::vector<MouseButton> handed;
    };
    const std::vector<Case> cases{
        {"no press", {}, {}},
        {"one press", {MouseButton::left}, {MouseButton::left}},
        {"the last of several", {MouseButton::left, MouseButton::right}, {MouseButton::right}},
    };
    for (const Case& c : cases) {
        PressRelay relay;
        for (const MouseButton button : c.early) relay.press(pressOf(button));
        std::vector<MouseButton> handed;
        // The handler stays registered after take returns, so handed keeps growing with later
        // presses.
        relay.take([&](const StatusEvent& event) { handed.push_back(event.button); });
        EXPECT_EQ(handed, c.handed) << c.name;
        // Later presses go straight through, and the waiting press is not handed twice.
        relay.press(pressOf(MouseButton::middle));
        // Exactly one more than before: a waiting press kept after take would make it two.
        EXPECT_EQ(handed.size(), c.handed.size() + 1) << c.name;
        EXPECT_EQ(handed.back(), MouseButton::middle) << c.name;
    }
}

}  // namespace
}  // namespace zenmora::shell
