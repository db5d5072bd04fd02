#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zenmora::shell::xdg {

// Where the status item shows its title: as the label beside the icon, which only some status areas
// draw, or drawn into the icon's own picture, which every status area shows.
enum class TitleForm { label, inIcon };

// The command-line option that forces one form: "--status-title=label" or "--status-title=icon".
inline constexpr std::string_view titleFormOption = "--status-title";

// The form for the desktop named by XDG_CURRENT_DESKTOP (a colon-separated list, the desktop itself
// first): the label on desktops whose status area is known to draw it (GNOME Shell with the
// AppIndicator extension, Unity, Pantheon), the picture everywhere else.
TitleForm titleFormFor(const char* currentDesktop);

// The form the arguments force, if any. A malformed value of the option is an error, told in
// `error`.
std::optional<TitleForm> forcedTitleForm(std::span<const std::string> arguments, std::string& error);

}  // namespace zenmora::shell::xdg
