#pragma once

#include <string>
#include <utility>

namespace zenmora::shell {

// Success, or a failure carrying the platform's or the service's own message.
class [[nodiscard]] Outcome {
public:
    static Outcome success() { return Outcome{}; }
    static Outcome failure(std::string message) { return Outcome{std::move(message)}; }

    bool ok() const { return !failed_; }
    const std::string& error() const { return error_; }

private:
    Outcome() = default;
    explicit Outcome(std::string message) : failed_{true}, error_{std::move(message)} {}

    bool failed_ = false;
    std::string error_;
};

}  // namespace zenmora::shell
