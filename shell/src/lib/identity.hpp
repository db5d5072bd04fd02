/*
 * Fixes the application's identity strings and the set of windows it has, as compile-time
 * constants. A window is known by its WindowLabel, which converts to and from a text name and
 * selects the row of window properties.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zenmora::shell {

inline constexpr std::string_view productName = "Zenmora";
inline constexpr std::string_view productVersion = "0.1.4";
inline constexpr std::string_view productDescription = "The Tibetan calendar, in the menu bar";
inline constexpr std::string_view applicationId = "app.zenmora.Zenmora";
inline constexpr std::string_view autostartArgument = "--autostart";

// Every page response carries this policy. 'wasm-unsafe-eval' lets the page compile its WebAssembly
// core, which WebKit otherwise refuses; it allows no evaluation of script text.
inline constexpr std::string_view contentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:";

// labelName and windowDefinition take whatever is not main to be the panel, so a further label
// needs changes in both, in parseLabel and in the two arrays.
enum class WindowLabel { main, panel };

inline constexpr std::array<WindowLabel, 2> allWindows{WindowLabel::main, WindowLabel::panel};

constexpr std::string_view labelName(WindowLabel label) {
    return label == WindowLabel::main ? "main" : "panel";
}

// The match is exact: "main" gives a label, "Main" or an empty name gives nullopt.
constexpr std::optional<WindowLabel> parseLabel(std::string_view name) {
    if (name == "main") return WindowLabel::main;
    if (name == "panel") return WindowLabel::panel;
    return std::nullopt;
}

// The rows below fill these fields by position. Swapping two neighbouring bools would still
// compile, so keep both orders in step.
struct WindowDefinition {
    WindowLabel label;
    std::string_view title;
    int width;
    int height;
    int minWidth;  // 0: no minimum
    int minHeight;
    bool centred;
    bool resizable;
    bool decorated;
    bool transparent;
    bool alwaysOnTop;
    bool skipTaskbar;
};

// Row order matters: windowDefinition reads index 0 for main and 1 for panel without checking the
// row's label.
inline constexpr std::array<WindowDefinition, 2> windowDefinitions{{
    {WindowLabel::main, productName, 940, 780, 380, 480, true, true, true, false, false, false},
    {WindowLabel::panel, productName, 380, 620, 0, 0, false, false, false, true, true, true},
}};

constexpr const WindowDefinition& windowDefinition(WindowLabel label) {
    return windowDefinitions[label == WindowLabel::main ? 0 : 1];
}

}  // namespace zenmora::shell
