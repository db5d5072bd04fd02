/*
 * Exercises the updater end to end without a network: a fake transport serves a signed manifest
 * and archive from memory, while a real installer works on a temporary directory. A check yields a
 * handle whose number goes into download, install or close, and download yields a second number
 * that install needs along with the first. Tests steer the outcome by editing the transport's
 * responses between these calls. They then judge it by the recorded events and by the text of
 * bin/zenmora, which starts as "old".
 */
#include "shell/src/update/service.hpp"

#include <gtest/gtest.h>

#include <map>

#include "shell/src/update/command_line.hpp"
#include "shell/tests/update/fixtures.hpp"

namespace zenmora::shell::update {
namespace {

using namespace testing;
using nlohmann::json;

// Answers from a table of addresses; a body comes in pieces of `piece` bytes.
class FakeTransport final : public Transport {
public:
    // The announced length is the size of the stored body, so shortening the body shortens the
    // announcement with it.
    struct Response {
        std::vector<std::uint8_t> body;
        bool announcesLength = true;
        std::string error;  // set: the transfer fails after the body
    };
    std::map<std::string, Response> responses;
    std::vector<Request> requests;
    std::size_t piece = 1000;

    Expected<std::vector<std::uint8_t>> get(const Request& request, const BodyListener* listener) override {
        // Recorded before the lookup, so even a request that fails counts, and an empty list
        // proves that nothing was asked for.
        requests.push_back(request);
        const auto found = responses.find(request.url);
        if (found == responses.end()) return Expected<std::vector<std::uint8_t>>::failure("404 " + request.url);
        const Response& response = found->second;
        // An oversized body fails before the listener hears of it, so no events come from such a
        // transfer.
        if (response.body.size() > request.maxBytes) return Expected<std::vector<std::uint8_t>>::failure("too large");
        if (listener != nullptr) {
            listener->started(response.announcesLength ? std::optional<std::uint64_t>{response.body.size()}
                                                       : std::nullopt);
            // A body of 2500 bytes arrives as 1000, 1000 and 500. An empty body is started but
            // delivers no pieces, and `piece` must stay above zero for the loop to end.
            for (std::size_t at = 0; at < response.body.size(); at += piece)
                listener->received({response.body.data() + at, std::min(piece, response.body.size() - at)});
        }
        // The error comes after the pieces, so a listener has already seen progress when the
        // transfer fails.
        if (!response.error.empty()) return Expected<std::vector<std::uint8_t>>::failure(response.error);
        return response.body;
    }
};

// Fails every command, so an installation that succeeds in these tests did not rest on a
// privileged command succeeding.
class NoRunner final : public PrivilegedRunner {
public:
    Outcome run(const std::vector<std::string>&) override { return Outcome::failure("not here"); }
};

constexpr const char* endpoint = "https://updates.example.org/linux/update.json";
constexpr const char* archiveUrl = "https://updates.example.org/zenmora-0.2.0-linux-x86_64.tar.gz";

// Members are built in the order declared, which matters here: the directory needs the temporary
// path, and the installer needs the directory and the runner. The service comes after the
// transport and installer it is given, so it is destroyed before them.
class Service : public ::testing::Test {
protected:
    KeyPair signer = KeyPair::make();
    TemporaryDirectory work;
    fs::path directory = work.path() / "zenmora";
    FakeTransport transport;
    NoRunner runner;
    Installer installer{{directory, *parseVersion("0.1.4"), UnpackLimits{}, {}}, runner};
    std::vector<std::uint8_t> archive = makeArchive(installationEntries("0.2.0", std::string(150000, 'n')));
    std::unique_ptr<UpdateService> service;
    std::vector<json> events;

