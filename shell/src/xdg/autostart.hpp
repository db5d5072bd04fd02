#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/src/lib/platform.hpp"

namespace zenmora::shell::xdg {

// The Exec value of a desktop entry that starts `program` with "--autostart": the program quoted and
// escaped by the entry format's rules, so any path survives. Empty when the path is not UTF-8 or holds
// a character the format cannot carry (a control character).
std::string autostartExec(std::string_view program);

// The whole autostart entry for `program`.
std::string autostartEntry(std::string_view program);

// Whether an entry's text describes an enabled entry for Zenmora: its "Desktop Entry" group names
// "Zenmora" (white space at both ends aside) and neither hides nor disables it.
bool isEnabledZenmoraEntry(std::string_view text);

// The autostart directory: $XDG_CONFIG_HOME/autostart, or $HOME/.config/autostart when
// XDG_CONFIG_HOME is unset or not absolute. Empty when neither is usable.
std::filesystem::path autostartDirectory(const char* configHome, const char* home);

// Start at login through an XDG autostart entry, "zenmora.desktop" in the autostart directory.
class AutostartEntry final : public AutostartService {
public:
    AutostartEntry(std::filesystem::path directory, std::string program)
        : directory_{std::move(directory)}, program_{std::move(program)} {}

    Outcome enable() override;
    Outcome disable() override;
    std::optional<bool> query(std::string* error = nullptr) override;
    std::string prepareLocation() override;

    std::filesystem::path entryPath() const { return directory_ / "zenmora.desktop"; }

private:
    std::filesystem::path directory_;
    std::string program_;
};

}  // namespace zenmora::shell::xdg
