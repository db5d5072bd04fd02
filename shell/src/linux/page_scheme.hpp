#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace zenmora::shell::linux_backend {

inline constexpr std::string_view pageScheme = "zenmora";
inline constexpr std::string_view pageOrigin = "zenmora://app/";
inline constexpr const char* pageUri = "zenmora://app/index.html";
// Where the pages post their commands: the request's body is the message, the response's the reply.
inline constexpr std::string_view bridgeUri = "zenmora://app/bridge";

// Runs a page's message: the view that sent it, the message's text, and where its reply text goes
// (called once, on the main thread, at once or later).
using BridgeReceiver =
    std::function<void(WebKitWebView* sender, std::string message, std::function<void(std::string)> reply)>;

// Serves the embedded page under zenmora://app/, every response with the content security policy,
// and hands the messages posted to bridgeUri to `receiver`. `origin` is the origin of the address the
// windows load (a development server's in a debug build), the one origin whose pages may read the
// replies.
void registerPageScheme(WebKitWebContext* context, std::string origin, BridgeReceiver receiver);

}  // namespace zenmora::shell::linux_backend
