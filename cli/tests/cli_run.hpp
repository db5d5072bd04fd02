// Runs the real zenmora-cal binary and captures what a user would see.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zenmora::cli::testing {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Arguments are passed to exec as they are: no shell reads them. Standard output goes to a
// temporary file, or to `stdoutPath` (such as /dev/full) when one is given.
inline CliResult runCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                        const std::string& stdoutPath = {}) {
    char outPath[] = "/tmp/zm-cli-out-XXXXXX";
    char errPath[] = "/tmp/zm-cli-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!stdoutPath.empty()) {
            const int fd = open(stdoutPath.c_str(), O_WRONLY);
            if (fd < 0) _exit(126);
            dup2(fd, 1);
        } else {
            dup2(outFd, 1);
        }
        dup2(errFd, 2);
        if (!env.empty()) {
            // A test that sets the language starts from none, whatever the runner's locale.
            for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
        }
        for (const auto& assignment : env) putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> argv{const_cast<char*>(ZM_CLI_PATH)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(ZM_CLI_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(outFd);
    close(errFd);
    CliResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outPath), readFile(errPath)};
    unlink(outPath);
    unlink(errPath);
    return result;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Bad input: status 2, nothing on stdout, one line on stderr. Returns the run for further checks.
inline CliResult expectRefused(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    CliResult result = runCli(args);
    EXPECT_EQ(result.status, 2) << joined;
    EXPECT_EQ(result.out, "") << joined;
    EXPECT_EQ(linesOf(result.err).size(), 1u) << joined << ": " << result.err;
    return result;
}

}  // namespace zenmora::cli::testing
