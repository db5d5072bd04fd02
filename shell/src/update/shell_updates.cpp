/*
 * Connects the page's commands to the update service. Each operation except restart wraps a
 * service call in a function that returns an Answer, and run() starts it as a detached task that
 * passes the Answer to the reply. The tasks hold `this`, so this object and the service must
 * outlive them.
 */
#include "shell/src/update/shell_updates.hpp"

#include <memory>

namespace zenmora::shell::update {

// The task answers when `work` is done; if it could not be started, the error is given from the
// calling thread.
void ShellUpdates::run(Reply reply, std::function<Answer()> work) {
    // The reply is shared so that it survives a thread that could not be started.
    auto shared = std::make_shared<Reply>(std::move(reply));
    const Outcome spawned = platform_.spawnDetached([shared, work = std::move(work)] { (*shared)(work()); });
    if (!spawned.ok()) (*shared)(Answer::failure("the update task could not start: " + spawned.error()));
}

void ShellUpdates::check(Reply reply) {
    run(std::move(reply), [this] {
        auto checked = service_.check();
        if (!checked.ok()) return Answer::failure(checked.error());
        // An empty result means there is no newer version.
        if (!checked.value()) return Answer::result();
        return Answer::result(checked.value()->toJson());
    });
}

void ShellUpdates::download(std::uint64_t rid, Channel onEvent, Reply reply) {
    // The task owns the channel, since the command has returned by the time events are sent. Its
    // answer is the number install() expects as `bytesRid`.
    run(std::move(reply), [this, rid, onEvent = std::move(onEvent)] {
        auto downloaded = service_.download(rid, onEvent);
        if (!downloaded.ok()) return Answer::failure(downloaded.error());
        return Answer::result(downloaded.value());
    });
}

void ShellUpdates::install(std::uint64_t updateRid, std::uint64_t bytesRid, Reply reply) {
    run(std::move(reply), [this, updateRid, bytesRid] {
        const Outcome installed = service_.install(updateRid, bytesRid);
        return installed.ok() ? Answer::result() : Answer::failure(installed.error());
    });
}

void ShellUpdates::downloadAndInstall(std::uint64_t rid, Channel onEvent, Reply reply) {
    run(std::move(reply), [this, rid, onEvent = std::move(onEvent)] {
        const Outcome installed = service_.downloadAndInstall(rid, onEvent);
        return installed.ok() ? Answer::result() : Answer::failure(installed.error());
    });
}

// The order matters: a failed start leaves this process running to report it, and the reply has to
// go out before the exit. It runs directly on the calling thread.
void ShellUpdates::restart(Reply reply) {
    // A normal start: the user asked for it from a window, so the new process shows its window.
    const Outcome started = starter_({program_.string()});
    if (!started.ok()) return reply(Answer::failure(started.error()));
    reply(Answer::result());
    platform_.exitProcess(0);
}

}  // namespace zenmora::shell::update
