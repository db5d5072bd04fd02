/*
 * Checks how message text from a window is decoded, read and answered, from single UTF-8 steps up
 * to a command handler running on fakes. The table tests call the decoder and readMessage
 * directly, which yields either a Message or the text of an error. The fixture tests send whole
 * messages through handleMessage and look at both the JSON answer and what reached the fake
 * platform. Refusals are checked for their effects too: nothing is delivered, and the next good
 * message still works.
 */
#include "shell/src/lib/message.hpp"

#include <gtest/gtest.h>

#include "shell/src/lib/commands.hpp"
#include "shell/src/lib/text.hpp"
#include "shell/tests/fakes.hpp"

namespace zenmora::shell {
namespace {

using namespace testing;
using nlohmann::json;

// Gives brackets that always balance: depth 2 around "1" is [[1]], and depth 0 is the inner text
// alone.
std::string nested(std::size_t depth, std::string_view inner = "") {
    return std::string(depth, '[') + std::string{inner} + std::string(depth, ']');
}

// The payload goes in verbatim, so a text payload must bring its own quotes. It sits inside two
// objects, the message and its args, so nested(30) as payload makes a message 32 levels deep.
std::string emitting(std::string_view payload) {
    return R"({"command":"event|emit","args":{"event":"open-day","payload":)" + std::string{payload} + "}}";
}

TEST(Utf8, DecodesWellFormedAndMarksIllFormedParts) {
    struct Case {
        std::string bytes;
        std::optional<char32_t> codePoint;
        // Bytes the step consumes, also when it finds no code point. An ill-formed start takes in
        // just the bytes that could still have begun a character: F0 9F AA before an A gives 3 and
        // leaves the A for the next step, while E0 80 AF gives 1 because 80 cannot follow E0.
        std::size_t length;
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xc3\xbc", U'ü', 2},
        {"\xe2\x80\xa6", U'…', 3},
        {"\xf0\x9f\xaa\xb7", U'\U0001FAB7', 4},
        {"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4},
        {"\x80", std::nullopt, 1},              // a continuation byte alone
        {"\xc0\xaf", std::nullopt, 1},          // overlong '/'
        {"\xe0\x80\xaf", std::nullopt, 1},      // overlong, three bytes
        {"\xed\xa0\x80", std::nullopt, 1},      // a surrogate
        {"\xf4\x90\x80\x80", std::nullopt, 1},  // past U+10FFFF
        {"\xf5\x80\x80\x80", std::nullopt, 1},
        {"\xe2\x80", std::nullopt, 2},          // cut off: one replacement for the two bytes
        {"\xf0\x9f\xaa" "A", std::nullopt, 3},
        {"\xff", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        const Utf8Step step = decodeUtf8(c.bytes, 0);
        EXPECT_EQ(step.codePoint, c.codePoint);
        EXPECT_EQ(step.length, c.length);
        // Holds because a well-formed row is exactly one character long; a row with a good
        // character followed by bad bytes would break this equality.
        EXPECT_EQ(isValidUtf8(c.bytes), c.codePoint.has_value());
    }
    // E2 80 is one cut-off character and becomes one replacement, FF becomes another, and C3 BC
    // passes as ü. The literal is split before the b because b is a hex digit and would otherwise
    // be read as part of \x80.
    EXPECT_EQ(toValidUtf8("a\xe2\x80" "b\xff\xc3\xbc"), "a\uFFFD" "b\uFFFD" "ü");
    EXPECT_EQ(toValidUtf8("15 · Chotrul"), "15 · Chotrul");
}

TEST(ReadMessage, ReadsCommandAndArguments) {
    struct Case {
        std::string text;
        std::string command;
        json args;
    };
    // Missing args and an explicit null both read as a null value, and the order of the keys does
    // not matter. The nested row is the deepest message accepted: maxMessageDepth - 2 arrays plus
    // the two objects around them.
    const Case cases[] = {
        {R"({"command":"quit_app"})", "quit_app", nullptr},
        {R"({"command":"quit_app","args":null})", "quit_app", nullptr},
        {R"({"args":{"title":"15 · Chotrul"},"command":"set_tray_title"})", "set_tray_title",
         {{"title", "15 · Chotrul"}}},
        {emitting(nested(maxMessageDepth - 2)), "event|emit",
         {{"event", "open-day"}, {"payload", json::parse(nested(maxMessageDepth - 2))}}},
        // Brackets, quotes and backslashes inside strings are text, not nesting.
        {emitting(R"(")" + std::string(200, '[') + R"(\"\\[")"), "event|emit",
         {{"event", "open-day"}, {"payload", std::string(200, '[') + "\"\\["}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        const auto read = readMessage(c.text);
        // The streamed std::get runs only when the assertion fails, which is when the variant
        // holds the error text; on a Message it would throw.
        ASSERT_TRUE(std::holds_alternative<Message>(read)) << std::get<std::string>(read);
        EXPECT_EQ(std::get<Message>(read).command, c.command);
        EXPECT_EQ(std::get<Message>(read).args, c.args);
    }
}

TEST(ReadMessage, RefusesWhatIsNotABoundedCommand) {
    // The limit is spelled out here while the rows are built from maxMessageDepth, so changing the
    // constant means changing this text as well; the same goes for 524288 and maxMessageBytes.
    const std::string tooDeep = "the message is nested more than 32 levels deep";
    const std::string notACommand = "the message is not a command";
    struct Case {
        std::string what;
        std::string text;
        std::string error;
    };
    // Some rows break several rules, and the expected error fixes which check wins. 300,000 levels
    // make 600,000 brackets, so size is reported before depth; 1000 unclosed braces are not valid
    // JSON either, yet depth is reported.
    const Case cases[] = {
        {"args 300,000 deep", R"({"command":"nope","args":)" + nested(300000) + "}",
         "the message is longer than 524288 bytes"},
        {"one level too deep", emitting(nested(maxMessageDepth - 1)), tooDeep},
        {"deep and unclosed", std::string(1000, '{'), tooDeep},
        {"deep inside a long string's neighbour", emitting(R"(["]]]]]]]]",)" + nested(40) + "]"), tooDeep},
        {"just over the size", R"({"command":"x","args":")" + std::string(maxMessageBytes, 'a') + R"("})",
         "the message is longer than 524288 bytes"},
        {"empty", "", notACommand},
        {"not JSON", "quit_app", notACommand},
        {"an array", R"(["quit_app"])", notACommand},
        {"no command", R"({"args":{}})", notACommand},
        {"a number as command", R"({"command":5})", notACommand},
        {"cut off", R"({"command":"quit_app")", notACommand},
        {"more closing than opening", R"({"command":"quit_app"}]]]]}})", notACommand},
        {"a raw control character in a string", "{\"command\":\"quit\napp\"}", notACommand},
        {"a bad escape", R"({"command":"quit\qapp"})", notACommand},
        {"a short \\u escape", R"({"command":"\u12"})", notACommand},
        {"a backslash at the very end", R"({"command":"quit_app\)", notACommand},
        // The parser would end the text at the first NUL and run what came before it.
        {"text after a NUL", std::string{R"({"command":"autostart_enabled"})"} + '\0' + R"({"command":"quit_app"})",
         notACommand},
        {"a NUL in a string", std::string{R"({"command":"quit)"} + '\0' + R"(app"})", notACommand},
    };
    for (const Case& c : cases) {
        // Traces the label, since some of these texts run to hundreds of kilobytes.
        SCOPED_TRACE(c.what);
        const auto read = readMessage(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_EQ(std::get<std::string>(read), c.error);
    }
}

