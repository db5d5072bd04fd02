/*
 * Takes an update from the check to the installed release and remembers the stages between under
 * numbers. check() stores an offer, the two download operations look it up and go through
 * fetchVerified, which returns an archive only once its signature holds, and installBytes hands it
 * to the installer. `mutex_` guards the maps and the counter and is released during transfers and
 * installations; `installing_` is held for a whole installation and guards `installed_`. The two
 * locks are never held together.
 */
#include "shell/src/update/service.hpp"

namespace zenmora::shell::update {
namespace {

using nlohmann::json;

// An absent value becomes null, so the page finds the same keys in every handle.
json optionalJson(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

// Gathers received bytes into "Progress" events of at least `step` bytes.
class ProgressBatcher {
public:
    // Only a reference to the sink is kept, so the sink has to outlive the batcher.
    ProgressBatcher(const ProgressSink& sink, std::size_t step) : sink_{sink}, step_{step} {}

    void started(std::optional<std::uint64_t> length) {
        send({{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
    }
    // With a step of 65536, a first piece of 40000 bytes waits, and a second brings 80000, sent as
    // one event. The chunk lengths therefore add up to the bytes received once the rest is
    // flushed.
    void received(std::size_t bytes) {
        pending_ += bytes;
        if (pending_ >= step_) flush();
    }
    // An empty remainder sends nothing, so no event reports zero bytes.
    void flush() {
        if (pending_ == 0) return;
        send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
        pending_ = 0;
    }
    void finished() {
        flush();
        send({{"event", "Finished"}});
    }

private:
    void send(const json& event) const {
        if (sink_) sink_(event);
    }

    const ProgressSink& sink_;
    std::size_t step_;
    std::size_t pending_ = 0;
};

}  // namespace

json UpdateHandle::toJson() const {
    return {{"rid", rid},           {"currentVersion", currentVersion}, {"version", version},
            {"date", optionalJson(date)}, {"body", optionalJson(body)},         {"rawJson", rawJson}};
}

// Members are initialised in the order the class declares them, with `settings_` first, so the
// version and the key are read from the member and not from the moved parameter. If either is
// unreadable, construction still succeeds; check() and fetchVerified() report it later.
UpdateService::UpdateService(Settings settings, Transport& transport, Installer* installer, std::string installError)
    : settings_{std::move(settings)},
      transport_{transport},
      installer_{installer},
      installError_{std::move(installError)},
      current_{parseVersion(settings_.currentVersion)},
      key_{readPublicKey(settings_.publicKey)} {}

Expected<std::optional<UpdateHandle>> UpdateService::check() {
    using Result = Expected<std::optional<UpdateHandle>>;
    if (settings_.endpoint.empty()) return Result::failure(std::string{noSourceError});
    // Only this reason stops a check. With any other one the page can still learn of a new
    // version, and installBytes gives the reason when asked to install.
    if (installError_ == packageManagerError) return Result::failure(installError_);
    if (!current_) return Result::failure("the running version " + settings_.currentVersion + " is not a semantic version");

    auto body = transport_.get({settings_.endpoint, "application/json", maxManifestBytes, settings_.manifestTimeout},
                               nullptr);
    if (!body.ok()) return Result::failure("the update manifest could not be fetched: " + body.error());
    const std::string_view text{reinterpret_cast<const char*>(body.value().data()), body.value().size()};
    // The temporary array lives until the call returns, which is enough because the result holds
    // no view of the keys.
    auto read = readManifest(text, *current_, platformKeys());
    if (!read.ok()) return Result::failure(read.error());
    if (!read.value()) return std::optional<UpdateHandle>{};

    Offer& offer = *read.value();
    UpdateHandle handle;
    // The handle takes copies, because the offer itself is moved into `pending_` below.
    handle.currentVersion = settings_.currentVersion;
    handle.version = offer.version;
    handle.date = offer.pubDate;
    handle.body = offer.notes;
    handle.rawJson = offer.manifest;
    // readManifest has already parsed this same text, so the result is not empty.
    Version version = *parseVersion(offer.version);

    std::lock_guard lock{mutex_};
    handle.rid = nextRid_++;
    // Numbers only grow, so the first map entry is the oldest: a 17th pending update drops the one
    // with the smallest rid. Downloads draw on the same counter, so one number never names both an
    // update and its bytes.
    pending_.emplace(handle.rid, Pending{std::move(offer), std::move(version)});
    while (pending_.size() > maxPending) pending_.erase(pending_.begin());
    return std::optional<UpdateHandle>{std::move(handle)};
}

// Returns a copy, so the caller can work for minutes without the lock, and a close() or a newer
// check meanwhile cannot take the offer away.
std::optional<UpdateService::Pending> UpdateService::pending(std::uint64_t rid) const {
    std::lock_guard lock{mutex_};
    const auto found = pending_.find(rid);
    if (found == pending_.end()) return std::nullopt;
    return found->second;
}

// `finishAfterVerifying` leaves "Finished" to the caller and only flushes the remaining progress.
// Otherwise "Finished" is sent as soon as the transfer ends, before the signature is checked, and
// an error may still follow it.
Expected<std::shared_ptr<const std::vector<std::uint8_t>>> UpdateService::fetchVerified(const Pending& update,
                                                                                        const ProgressSink& progress,
                                                                                        bool finishAfterVerifying) {
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    using Result = Expected<Bytes>;
    // Tested first, so that an unusable key does not cost a whole download.
    if (!key_.ok()) return Result::failure("the built-in public key is unusable: " + key_.error());

    ProgressBatcher batcher{progress, progressStep};
    BodyListener listener{
        [&](std::optional<std::uint64_t> length) { batcher.started(length); },
        [&](std::span<const std::uint8_t> piece) { batcher.received(piece.size()); },
    };
    auto body = transport_.get({update.offer.url, {}, settings_.maxArchiveBytes, settings_.archiveTimeout}, &listener);
    if (!body.ok()) return Result::failure("the update could not be downloaded: " + body.error());
    if (finishAfterVerifying) {
        batcher.flush();
    } else {
        batcher.finished();
    }
    if (Outcome verified = verifySignature(key_.value(), update.offer.signature, body.value()); !verified.ok())
        return Result::failure(verified.error());
    // Shared and const: the bytes that were verified are the ones installed, without a copy.
    return Bytes{std::make_shared<const std::vector<std::uint8_t>>(std::move(body).value())};
}

Expected<std::uint64_t> UpdateService::download(std::uint64_t rid, const ProgressSink& progress) {
    using Result = Expected<std::uint64_t>;
    const auto update = pending(rid);
    if (!update) return Result::failure("there is no pending update " + std::to_string(rid));
    auto bytes = fetchVerified(*update, progress, false);
    if (!bytes.ok()) return Result::failure(bytes.error());
    // Taken only after the transfer, so other operations go on meanwhile. A third stored download
    // pushes out the oldest.
    std::lock_guard lock{mutex_};
    const std::uint64_t bytesRid = nextRid_++;
    downloads_.emplace(bytesRid, Downloaded{rid, std::move(bytes).value()});
    while (downloads_.size() > maxDownloads) downloads_.erase(downloads_.begin());
    return bytesRid;
}

// A second caller waits here until the first installation is over. With 1.3.0 in place, a request
// for 1.3.0 or 1.2.0 succeeds without touching the installer.
Outcome UpdateService::installBytes(const Pending& update, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock{installing_};
    // Two windows may both install the same offer; the second finds it in place.
    if (installed_ && compareVersions(update.version, *installed_) <= 0) return Outcome::success();
    if (installer_ == nullptr) return Outcome::failure(installError_);
    Outcome installed = installer_->install(Release{bytes, update.offer.signature, update.version});
    // Recorded only on success, so a failed installation can be tried again.
    if (installed.ok()) installed_ = update.version;
    return installed;
}

Outcome UpdateService::install(std::uint64_t updateRid, std::uint64_t bytesRid) {
    const auto update = pending(updateRid);
    if (!update) return Outcome::failure("there is no pending update " + std::to_string(updateRid));
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    {
        std::lock_guard lock{mutex_};
        const auto found = downloads_.find(bytesRid);
        if (found == downloads_.end() || found->second.updateRid != updateRid)
            return Outcome::failure("there are no downloaded bytes " + std::to_string(bytesRid) + " of that update");
        // Sharing ownership keeps the bytes alive during the installation, even if a newer
        // download or close() removes the entry.
        bytes = found->second.bytes;
    }
    Outcome installed = installBytes(*update, *bytes);
    // After a failure the bytes stay, so the page can retry without downloading again.
    if (installed.ok()) {
        std::lock_guard lock{mutex_};
        downloads_.erase(bytesRid);
    }
    return installed;
}

Outcome UpdateService::downloadAndInstall(std::uint64_t rid, const ProgressSink& progress) {
    const auto update = pending(rid);
    if (!update) return Outcome::failure("there is no pending update " + std::to_string(rid));
    // These bytes never enter `downloads_`, so a retry after a failed installation downloads them
    // anew.
    auto bytes = fetchVerified(*update, progress, true);
    if (!bytes.ok()) return Outcome::failure(bytes.error());
    Outcome installed = installBytes(*update, *bytes.value());
    // "Finished" is the page's cue to offer the restart, so it waits until the new version is in place.
    if (installed.ok() && progress) progress({{"event", "Finished"}});
    return installed;
}

// Also drops the bytes downloaded for this update. An unknown number changes nothing, and an
// operation already running carries on with its own copies.
void UpdateService::close(std::uint64_t rid) {
    std::lock_guard lock{mutex_};
    pending_.erase(rid);
    std::erase_if(downloads_, [rid](const auto& entry) { return entry.second.updateRid == rid; });
}

}  // namespace zenmora::shell::update
