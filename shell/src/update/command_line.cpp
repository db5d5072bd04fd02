/*
 * Runs one update check or installation from the command line and reports it as text and an exit
 * status. The service is asked first in both cases, and its handle then decides between "up to
 * date" and a download. Download events go to a progress bar on the error stream, so the output
 * stream carries only the result.
 */
#include "shell/src/update/command_line.hpp"

#include <string>

namespace zenmora::shell::update {
namespace {

// "3.4 MB" and the like: enough to watch a download go.
std::string megabytes(std::uint64_t bytes) {
    // Rounds to the nearest tenth by adding half of 1048576 before dividing: 1572864 bytes give
    // 16252928 / 1048576 = 15, printed as "1.5 MB".
    const std::uint64_t tenths = (bytes * 10 + 524288) / 1048576;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

class ProgressBar {
public:
    ProgressBar(std::FILE* to, bool terminal) : to_{to}, terminal_{terminal} {}
    ~ProgressBar() { end(); }

    void operator()(const nlohmann::json& event) {
        const std::string kind = event.value("event", "");
        if (kind == "Started") {
            // Both keys must be present, since a const lookup does not create them. A null length
            // leaves the total at 0, which draw() shows without a bar or percentage.
            const auto& length = event["data"]["contentLength"];
            total_ = length.is_number_unsigned() ? length.get<std::uint64_t>() : 0;
        } else if (kind == "Progress") {
            received_ += event["data"]["chunkLength"].get<std::uint64_t>();
        }
        draw();
    }
    void end() {
        // Clearing the flag makes a second call, such as the destructor's, do nothing.
        if (drawn_) std::fputc('\n', to_);
        drawn_ = false;
    }

private:
    void draw() {
        if (!terminal_) return;
        constexpr int width = 30;
        std::string line = "\rdownloading " + megabytes(received_);
        if (total_ > 0) {
            // Capped so that width - filled cannot go below zero when more arrives than was
            // announced. 50 of 200 bytes give 7 filled places, 23 dots and 25%.
            const std::uint64_t shown = std::min(received_, total_);
            const int filled = static_cast<int>(shown * width / total_);
            line += " of " + megabytes(total_) + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                    std::string(static_cast<std::size_t>(width - filled), '.') + "] " +
                    std::to_string(shown * 100 / total_) + "%";
        }
        std::fputs(line.c_str(), to_);
        std::fflush(to_);
        drawn_ = true;
    }

    std::FILE* to_;
    bool terminal_;
    std::uint64_t total_ = 0;
    std::uint64_t received_ = 0;
    bool drawn_ = false;
};

int fail(std::FILE* errors, const std::string& error) {
    std::fprintf(errors, "zenmora: %s\n", error.c_str());
    return 1;
}

}  // namespace

int runUpdateCommand(std::string_view argument, UpdateService& service, std::FILE* out, std::FILE* errors,
                     bool terminal) {
    auto checked = service.check();
    if (!checked.ok()) return fail(errors, checked.error());
    const auto& handle = checked.value();
    if (argument == checkArgument) {
        if (handle) {
            std::fprintf(out, "update available: %s\n", handle->version.c_str());
        } else {
            std::fputs("up to date\n", out);
        }
        return 0;
    }
    if (!handle) {
        std::fputs("up to date\n", out);
        return 0;
    }
    // The inner block ends the bar's line before an error or the result is printed. The callback
    // borrows the bar, so it must not be called after that block.
    Outcome installed = Outcome::success();
    {
        ProgressBar bar{errors, terminal};
        installed = service.downloadAndInstall(handle->rid, [&bar](const nlohmann::json& event) { bar(event); });
    }
    if (!installed.ok()) return fail(errors, installed.error());
    std::fprintf(out, "installed %s; it runs from the next start\n", handle->version.c_str());
    return 0;
}

}  // namespace zenmora::shell::update