TEST(ReadMessage, MendsTextThatIsNotUnicode) {
    struct Case {
        std::string what;
        std::string string;  // a JSON string literal, quotes included
        std::string text;
    };
    // A high surrogate pairs only with a low one directly after it: in D83D D83D DEB7 the first is
    // replaced and the second joins DEB7 to make U+1F6B7.
    const Case cases[] = {
        {"a lone high surrogate", R"("15 \ud800 x")", "15 \uFFFD x"},
        {"a lone low surrogate", R"("\uDC00")", "\uFFFD"},
        {"a high surrogate at the end", R"("x\uD83D")", "x\uFFFD"},
        {"two high surrogates", R"("\uD83D\uD83D\uDEB7")", "\uFFFD\U0001F6B7"},
        {"a pair stays", R"("\ud83e\udeb7")", "\U0001FAB7"},
        {"an escaped backslash is no escape", R"("\\ud800")", "\\ud800"},
        {"bytes that are not UTF-8", "\"15 \xff\xc0\xaf \xe2\x80\"", "15 \uFFFD\uFFFD\uFFFD \uFFFD"},
        {"good UTF-8 stays", "\"15 · Чотрул 🪷\"", "15 · Чотрул 🪷"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readMessage(R"({"command":"set_tray_title","args":{"title":)" + c.string + "}}");
        ASSERT_TRUE(std::holds_alternative<Message>(read)) << std::get<std::string>(read);
        EXPECT_EQ(std::get<Message>(read).args["title"], c.text);
    }
}

class Messages : public ::testing::Test {
protected:
    // Members are constructed in the order they are declared, and the later ones take the earlier
    // ones as arguments, so this order must stay. GoogleTest builds a new fixture for each test,
    // so no listener, delivery or title carries over.
    FakeClock clock;
    FakePlatform platform{clock};
    FakeAutostart autostart;
    EventRelay relay;
    Shell shell{platform, autostart, clock, {"/usr/bin/zenmora"}};
    CommandHandler handler{shell, relay};

    // Parsing the answer makes comparisons independent of key order and spacing, and an answer
    // that is not JSON throws and fails the test.
    json send(std::string_view text) { return json::parse(handler.handleMessage(WindowLabel::main, text)); }
};

TEST_F(Messages, AnswersEveryMessageWithOkAndValueOrOneError) {
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(send(R"({"command":"autostart_enabled"})"), (json{{"ok", true}, {"value", false}}));
    EXPECT_EQ(send(R"({"command":"nope","args":[[[]]]})"),
              (json{{"ok", false}, {"error", R"(command "nope" not found)"}}));
    EXPECT_EQ(send("{"), (json{{"ok", false}, {"error", "the message is not a command"}}));
}

TEST_F(Messages, DeepOrLongMessagesAreRefusedAndTheShellGoesOn) {
    // Listening comes first so that an emit slipping through would show up in platform.deliveries;
    // without a listener the emptiness check below would prove little.
    relay.listen(WindowLabel::main, "open-day");
    const std::string messages[] = {
        R"({"command":"nope","args":)" + nested(300000) + "}",
        emitting(nested(100000)),
        emitting(nested(100)),
        emitting(R"(")" + std::string(maxMessageBytes, 'x') + R"(")"),
    };
    for (const std::string& message : messages) {
        SCOPED_TRACE(message.substr(0, 80));
        const json answer = send(message);
        EXPECT_EQ(answer["ok"], false);
        EXPECT_TRUE(answer["error"].is_string());
    }
    EXPECT_TRUE(platform.deliveries.empty());
    // Uses the same handler that has just refused four messages, and the count of exactly one
    // delivery shows that none of them was merely delayed.
    EXPECT_EQ(send(emitting(R"("2025-02-28")")), (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(platform.deliveries.size(), 1u);
}

TEST_F(Messages, ALoneSurrogateInATitleBecomesAReplacementCharacter) {
    EXPECT_EQ(send(R"({"command":"set_tray_title","args":{"title":"15 \ud800"}})"),
              (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(platform.title, "15 \uFFFD");
}

}  // namespace
}  // namespace zenmora::shell
