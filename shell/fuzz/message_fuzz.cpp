// Every page message reaches this reader: any text must give a command or one error, never a
// crash; what it gives is bounded and valid Unicode, and the answer is always well-formed JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "shell/src/lib/commands.hpp"
#include "shell/src/lib/message.hpp"
#include "shell/tests/fakes.hpp"

namespace {

using nlohmann::json;

int depthOf(const json& value) {
    int deepest = 0;
    if (value.is_structured())
        for (const json& item : value) deepest = std::max(deepest, depthOf(item));
    return value.is_structured() ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenmora::shell;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto read = readMessage(text);
    if (const auto* message = std::get_if<Message>(&read)) {
        // The message object holds args, so args sits one level below the bound.
        if (depthOf(message->args) > maxMessageDepth - 1) std::abort();
        // A strict dump throws on text that is not UTF-8.
        (void)message->args.dump();
        (void)json(message->command).dump();
    }

    testing::FakeClock clock;
    testing::FakePlatform platform{clock};
    testing::FakeAutostart autostart;
    EventRelay relay;
    Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
    CommandHandler handler{shell, relay};
    relay.listen(WindowLabel::main, "open-day");
    const json reply = json::parse(handler.handleMessage(WindowLabel::panel, text));
    if (!reply.at("ok").is_boolean()) std::abort();
    if (!reply["ok"].get<bool>() && !reply.at("error").is_string()) std::abort();
    for (const auto& [window, delivery] : platform.deliveries) (void)json::parse(delivery);
    return 0;
}
