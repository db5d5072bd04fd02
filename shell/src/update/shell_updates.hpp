#pragma once

#include <filesystem>
#include <functional>

#include "shell/src/lib/platform.hpp"
#include "shell/src/lib/updates.hpp"
#include "shell/src/update/service.hpp"

namespace zenmora::shell::update {

// The update service behind the page's commands: every operation a detached task of its own.
class ShellUpdates final : public UpdateOperations {
public:
    using Starter = std::function<Outcome(const std::vector<std::string>& arguments)>;

    // `program` is what the restart starts: the installed bin/zenmora.
    ShellUpdates(UpdateService& service, Platform& platform, std::filesystem::path program,
                 Starter starter = startProgram)
        : service_{service}, platform_{platform}, program_{std::move(program)}, starter_{std::move(starter)} {}

    void check(Reply reply) override;
    void download(std::uint64_t rid, Channel onEvent, Reply reply) override;
    void install(std::uint64_t updateRid, std::uint64_t bytesRid, Reply reply) override;
    void downloadAndInstall(std::uint64_t rid, Channel onEvent, Reply reply) override;
    void restart(Reply reply) override;

private:
    void run(Reply reply, std::function<Answer()> work);

    UpdateService& service_;
    Platform& platform_;
    std::filesystem::path program_;
    Starter starter_;
};

}  // namespace zenmora::shell::update
