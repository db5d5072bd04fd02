// The update service's commands as pages call them: grants, argument checks, answers that come
// later, the progress channel, and the restart.
#include <gtest/gtest.h>

#include "shell/src/lib/commands.hpp"
#include "shell/src/update/shell_updates.hpp"
#include "shell/tests/fakes.hpp"
#include "shell/tests/update/fixtures.hpp"

namespace zenmora::shell {
namespace {

using namespace shell::testing;
using nlohmann::json;

// Stands in for the update service: each operation records its name and numbers as text and keeps
// the reply instead of calling it. The test then decides when the answer comes. Calls and replies
// are added together, so equal positions belong to the same operation.
class FakeUpdates final : public UpdateOperations {
public:
    std::vector<std::string> calls;
    std::vector<Reply> replies;
    // Only the two downloading operations set this; it lets a test send progress events as the
    // service would.
    Channel lastChannel;

    void check(Reply reply) override { keep("check", std::move(reply)); }
    void download(std::uint64_t rid, Channel onEvent, Reply reply) override {
        lastChannel = std::move(onEvent);
        keep("download " + std::to_string(rid), std::move(reply));
    }
    void install(std::uint64_t updateRid, std::uint64_t bytesRid, Reply reply) override {
        keep("install " + std::to_string(updateRid) + " " + std::to_string(bytesRid), std::move(reply));
    }
    void downloadAndInstall(std::uint64_t rid, Channel onEvent, Reply reply) override {
        lastChannel = std::move(onEvent);
        keep("download_and_install " + std::to_string(rid), std::move(reply));
    }
    void restart(Reply reply) override { keep("restart", std::move(reply)); }

private:
    void keep(std::string call, Reply reply) {
        calls.push_back(std::move(call));
        replies.push_back(std::move(reply));
    }
};

class UpdateCommands : public ::testing::Test {
protected:
    FakeClock clock;
    FakePlatform platform{clock};
    FakeAutostart autostart;
    EventRelay relay;
    Shell shell{platform, autostart, clock, {"/opt/zenmora/bin/zenmora"}};
    FakeUpdates updates;
    // The third argument is the update service. Without it the handler still works, but refuses
    // the update commands.
    CommandHandler handler{shell, relay, &updates};
    std::vector<Answer> answers;

    // Uses the form of handle that takes a callback, and collects what it delivers. An answer may
    // arrive during the call, as for bad arguments, or only once a kept reply is used.
    void call(std::string_view command, json args = nullptr, WindowLabel sender = WindowLabel::main) {
        handler.handle(sender, command, args, [this](Answer answer) { answers.push_back(std::move(answer)); });
    }
};

TEST_F(UpdateCommands, EveryOperationIsGrantedToBothWindowsAndAnswersLater) {
    // The u suffix matters: nlohmann::json stores 7u as an unsigned number, as it does for
    // non-negative integers read from text, while a plain 7 would be stored as signed.
    const json channel{{"channel", 7u}};
    struct Case {
        const char* command;
        json args;
        const char* call;
    };
    const Case cases[] = {
        {"updater|check", nullptr, "check"},
        {"updater|download", {{"onEvent", channel}, {"rid", 3u}}, "download 3"},
        {"updater|install", {{"updateRid", 3u}, {"bytesRid", 4u}}, "install 3 4"},
        {"updater|download_and_install", {{"onEvent", channel}, {"rid", 3u}}, "download_and_install 3"},
        {"process|restart", nullptr, "restart"},
    };
    for (const WindowLabel window : allWindows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string{c.command} + " from " + std::string{labelName(window)});
            // All three lists are emptied, since the fixture is shared by the ten rounds and the
            // checks look at the front of each list.
            updates.calls.clear();
            updates.replies.clear();
            answers.clear();
            call(c.command, c.args, window);
            // Fatal on failure, because the reply used below exists only if the operation was
            // reached.
            ASSERT_EQ(updates.calls, std::vector<std::string>{c.call});
            EXPECT_TRUE(answers.empty());  // not yet
            // The 5 is arbitrary; it has to come back unchanged, which shows that the handler
            // passes the service's answer through.
            updates.replies.front()(Answer::result(5));
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers.front().value, 5);
        }
    }
}

// A missing argument and one of the wrong type give the same message, which names the argument,
// the command and the expected type. The answer comes at once, and the service is not called.
TEST_F(UpdateCommands, ArgumentsAreCheckedBeforeAnythingRuns) {
    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    // A channel must be an object with an unsigned number under "channel", so a bare 7 and a
    // negative id are both refused. The text "3" and the fraction 3.5 are not converted to
    // integers.
    const Case cases[] = {
        {"updater|download", {{"rid", 3u}}, R"(invalid argument "onEvent" for command "updater|download": expected a channel)"},
        {"updater|download", {{"onEvent", 7}, {"rid", 3u}}, R"(invalid argument "onEvent" for command "updater|download": expected a channel)"},
        {"updater|download", {{"onEvent", {{"channel", -1}}}, {"rid", 3u}}, R"(invalid argument "onEvent" for command "updater|download": expected a channel)"},
        {"updater|download_and_install", {{"onEvent", {{"channel", 1u}}}, {"rid", "3"}}, R"(invalid argument "rid" for command "updater|download_and_install": expected an unsigned integer)"},
        {"updater|install", {{"updateRid", 3u}}, R"(invalid argument "bytesRid" for command "updater|install": expected an unsigned integer)"},
        {"updater|install", {{"updateRid", 3.5}, {"bytesRid", 1u}}, R"(invalid argument "updateRid" for command "updater|install": expected an unsigned integer)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        answers.clear();
        call(c.command, c.args);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.front().error, c.error);
    }
    // Checked once after the loop: none of the rows may have reached the service.
    EXPECT_TRUE(updates.calls.empty());
}

