#include "model/eclipse_calendar.hpp"

namespace zenmora::model {

std::optional<EclipseRecord> eclipseOn(std::string_view, std::string_view) { return std::nullopt; }

}  // namespace zenmora::model