    // Also called by hand to start over within one test. It puts back the old installation, both
    // responses and a fresh service, but leaves the recorded events and requests alone.
    void SetUp() override {
        makeInstallation(directory, "0.1.4", "old");
        serve(manifest());
        transport.responses[archiveUrl] = {archive, true, {}};
        service = std::make_unique<UpdateService>(settings(), transport, &installer, "");
    }
    Settings settings() const {
        Settings s;
        s.endpoint = endpoint;
        s.publicKey = signer.publicKeyText();
        s.currentVersion = "0.1.4";
        return s;
    }
    // The signature covers the `archive` member, not the body the transport holds, so a test that
    // alters the response leaves a signature that no longer fits. Another version changes only the
    // manifest's text; the archive's contents stay those of 0.2.0.
    json manifest(const std::string& version = "0.2.0") const {
        return {{"version", version},
                {"notes", "Notes"},
                {"pub_date", "2025-02-28T10:00:00Z"},
                {"platforms", {{"linux-x86_64", {{"url", archiveUrl}, {"signature", signer.sign(archive)}}}}}};
    }
    void serve(const json& document) { transport.responses[endpoint] = {bytesOf(document.dump()), true, {}}; }
    ProgressSink recorder() {
        return [this](const json& event) { events.push_back(event); };
    }
    // Checks and expects an offer. The fatal assertions of GoogleTest need a function returning
    // void, so a failure is recorded here and a default handle returned instead of reading a
    // missing value.
    UpdateHandle checked() {
        auto result = service->check();
        EXPECT_TRUE(result.ok()) << result.error();
        EXPECT_TRUE(result.ok() && result.value());
        return result.ok() && result.value() ? *result.value() : UpdateHandle{};
    }
    std::uint64_t received() const {
        std::uint64_t sum = 0;
        for (const json& event : events)
            if (event["event"] == "Progress") sum += event["data"]["chunkLength"].get<std::uint64_t>();
        return sum;
    }
    // Folds runs of the same kind into one: Started, Progress, Progress, Finished becomes Started,
    // Progress, Finished. The number of pieces depends on the compressed size of the archive, so
    // tests should not count them.
    std::vector<std::string> kinds() const {
        std::vector<std::string> found;
        for (const json& event : events) {
            const std::string kind = event["event"];
            if (found.empty() || found.back() != kind) found.push_back(kind);
        }
        return found;
    }
};

TEST_F(Service, CheckAsksForJsonAndAnswersAHandle) {
    const UpdateHandle handle = checked();
    // One request means the check fetched the manifest alone and left the archive for the
    // download.
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].url, endpoint);
    EXPECT_EQ(transport.requests[0].accept, "application/json");
    EXPECT_EQ(transport.requests[0].maxBytes, maxManifestBytes);
    const json page = handle.toJson();
    EXPECT_EQ(page["currentVersion"], "0.1.4");
    EXPECT_EQ(page["version"], "0.2.0");
    EXPECT_EQ(page["date"], "2025-02-28T10:00:00Z");
    EXPECT_EQ(page["body"], "Notes");
    // The manifest is signed anew for this comparison, so it relies on the same key and bytes
    // giving the same signature.
    EXPECT_EQ(page["rawJson"], manifest());
    EXPECT_TRUE(page["rid"].is_number_unsigned());
    // Every check makes a handle of its own.
    EXPECT_NE(checked().rid, handle.rid);
}

// The offered version equals the current one. That is a success holding no handle, distinct from a
// failed check.
TEST_F(Service, CheckAnswersNullForNoNewerVersion) {
    serve(manifest("0.1.4"));
    auto result = service->check();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_FALSE(result.value());
}

TEST_F(Service, CheckFailsWithoutASourceOrUnderThePackageManager) {
    Settings none = settings();
    none.endpoint.clear();
    UpdateService sourceless{none, transport, &installer, ""};
    EXPECT_EQ(sourceless.check().error(), "this build has no update source");
    UpdateService managed{settings(), transport, nullptr, "updates come from the package manager"};
    EXPECT_EQ(managed.check().error(), "updates come from the package manager");
    // Covers both services above: each refuses before it contacts the transport.
    EXPECT_TRUE(transport.requests.empty());
}

TEST_F(Service, DownloadReportsProgressAndKeepsVerifiedBytes) {
    const UpdateHandle handle = checked();
    auto bytes = service->download(handle.rid, recorder());
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Started", "Progress", "Finished"}));
    // The length is that of the compressed archive as transferred, not of the 150000 bytes
    // unpacked from it.
    EXPECT_EQ(events.front()["data"]["contentLength"], archive.size());
    EXPECT_EQ(received(), archive.size());
    EXPECT_EQ(readFile(directory / "bin/zenmora"), "old");  // downloading installs nothing

    // The value passed is the number the download answered with, not the archive itself.
    const Outcome installed = service->install(handle.rid, bytes.value());
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(readFile(directory / "bin/zenmora"), std::string(150000, 'n'));
}

TEST_F(Service, StartedCarriesNullWithoutAnAnnouncedLength) {
    transport.responses[archiveUrl].announcesLength = false;
    ASSERT_TRUE(service->download(checked().rid, recorder()).ok());
    EXPECT_TRUE(events.front()["data"]["contentLength"].is_null());
}

TEST_F(Service, DownloadAndInstallFinishesOnlyOnceInstalled) {
    const UpdateHandle handle = checked();
    bool installedAtFinish = false;
    const Outcome installed = service->downloadAndInstall(handle.rid, [&](const json& event) {
        events.push_back(event);
        // The file is read inside the callback because after the call returns it would be new
        // whichever came first, the event or the installation.
        if (event["event"] == "Finished") installedAtFinish = readFile(directory / "bin/zenmora") != "old";
    });
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Started", "Progress", "Finished"}));
    EXPECT_TRUE(installedAtFinish);
    // A second install of the same offer (the other window) finds it in place.
    EXPECT_TRUE(service->downloadAndInstall(checked().rid, nullptr).ok());
}

