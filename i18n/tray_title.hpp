// The short text beside the lotus icon in the status area.
#pragma once

#include <string>

#include "i18n/translator.hpp"
#include "model/records.hpp"

namespace zenmora::i18n {

// The lunar day in plain digits, then " · " and the first festival's short name; else " · " and
// the tsok word on a tsok day; else " ·" on any other practice day; else the number alone.
// Throws std::out_of_range for a lunar day outside 1..30.
std::string trayTitle(const model::DayRecord& day, const Translator& t);

}  // namespace zenmora::i18n
