#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/src/lib/outcome.hpp"
#include "shell/src/update/archive.hpp"
#include "shell/src/update/expected.hpp"
#include "shell/src/update/https.hpp"
#include "shell/src/update/installation.hpp"
#include "shell/src/update/manifest.hpp"
#include "shell/src/update/minisign.hpp"
#include "shell/src/update/version.hpp"

namespace zenmora::shell::update {

inline constexpr std::string_view noSourceError = "this build has no update source";

// Fixed when the program is built.
struct Settings {
    std::string endpoint;   // empty: no update source
    std::string publicKey;  // base64 text of a minisign public-key file
    std::string caFile;     // extra certificate authorities (test builds), or empty
    std::string currentVersion;
    std::size_t maxArchiveBytes = 256u * 1024 * 1024;
    UnpackLimits unpackLimits{};
    std::chrono::seconds manifestTimeout{60};
    std::chrono::seconds archiveTimeout{30 * 60};
};

// What a successful check gives the page.
struct UpdateHandle {
    std::uint64_t rid = 0;
    std::string currentVersion;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> body;
    nlohmann::json rawJson;

    nlohmann::json toJson() const;
};

// The download's progress as the page hears it: "Started", "Progress", "Finished".
using ProgressSink = std::function<void(const nlohmann::json& event)>;

// Check, download, install: the manifest from the endpoint, the signed archive, the swap of the
// installation directory. Pending updates and verified bytes live here, named by numbers, until the
// process ends; the operations may run on several threads at once.
class UpdateService {
public:
    // Progress events are sent for at least this many bytes at a time (and at the end), so a large
    // download does not flood the page.
    static constexpr std::size_t progressStep = 64 * 1024;
    // Bounds on what pages can make the service hold: the newest checks and downloads are kept.
    static constexpr std::size_t maxPending = 16;
    static constexpr std::size_t maxDownloads = 2;

    // `installer` is null for a program that may not replace itself (updates from the package
    // manager, or not inside an installation directory): `installError` is then its reason.
    UpdateService(Settings settings, Transport& transport, Installer* installer, std::string installError);

    Expected<std::optional<UpdateHandle>> check();
    Expected<std::uint64_t> download(std::uint64_t rid, const ProgressSink& progress);
    Outcome install(std::uint64_t updateRid, std::uint64_t bytesRid);
    Outcome downloadAndInstall(std::uint64_t rid, const ProgressSink& progress);
    void close(std::uint64_t rid);

    const Settings& settings() const { return settings_; }
    // Set once, before any operation runs.
    void setInstaller(Installer* installer, std::string installError) {
        installer_ = installer;
        installError_ = std::move(installError);
    }

private:
    struct Pending {
        Offer offer;
        Version version;
    };
    struct Downloaded {
        std::uint64_t updateRid;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };

    Expected<std::shared_ptr<const std::vector<std::uint8_t>>> fetchVerified(const Pending& pending,
                                                                             const ProgressSink& progress,
                                                                             bool finishAfterVerifying);
    Outcome installBytes(const Pending& pending, const std::vector<std::uint8_t>& bytes);
    std::optional<Pending> pending(std::uint64_t rid) const;

    Settings settings_;
    Transport& transport_;
    Installer* installer_;
    std::string installError_;
    std::optional<Version> current_;
    Expected<PublicKey> key_;

    mutable std::mutex mutex_;
    std::uint64_t nextRid_ = 1;
    std::map<std::uint64_t, Pending> pending_;
    std::map<std::uint64_t, Downloaded> downloads_;
    // One installation at a time; what the last one put in place.
    std::mutex installing_;
    std::optional<Version> installed_;
};

}  // namespace zenmora::shell::update
