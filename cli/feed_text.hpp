// The title line of a day as the status bars read it.
#pragma once

#include <string>
#include <string_view>

#include "i18n/translator.hpp"

namespace zenmora::cli {

// The day's title ("15 · Chotrul") for the format "text", or for "waybar" its JSON object with
// the tooltip and the next practice day after it.
std::string titleLine(const std::string& day, std::string_view format, const i18n::Translator& t);

}  // namespace zenmora::cli
