// The keys of a list of observances as one text, "new-moon losar", for readable test tables.
#pragma once

#include <string>
#include <vector>

#include "model/records.hpp"

namespace zenmora::model::testing {

inline std::string keysOf(const std::vector<Observance>& observances) {
    std::string text;
    for (const auto& o : observances) text += (text.empty() ? "" : " ") + std::string(o.key);
    return text;
}

}  // namespace zenmora::model::testing
