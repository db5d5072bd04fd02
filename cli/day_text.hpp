// Day records as readable text in one of the six languages: every word from the catalogs.
#pragma once

#include <string>

#include "i18n/translator.hpp"
#include "model/records.hpp"

namespace zenmora::cli {

// Several lines: the date and weekday, the Tibetan date, skipped and repeated days, the moon,
// the observances, the haircut reading and an eclipse.
std::string dayBlock(const model::DayRecord& record, const i18n::Translator& t);

// One line for the lists: date, weekday, Tibetan day and month, the day's observances.
std::string dayLine(const model::DayRecord& record, const i18n::Translator& t);

// The language the environment prefers: $LANGUAGE, $LC_ALL, $LC_MESSAGES, $LANG in that order.
std::string environmentLanguage();

}  // namespace zenmora::cli
