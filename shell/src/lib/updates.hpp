#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>

#include "shell/src/lib/answer.hpp"

namespace zenmora::shell {

// The update service and the restart as pages reach them. Each operation runs as a task of its
// own and answers through `reply` once, when it is done; progress goes to the page's channel.
class UpdateOperations {
public:
    using Channel = std::function<void(const nlohmann::json& message)>;

    virtual ~UpdateOperations() = default;
    virtual void check(Reply reply) = 0;
    virtual void download(std::uint64_t rid, Channel onEvent, Reply reply) = 0;
    virtual void install(std::uint64_t updateRid, std::uint64_t bytesRid, Reply reply) = 0;
    virtual void downloadAndInstall(std::uint64_t rid, Channel onEvent, Reply reply) = 0;
    // Ends the process and starts the installed program again; the answer may never arrive.
    virtual void restart(Reply reply) = 0;
};

}  // namespace zenmora::shell