TEST_F(UpdateCommands, TheChannelReachesOnlyTheSendersWindow) {
    call("updater|download_and_install", {{"onEvent", {{"channel", 12u}}}, {"rid", 1u}}, WindowLabel::panel);
    // The page passed only the number 12. The handler has turned it into a function that remembers
    // the sender's window and wraps each event with that number.
    updates.lastChannel({{"event", "Started"}, {"data", {{"contentLength", nullptr}}}});
    ASSERT_EQ(platform.deliveries.size(), 1u);
    EXPECT_EQ(platform.deliveries[0].first, WindowLabel::panel);
    // The payload was sent as text, so it is parsed before comparing; that way the order of keys
    // does not matter. The json comparison also treats the signed 12 here and the unsigned 12 from
    // the text as equal.
    EXPECT_EQ(json::parse(platform.deliveries[0].second),
              (json{{"channel", 12}, {"payload", {{"event", "Started"}, {"data", {{"contentLength", nullptr}}}}}}));
}

TEST_F(UpdateCommands, WithoutAnUpdateServiceEveryOperationFails) {
    // Built without the third argument, so there is no service to call.
    CommandHandler bare{shell, relay};
    std::vector<Answer> got;
    bare.handle(WindowLabel::main, "updater|check", nullptr, [&](Answer answer) { got.push_back(answer); });
    bare.handle(WindowLabel::main, "process|restart", nullptr, [&](Answer answer) { got.push_back(answer); });
    // Both callbacks must have run by now. A page without an update service gets an error and is
    // not left waiting.
    ASSERT_EQ(got.size(), 2u);
    for (const Answer& answer : got) EXPECT_EQ(answer.error, "this program has no update service");
    // The form that answers at once refuses what answers later.
    EXPECT_EQ(handler.handle(WindowLabel::main, "updater|check", nullptr).error,
              R"(command "updater|check" answers later)");
}

// Uses the real UpdateService and ShellUpdates; only the network, the threads and the starting of
// programs are replaced.
TEST(ShellUpdates, RunsEachOperationAsATaskAndRestartsTheInstalledProgram) {
    using namespace update;
    using namespace update::testing;
    FakeClock clock;
    FakePlatform platform{clock};
    // Fails every request, so check ends at fetching the manifest and the rest of the service is
    // not needed.
    class NoTransport final : public Transport {
    public:
        Expected<std::vector<std::uint8_t>> get(const Request&, const BodyListener*) override {
            return Expected<std::vector<std::uint8_t>>::failure("offline");
        }
    } transport;
    Settings settings;
    settings.endpoint = "https://updates.example.org/linux/update.json";
    // A newly made key gives the settings a well-formed value. Nothing is verified with it here,
    // since no manifest arrives.
    settings.publicKey = KeyPair::make().publicKeyText();
    settings.currentVersion = "0.1.4";
    UpdateService service{settings, transport, nullptr, "this program is not inside an installation directory"};
    std::vector<std::vector<std::string>> started;
    // The last argument starts a program. This one only records the command line and reports
    // success.
    ShellUpdates updates{service, platform, "/opt/zenmora/bin/zenmora",
                         [&](const std::vector<std::string>& arguments) {
                             started.push_back(arguments);
                             return Outcome::success();
                         }};

    std::vector<Answer> answers;
    updates.check([&](Answer answer) { answers.push_back(answer); });
    EXPECT_TRUE(answers.empty());
    // The check has been handed to the platform as a thread body and has not run yet; running it
    // by hand below produces the answer.
    ASSERT_EQ(platform.threads.size(), 1u);
    platform.threads.front()();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front().error, "the update manifest could not be fetched: offline");

    platform.failing = {"spawn"};
    // When no thread can be started, the reply is still used, at once and with an error, so the
    // caller is not left without an answer.
    updates.check([&](Answer answer) { answers.push_back(answer); });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers.back().error, "the update task could not start: spawn failed");

    // Spawning is still set to fail, yet restart succeeds, so it does not run as a task on a
    // thread. It starts the installed program with its path alone and then asks the platform to
    // exit with status 0.
    updates.restart([&](Answer answer) { answers.push_back(answer); });
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"/opt/zenmora/bin/zenmora"}}));
    EXPECT_TRUE(answers.back().ok);
    EXPECT_EQ(platform.exitStatus, 0);
}

}  // namespace
}  // namespace zenmora::shell
