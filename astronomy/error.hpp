// The one error of the astronomy module: a search that exhausts its bound, a solver that does not
// settle, or a time that cannot be a moment. Its message is the text the caller shows or logs.
#pragma once

#include <stdexcept>

namespace zenmora::astronomy {

class AstronomyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zenmora::astronomy
