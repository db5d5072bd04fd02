#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace zenmora::shell::linux_backend {

inline constexpr std::string_view pageScheme = "zenmora";
inline constexpr std::string_view pageOrigin = "zenmora://app/";
inline constexpr const char* pageUri = "zenmora://app/index.html";

// Serves the embedded page under zenmora://app/, every response with the content security policy.
void registerPageScheme(WebKitWebContext* context);

}  // namespace zenmora::shell::linux_backend
