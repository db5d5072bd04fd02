/*
 * Checks how the form of the status title is chosen, from the desktop's name and from the command
 * line. Both tests walk a table of cases, calling titleFormFor with a name or forcedTitleForm with
 * an argument list, and name the failing case through a scoped trace.
 */
#include "shell/src/xdg/desktop.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zenmora::shell::xdg {
namespace {

TEST(TitleForm, TheLabelOnlyWhereTheStatusAreaDrawsIt) {
    struct Case {
        const char* desktop;
        TitleForm expected;
    };
    // Names match whole and without regard to case: "gnome" gives the label, "GNOMEX" does not. A
    // GNOME entry in a list is not enough either, as "Budgie:GNOME" stays in the icon.
    const Case cases[] = {
        {"GNOME", TitleForm::label},
        {"gnome", TitleForm::label},
        {"ubuntu:GNOME", TitleForm::label},
        {"GNOME-Classic:GNOME", TitleForm::label},
        {"Unity", TitleForm::label},
        {"Pantheon", TitleForm::label},
        {"XFCE", TitleForm::inIcon},
        {"LXQt", TitleForm::inIcon},
        {"KDE", TitleForm::inIcon},
        {"Budgie:GNOME", TitleForm::inIcon},
        {"X-Cinnamon", TitleForm::inIcon},
        {"MATE", TitleForm::inIcon},
        {"sway", TitleForm::inIcon},
        {"i3", TitleForm::inIcon},
        {"GNOMEX", TitleForm::inIcon},
        {"", TitleForm::inIcon},
        {nullptr, TitleForm::inIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop == nullptr ? "(unset)" : c.desktop);
        EXPECT_EQ(titleFormFor(c.desktop), c.expected);
    }
}

TEST(TitleForm, TheOptionForcesEitherFormAndRefusesOtherValues) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<TitleForm> expected;
        bool refused;
    };
    // The last of two valid options wins. An empty, miscased or missing value is refused, while
    // the longer name "--status-titles" is ignored without an error.
    const Case cases[] = {
        {{"/usr/bin/zenmora"}, std::nullopt, false},
        {{"/usr/bin/zenmora", "--status-title=label"}, TitleForm::label, false},
        {{"/usr/bin/zenmora", "--autostart", "--status-title=icon"}, TitleForm::inIcon, false},
        {{"/usr/bin/zenmora", "--status-title=icon", "--status-title=label"}, TitleForm::label, false},
        {{"/usr/bin/zenmora", "--status-title="}, std::nullopt, true},
        {{"/usr/bin/zenmora", "--status-title=Label"}, std::nullopt, true},
        {{"/usr/bin/zenmora", "--status-title"}, std::nullopt, true},
        {{"/usr/bin/zenmora", "--status-titles=icon"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        // A fresh string for each case, so an earlier refusal cannot leak into the next check.
        std::string error;
        EXPECT_EQ(forcedTitleForm(c.arguments, error), c.expected);
        EXPECT_EQ(!error.empty(), c.refused) << error;
    }
}

}  // namespace
}  // namespace zenmora::shell::xdg
