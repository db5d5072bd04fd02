// The one error of the astronomy module: a search that exhausts its bound, a solver that does not
// settle, or a time that cannot be a moment. Its message is the text the caller shows or logs.
#pragma once

#include <stdexcept>
#include <string>

namespace zenmora::astronomy {

class AstronomyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number as error messages write it: shortest round-trip form ("0.0001", "1.5e-07", "nan").
std::string numberText(double value);

}  // namespace zenmora::astronomy
