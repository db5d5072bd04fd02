#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>

namespace zenmora::shell {

// A command's answer: a result value, or an error that is always one text.
struct Answer {
    bool ok = true;
    nlohmann::json value;
    std::string error;

    static Answer result(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
    static Answer failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// Takes a command's answer when it is ready; it may be called later and from any thread.
using Reply = std::function<void(Answer)>;

}  // namespace zenmora::shell