TEST_F(Service, NothingIsInstalledFromABadDownload) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"signature by another key", [&] {
             json other = manifest();
             other["platforms"]["linux-x86_64"]["signature"] = KeyPair::make().sign(archive);
             serve(other);
         }},
        {"one tampered byte", [&] { transport.responses[archiveUrl].body[archive.size() / 3] ^= 0x20; }},
        {"truncated download", [&] { transport.responses[archiveUrl].body.resize(archive.size() - 100); }},
        {"connection cut mid-body", [&] {
             transport.responses[archiveUrl].body.resize(archive.size() / 2);
             transport.responses[archiveUrl].error = "connection reset";
         }},
        {"archive missing", [&] { transport.responses.erase(archiveUrl); }},
    };
    // Each case starts from a fresh setup, since the one before has altered the responses; the
    // arrangement must follow it or be overwritten. Events are cleared separately. The check still
    // succeeds in each case, so the refusal comes from the later steps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange();
        events.clear();
        const Outcome installed = service->downloadAndInstall(checked().rid, recorder());
        EXPECT_FALSE(installed.ok());
        EXPECT_EQ(readFile(directory / "bin/zenmora"), "old");
        for (const json& event : events) EXPECT_NE(event["event"], "Finished");
    }
}

TEST_F(Service, RefusesUnknownNumbers) {
    EXPECT_FALSE(service->download(99, nullptr).ok());
    EXPECT_FALSE(service->downloadAndInstall(99, nullptr).ok());
    // Two handles for the same offer, each with downloads of its own.
    const UpdateHandle first = checked();
    const UpdateHandle second = checked();
    auto bytes = service->download(first.rid, nullptr);
    ASSERT_TRUE(bytes.ok());
    EXPECT_FALSE(service->install(second.rid, bytes.value()).ok());  // bytes of another update
    EXPECT_FALSE(service->install(first.rid, 12345).ok());
    // Closing the handle ends the use of its download too: this pair of numbers would otherwise
    // install.
    service->close(first.rid);
    EXPECT_FALSE(service->install(first.rid, bytes.value()).ok());
    EXPECT_EQ(readFile(directory / "bin/zenmora"), "old");
}

TEST_F(Service, KeepsOnlyTheNewestPendingUpdates) {
    const std::uint64_t oldest = checked().rid;
    // With the oldest this makes maxPending + 1 checks, one more than are kept, so the first
    // handle is dropped.
    for (std::size_t i = 0; i < UpdateService::maxPending; ++i) checked();
    EXPECT_FALSE(service->download(oldest, nullptr).ok());
}

TEST_F(Service, CommandLineChecksAndInstalls) {
    struct Run {
        int status;
        std::string out;
        std::string errors;
    };
    auto run = [&](std::string_view argument, UpdateService& with) {
        char* outText = nullptr;
        char* errorText = nullptr;
        std::size_t outSize = 0, errorSize = 0;
        std::FILE* out = open_memstream(&outText, &outSize);
        std::FILE* errors = open_memstream(&errorText, &errorSize);
        const int status = runUpdateCommand(argument, with, out, errors, true);
        // The text pointers of open_memstream are valid only after a flush or close, so both
        // streams close first. The texts are then copied into strings before the buffers are
        // freed.
        std::fclose(out);
        std::fclose(errors);
        Run result{status, outText, errorText};
        std::free(outText);
        std::free(errorText);
        return result;
    };

    const Run check = run("--update-check", *service);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "update available: 0.2.0\n");
    EXPECT_EQ(readFile(directory / "bin/zenmora"), "old");

    // Flips one bit; the same operation after the refusal flips it back, so the next run gets the
    // signed archive.
    transport.responses[archiveUrl].body[10] ^= 1;
    const Run refused = run("--update-install", *service);
    EXPECT_EQ(refused.status, 1);
    // Takes the last line only, as progress may come before it. The search starts before the final
    // newline: in "a\nb\n" it starts at 2, finds the newline at 1 and leaves "b\n". With no
    // earlier newline, npos + 1 wraps to 0 and the whole text is compared.
    EXPECT_EQ(refused.errors.substr(refused.errors.rfind('\n', refused.errors.size() - 2) + 1),
              "zenmora: the signature does not match the archive\n");
    EXPECT_EQ(readFile(directory / "bin/zenmora"), "old");
    transport.responses[archiveUrl].body[10] ^= 1;

    const Run install = run("--update-install", *service);
    EXPECT_EQ(install.status, 0) << install.errors;
    EXPECT_NE(install.errors.find("100%"), std::string::npos);  // the progress bar on a terminal
    EXPECT_EQ(readFile(directory / "bin/zenmora"), std::string(150000, 'n'));

    // The service still counts 0.1.4 as current after the installation, since that comes from its
    // settings, so this manifest offers nothing newer.
    serve(manifest("0.1.4"));
    EXPECT_EQ(run("--update-check", *service).out, "up to date\n");
    EXPECT_EQ(run("--update-install", *service).out, "up to date\n");

    UpdateService managed{settings(), transport, nullptr, "updates come from the package manager"};
    const Run managedCheck = run("--update-check", managed);
    EXPECT_EQ(managedCheck.status, 1);
    EXPECT_EQ(managedCheck.errors, "zenmora: updates come from the package manager\n");
}

}  // namespace
}  // namespace zenmora::shell::update
