/*
 * Keeps a printed line in step with the local calendar day. watchLines drives it: it takes the
 * zone and the time from a WatchHost, writes the line, sleeps until nextMidnight and works
 * everything out again after each wake. nextMidnight knows no zone rules; it finds the day change
 * by probing localDay. SystemWatchHost does the waiting with one poll over a timer, stdout and an
 * inotify descriptor, and a closed output is what ends the loop normally.
 */
#include "cli/watch.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "engine/civil.hpp"
#include "model/calendar.hpp"
#include "model/time_zone.hpp"

namespace zenmora::cli {

namespace {

constexpr std::int64_t kHourMs = 3600000;

// Days since 1970-01-01 in local time. Flooring, not truncating, puts 1 ms before the epoch in day
// -1 instead of day 0.
std::int64_t localDay(std::int64_t instantMs, std::string_view zone) {
    const std::int64_t offsetMs = static_cast<std::int64_t>(model::utcOffsetOrUtc(zone, instantMs)) * 1000;
    return engine::floorDiv(instantMs + offsetMs, engine::kMillisecondsPerDay);
}

// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_{fd} {}
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads errno, so call it straight after the failed call, before anything else can overwrite it.
std::runtime_error systemError(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

class SystemWatchHost final : public WatchHost {
public:
    explicit SystemWatchHost(std::optional<std::string> fixedZone)
        : fixedZone_{std::move(fixedZone)}, timer_{::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC)} {
        if (timer_.get() < 0) throw systemError("cannot make a timer");
        // With $TZ or --zone the zone cannot change while this runs; otherwise the system's zone
        // is what /etc/localtime and /etc/timezone say, and those are replaced, not edited.
        if (!fixedZone_ && !std::getenv("TZ")) {
            // Non-blocking because zoneFileChanged reads until nothing is left; a blocking read
            // would hang there. If this fails the descriptor holds -1, which poll ignores, and the
            // watch runs without zone wakes.
            zoneFiles_ = std::make_unique<Descriptor>(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
            if (zoneFiles_->get() >= 0) {
                ::inotify_add_watch(zoneFiles_->get(), "/etc",
                                    IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB);
            }
        }
    }

    std::int64_t nowMs() override {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    std::string zone() override { return fixedZone_ ? *fixedZone_ : model::systemTimeZoneName(); }

    Wake sleepUntil(std::int64_t instantMs) override {
        itimerspec when{};
        // The timer wants whole seconds plus nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
        // The time is absolute, so an instant already past fires at once.
        when.it_value.tv_sec = static_cast<time_t>(engine::floorDiv(instantMs, 1000));
        when.it_value.tv_nsec = static_cast<long>(engine::floorMod(instantMs, 1000) * 1000000);
        // Cancelled when someone sets the clock, so a changed day is seen at once.
        if (::timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) {
            throw systemError("cannot set the timer");
        }
        // Stdout asks for no events, since asking for writability would wake the poll at once. The
        // third slot stays at -1, and so ignored, unless zone files are watched.
        pollfd fds[3] = {{timer_.get(), POLLIN, 0}, {STDOUT_FILENO, 0, 0}, {-1, POLLIN, 0}};
        if (zoneFiles_) fds[2].fd = zoneFiles_->get();
        for (;;) {
            if (::poll(fds, 3, -1) < 0) {
                // A signal only restarts the wait. The deadline lives in the timer, so waiting
                // again without a timeout loses nothing.
                if (errno == EINTR) continue;
                throw systemError("cannot wait");
            }
            // A pipe whose reader is gone reports an error without being asked.
            if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) return Wake::outputClosed;
            if (fds[0].revents & POLLIN) {
                // Expiry and cancellation both show up as POLLIN; only the read tells them apart,
                // failing with ECANCELED when the clock was set.
                std::uint64_t expirations = 0;
                if (::read(timer_.get(), &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
                    return Wake::clockChanged;
                }
                return Wake::atInstant;
            }
            // Other changes in /etc are drained by the call and the loop waits on.
            if (fds[2].fd >= 0 && (fds[2].revents & POLLIN) && zoneFileChanged()) return Wake::zoneChanged;
        }
    }

    bool writeLine(const std::string& line) override {
        const std::string ended = line + "\n";
        std::string_view text = ended;
        // One write may take only part of the text, so the rest is offered again. Errors other
        // than an interrupted call count as a lost output.
        while (!text.empty()) {
            const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

private:
    // Empties the whole queue even after a match; events left behind would wake the next poll for
    // a change already seen.
    bool zoneFileChanged() {
        // Aligned because the event records are read in place.
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        for (;;) {
            const ssize_t length = ::read(zoneFiles_->get(), buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    const std::string_view name(event->name);
                    changed = changed || name == "localtime" || name == "timezone";
                }
                // Records vary in length: a fixed header, then `len` bytes of null-padded name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return changed;
    }

    std::optional<std::string> fixedZone_;
    Descriptor timer_;
    // Null when the zone is fixed or TZ is set.
    std::unique_ptr<Descriptor> zoneFiles_;
};

}  // namespace

std::int64_t nextMidnight(std::int64_t nowMs, std::string_view zone) {
    const std::int64_t today = localDay(nowMs, zone);
    // Hour by hour to the first instant past the day (days last 23 to 25 hours, and a zone that
    // moves its date line skips one), then to the millisecond within that hour.
    std::int64_t before = nowMs;
    std::int64_t after = nowMs + kHourMs;
    // From 22:30 the probes are 23:30, still today, and 00:30, which leaves the midnight between
    // `before` and `after`. The limit keeps a zone whose day never advances from looping for ever.
    for (int hours = 1; localDay(after, zone) <= today; ++hours) {
        if (hours > 72) throw std::runtime_error("the zone " + std::string(zone) + " has no next day");
        before = after;
        after += kHourMs;
    }
    // `before` stays within today and `after` past it, so when they are 1 ms apart `after` is the
    // first instant of the new day. An hour takes about 22 halvings.
    while (after - before > 1) {
        const std::int64_t middle = before + (after - before) / 2;
        (localDay(middle, zone) > today ? after : before) = middle;
    }
    return after;
}

void watchLines(WatchHost& host, const std::function<std::string(const std::string& today)>& lineOf) {
    std::string zone = host.zone();
    // Set before lineOf runs, so that the model's zone agrees with the day passed to it.
    model::setTimeZone(zone);
    std::int64_t now = host.nowMs();
    std::string today = model::isoInZone(now, zone);
    std::string line = lineOf(today);
    if (!host.writeLine(line)) return;
    for (;;) {
        // Counts from the `now` behind the last line, not a fresh reading: if midnight passed
        // meanwhile, the deadline is already past and the timer fires at once. Apart from
        // outputClosed the reason for waking does not matter, as everything is worked out again.
        if (host.sleepUntil(nextMidnight(now, zone)) == Wake::outputClosed) return;
        zone = host.zone();
        model::setTimeZone(zone);
        now = host.nowMs();
        const std::string day = model::isoInZone(now, zone);
        std::string next = lineOf(day);
        // A wake that changed nothing (a clock set by a second, an unrelated file in /etc, a
        // timer that fired a moment early) writes nothing.
        if (day == today && next == line) continue;
        today = day;
        line = std::move(next);
        if (!host.writeLine(line)) return;
    }
}

std::unique_ptr<WatchHost> systemWatchHost(std::optional<std::string> fixedZone) {
    return std::make_unique<SystemWatchHost>(std::move(fixedZone));
}

}  // namespace zenmora::cli
