#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zenmora::shell::update {

// A value, or the one error text that tells why there is none.
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : value_{std::move(value)} {}  // NOLINT(google-explicit-constructor)
    static Expected failure(std::string error) { return Expected{std::nullopt, std::move(error)}; }

    bool ok() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const std::string& error() const { return error_; }

private:
    Expected(std::nullopt_t, std::string error) : error_{std::move(error)} {}

    std::optional<T> value_;
    std::string error_;
};

}  // namespace zenmora::shell::update
