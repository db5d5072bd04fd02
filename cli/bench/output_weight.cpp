// What a long listing of zenmora-cal costs beside `cat` of the very same bytes, measured in one
// run: wall time, processor time and peak memory, medians of alternating rounds. Both write to
// /dev/null, so the figures are of making the text, not of the disk.
//
//   cli_output_weight ZENMORA_CAL [--rounds N] [-- COMMAND ARGUMENTS...]
//
// The command defaults to `days 1900-01-01 2100-12-31 --zone UTC --json`.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Holds the cost of one child process, or the medians over several.
struct Figures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

// Runs the program with stdout on `outPath`; exits the benchmark if the program fails.
Figures run(const std::vector<std::string>& argv, const std::string& outPath) {
    // The clock starts before the fork, so wall time includes creating the process and loading the
    // program, for both commands alike.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child leaves through _exit, which neither flushes stdio buffers copied from the
        // parent nor runs its exit handlers. Both 126 and 127 reach the parent as a failed run.
        if (fd < 0) _exit(126);
        dup2(fd, 1);
        std::vector<char*> args;
        // The pointers borrow from argv's strings, which live until execvp replaces the process;
        // the list must end in a null pointer. execvp searches PATH, which is how a plain "cat" is
        // found.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, whereas getrusage for children would add up
    // processor time over all earlier rounds.
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cli_output_weight: %s failed (status %d)\n", argv[0].c_str(), status);
        std::exit(1);
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    // Linux gives ru_maxrss in KiB, hence the division by 1024.
    return {std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Takes a copy because it sorts. The list must not be empty; main ensures that by running at least
// one round. Seven values give the one at index 3, and an even count gives the mean of the middle
// two.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each figure gets its own median, so the three may come from different rounds.
Figures medians(const std::vector<Figures>& rounds) {
    std::vector<double> wall, cpu, peak;
    for (const auto& f : rounds) {
        wall.push_back(f.wallSeconds);
        cpu.push_back(f.cpuSeconds);
        peak.push_back(f.peakMiB);
    }
    return {median(wall), median(cpu), median(peak)};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr, "usage: cli_output_weight ZENMORA_CAL [--rounds N] [-- COMMAND ARGUMENTS...]\n");
        return 2;
    }
    std::vector<std::string> command{args[0], "days", "1900-01-01", "2100-12-31", "--zone", "UTC", "--json"};
    int rounds = 7;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size()) {
            // atoi returns 0 for text that is no number, and max raises that to one round.
            rounds = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--") {
            // Keeps only the program path and replaces the default command with everything after
            // "--", so a later "--rounds" belongs to the measured program.
            command.assign(1, args[0]);
            command.insert(command.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
    }

    // mkdtemp writes the final name into this array, so it must be writable, and dir points into
    // it.
    char dirTemplate[] = "/tmp/zm-output-weight-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        std::perror("cli_output_weight: mkdtemp");
        return 1;
    }
    const std::string reference = std::string(dir) + "/output";
    run(command, reference);  // the bytes cat is given, and a warm start for both
    const auto bytes = std::filesystem::file_size(reference);
    const std::vector<std::string> cat{"cat", reference};

    std::vector<Figures> ours, cats;
    // Taking turns lets a slow drift in the machine's load fall on both programs alike.
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(run(command, "/dev/null"));
        cats.push_back(run(cat, "/dev/null"));
    }
    // Waits until the last round is over, since each cat reads the reference file in here.
    std::filesystem::remove_all(dir);

    const Figures a = medians(ours);
    const Figures b = medians(cats);
    std::string shown;
    // Starts at 1 to leave out the program path, which the heading replaces with a fixed name.
    for (std::size_t i = 1; i < command.size(); ++i) shown += " " + command[i];
    std::printf("zenmora-cal%s  beside  cat of its %ju bytes; medians of %d rounds\n", shown.c_str(),
                static_cast<std::uintmax_t>(bytes), rounds);
    std::printf("%-12s %10s %10s %14s\n", "", "wall s", "cpu s", "peak RSS MiB");
    std::printf("%-12s %10.3f %10.3f %14.1f\n", "zenmora-cal", a.wallSeconds, a.cpuSeconds, a.peakMiB);
    std::printf("%-12s %10.3f %10.3f %14.1f\n", "cat", b.wallSeconds, b.cpuSeconds, b.peakMiB);
    // A very short cat may register no processor time; the ratio is then shown as 0.0 instead of
    // dividing by zero.
    const auto ratio = [](double x, double y) { return y > 0 ? x / y : 0.0; };
    std::printf("%-12s %10.1f %10.1f %14.1f\n", "ratio", ratio(a.wallSeconds, b.wallSeconds),
                ratio(a.cpuSeconds, b.cpuSeconds), ratio(a.peakMiB, b.peakMiB));
    return 0;
}
