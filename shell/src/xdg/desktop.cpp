/*
 * Chooses how the status item shows its title, from the desktop's name or from the command line.
 * The two functions are independent: one always gives an answer, the other gives one only when an
 * argument asks for it.
 */
#include "shell/src/xdg/desktop.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace zenmora::shell::xdg {
namespace {

// The cast to unsigned char is required, as std::tolower is undefined for negative values other
// than EOF.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Desktops whose status area draws an item's label. "ubuntu" is Ubuntu's GNOME session, which ships
// the AppIndicator extension; Budgie and others name GNOME after themselves and draw no label.
constexpr std::array labelDesktops{std::string_view{"GNOME"}, std::string_view{"GNOME-Classic"},
                                   std::string_view{"ubuntu"}, std::string_view{"Unity"},
                                   std::string_view{"Pantheon"}};

}  // namespace

TitleForm titleFormFor(const char* currentDesktop) {
    if (currentDesktop == nullptr) return TitleForm::inIcon;
    const std::string_view names{currentDesktop};
    // Only the first name counts: "ubuntu:GNOME" gives the label, while "Budgie:GNOME" gives the
    // picture although GNOME is in its list. Without a colon the whole text is the name.
    const std::string_view first = names.substr(0, names.find(':'));
    const bool drawsLabel = std::any_of(labelDesktops.begin(), labelDesktops.end(),
                                        [&](std::string_view desktop) { return sameLetters(first, desktop); });
    return drawsLabel ? TitleForm::label : TitleForm::inIcon;
}

// An empty result means either that the option is absent or that it is malformed. `error` is
// written in the second case alone, so it should be empty on entry for a caller to tell them
// apart.
std::optional<TitleForm> forcedTitleForm(std::span<const std::string> arguments, std::string& error) {
    std::optional<TitleForm> forced;
    const std::string prefix = std::string{titleFormOption} + "=";
    for (const std::string& argument : arguments) {
        // The value must be joined with '='; a value in the next argument is not looked at.
        if (argument == titleFormOption) {
            error = std::string{titleFormOption} + " needs a value: label or icon";
            return std::nullopt;
        }
        if (!argument.starts_with(prefix)) continue;
        const std::string_view value = std::string_view{argument}.substr(prefix.size());
        if (value == "label") {
            // The loop goes on, so the last valid option wins and a malformed one after it is
            // still an error.
            forced = TitleForm::label;
        } else if (value == "icon") {
            forced = TitleForm::inIcon;
        } else {
            error = std::string{titleFormOption} + " takes label or icon";
            return std::nullopt;
        }
    }
    return forced;
}

}  // namespace zenmora::shell::xdg
