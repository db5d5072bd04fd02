// The catalog embedder refuses every kind of broken catalog, naming the file and the key, and
// leaves no generated source behind to be compiled by mistake.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A status of -1 means that the tool gave no exit code: the pipe could not be opened, or the
// process did not exit normally.
struct Run {
    int status = -1;
    std::string output;
};

// Wraps a text as one shell word. A single quote cannot be escaped inside single quotes, so the
// word is closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Run embed(const std::string& dir, const std::string& out) {
    // The reference catalog's code, uk, comes first. Error output is merged into standard output
    // because popen reads that stream alone, and the tests look for the messages there.
    const std::string command = quoted(ZM_EMBED_CATALOGS) + " --out " + quoted(out) + " " + quoted(dir) + " uk en 2>&1";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (const auto n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code; the code can be read from it only if the
    // process exited by itself.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Makes the directory if needed and returns a path without creating the file. Tests share the
// directory, so each needs its own name.
fs::path scratch(const std::string& name) {
    const auto dir = fs::path(testing::TempDir()) / "zm_embed_catalogs_test";
    fs::create_directories(dir);
    return dir / (name + ".cpp");
}

TEST(EmbedCatalogs, NamesFileAndKeyOfEveryFault) {
    struct Case {
        const char* fixture;
        std::vector<std::string> expected;  // each must appear in the output
    };
    // The expected paths start at the fixture's folder, so they match wherever the fixtures are
    // kept. The unknown-key case has two pieces because the full path of the reference file stands
    // between them.
    const Case cases[] = {
        {"malformed-json", {"/malformed-json/en.json: malformed JSON near key \"p\": parse error at line 4, column 1"}},
        {"missing-file", {"/missing-file/en.json: missing catalog file"}},
        {"not-text", {"/not-text/en.json: key \"a\": value must be a text or a plural record, not number"}},
        {"unknown-key", {"/unknown-key/en.json: key \"zzz\": the reference catalog", "uk.json lacks this key"}},
        {"plural-without-other", {"/plural-without-other/en.json: key \"p\": plural record has no \"other\" form"}},
        {"placeholder-text",
         {"/placeholder-text/en.json: key \"a\": placeholders {count} differ from the reference's {n}"}},
        {"placeholder-plural",
         {"/placeholder-plural/en.json: key \"p\": placeholders {n} differ from the reference's {m}, {n}"}},
        {"unknown-field", {"/unknown-field/en.json: key \"p\": unknown field \"zero\" in plural record"}},
        {"duplicate-key", {"/duplicate-key/en.json: key \"a\": appears more than once"}},
        {"form-not-text", {"/form-not-text/en.json: key \"p\": plural form \"one\" must be a text"}},
        {"number-overflow",
         {"/number-overflow/en.json: key \"p\": field \"other\": unreadable value: number overflow parsing '1e999'"}},
        {"duplicate-field",
         {"/duplicate-field/en.json: key \"p\": field \"one\" appears more than once in the plural record"}},
    };
    for (const auto& c : cases) {
        const auto out = scratch(c.fixture);
        // Plants an old output file, so that the check at the end of the loop shows the tool
        // removed it and not merely that it wrote nothing. The temporary stream closes at the end
        // of this statement, before the tool starts.
        std::ofstream(out) << "// stale output of an earlier run\n";
        const auto run = embed(std::string(ZM_EMBED_FIXTURES) + "/" + c.fixture, out.string());
        // Exit code 1 stands for a broken catalog; a wrong command line gives 2, as the last test
        // checks. EXPECT lets the remaining fixtures run after a mismatch.
        EXPECT_EQ(run.status, 1) << c.fixture << "\n" << run.output;
        for (const auto& text : c.expected) {
            EXPECT_NE(run.output.find(text), std::string::npos) << c.fixture << ": no \"" << text << "\" in\n"
                                                                << run.output;
        }
        EXPECT_FALSE(fs::exists(out)) << c.fixture << ": a failed run must not leave its output";
    }
}

TEST(EmbedCatalogs, WritesTablesInTheCatalogsOrder) {
    const auto out = scratch("valid");
    const auto run = embed(std::string(ZM_EMBED_FIXTURES) + "/valid", out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(out);
    const std::string generated((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // en.json lists "p" before "a"; its table keeps that order, and maps the reference's slots.
    const auto p = generated.find("{std::string_view{\"p\", 1}, std::string_view{\"{m} {n} autres\", 14}");
    // The number after each literal is its length in bytes: "x {n}" has 5.
    const auto a = generated.find("{std::string_view{\"a\", 1}, std::string_view{\"x {n}\", 5}");
    // Both must be found before their positions are compared; npos is the largest value and would
    // make the order check meaningless.
    ASSERT_NE(p, std::string::npos) << generated;
    ASSERT_NE(a, std::string::npos) << generated;
    EXPECT_LT(p, a);
    // Table 1 is English, after the reference at 0. The slots follow the reference's order, "a"
    // then "p": "a" is at index 1 of the English table and "p" at index 0.
    EXPECT_NE(generated.find("kSlots1{{\n    1, 0,\n}}"), std::string::npos) << generated;
}

TEST(EmbedCatalogs, RefusesAWrongCommandLine) {
    // "only-this" is taken by --out, which leaves no catalog directory and no codes, so the tool
    // should print its usage and exit with 2.
    const std::string command = quoted(ZM_EMBED_CATALOGS) + " --out only-this 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    std::string output;
    while (const auto n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(output.find("usage:"), std::string::npos);
}

}  // namespace
