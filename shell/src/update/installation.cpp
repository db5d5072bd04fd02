/*
 * Replaces an installation directory with an unpacked release, and starts the programs that this
 * and a restart need. Installer::install checks the target, then either does the work itself or,
 * when the parent folder is not writable, hands the archive to the helper, which calls installHere
 * with its own rights. installHere locks the parent folder, clears leftovers, unpacks into a
 * temporary directory beside the installation, checks the result and swaps the two. A successful
 * swap leaves the old installation in that temporary directory, whose destructor then deletes it.
 */
#include "shell/src/update/installation.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace zenmora::shell::update {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t maxCollectedErrors = 4096;

// Reads errno, so it must be called before anything else that may change it.
std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A directory of its own, removed with everything in it when this goes out of scope.
class TemporaryDirectory {
public:
    // Made inside `parent` with a name beginning `prefix`; `error` holds errno on failure.
    TemporaryDirectory(const fs::path& parent, const std::string& prefix, int& error) {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
        // afterwards holds the real name.
        std::string pattern = (parent / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = errno;
            return;
        }
        error = 0;
        path_ = pattern;
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    // Removes an existing directory the way this one is removed.
    static void removeNow(const fs::path& path) { TemporaryDirectory{path}; }
    // An empty path means that nothing was made. Errors are ignored here; a work directory left
    // beside an installation is tried again by removeLeftovers.
    ~TemporaryDirectory() {
        if (path_.empty()) return;
        // The iterator enters a folder only on the increment after visiting it, so the owner's
        // rights are added before its content is listed. Symbolic links are passed over because
        // changing permissions would reach their target.
        std::error_code ignored;
        // Folders a release made read-only must be opened up before their content can go.
        for (auto it = fs::recursive_directory_iterator(path_, ignored); !ignored && it != fs::end(it);
             it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    bool made() const { return !path_.empty(); }

private:
    // Takes over a directory that already exists, so that its destructor removes it.
    explicit TemporaryDirectory(fs::path path) : path_{std::move(path)} {}

    fs::path path_;
};

// The pointers borrow the strings' storage, so `arguments` must stay alive and unchanged while the
// result is used. The closing null is the end mark the spawn calls need.
std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// Goes by names alone, without looking at the disk. /opt/zenmora/bin/zenmora gives /opt/zenmora,
// and /opt/zenmora/libexec/zenmora/zenmora-update-helper gives the same after climbing one folder
// more.
std::optional<fs::path> installationOf(const fs::path& program) {
    const fs::path folder = program.parent_path();
    if (program.filename() == "zenmora" && folder.filename() == "bin") return folder.parent_path();
    if (program.filename() == "zenmora-update-helper" && folder.filename() == "zenmora" &&
        folder.parent_path().filename() == "libexec")
        return folder.parent_path().parent_path();
    return std::nullopt;
}

bool isPackageManaged(const fs::path& directory) {
    // Normalising first resolves "..", so /usr/local/../lib counts as /usr/lib. The slash in each
    // prefix keeps /usr/localfoo managed and /usrfoo not.
    const std::string path = directory.lexically_normal().string();
    if (path == "/usr" || path == "/usr/") return true;
    return path.starts_with("/usr/") && path != "/usr/local" && !path.starts_with("/usr/local/");
}

Outcome swapDirectories(const fs::path& current, const fs::path& replacement) {
    if (::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, current.c_str(), RENAME_EXCHANGE) == 0)
        return Outcome::success();
    // These three errors mean that the exchange itself is not supported, and the plain renames
    // below take over. With any other error nothing has moved, and the attempt ends.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Outcome::failure(systemError("cannot put the new installation in place"));

    // No atomic exchange on this file system: the old one steps aside for an instant.
    const fs::path aside = replacement.string() + ".previous";
    if (::rename(current.c_str(), aside.c_str()) != 0)
        return Outcome::failure(systemError("cannot move the old installation aside"));
    if (::rename(replacement.c_str(), current.c_str()) != 0) {
        // The text is made before the undo, whose rename could overwrite errno.
        const std::string error = systemError("cannot put the new installation in place");
        if (::rename(aside.c_str(), current.c_str()) != 0)
            return Outcome::failure(error + "; the old installation is left at " + aside.string());
        return Outcome::failure(error);
    }
    if (::rename(aside.c_str(), replacement.c_str()) != 0) {
        // The new installation is in place; the old one is only left where the caller's cleanup
        // finds it too, since both lie in the same temporary directory.
    }
    return Outcome::success();
}

bool mayWrite(const fs::path& directory) {
    // Making or renaming entries in a directory takes search permission as well as write
    // permission.
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

Outcome Installer::install(const Release& release) {
    // Checked before the helper is involved, so that a hopeless request does not ask for a
    // password.
    if (Outcome allowed = checkTarget(release); !allowed.ok()) return allowed;
    // The parent is what matters, since the swap renames entries there.
    if (!settings_.canWrite(settings_.directory.parent_path())) return installThroughHelper(release);
    return installHere(release);
}

Outcome Installer::checkTarget(const Release& release) const {
    const fs::path& directory = settings_.directory;
    if (directory.empty()) return Outcome::failure("this program is not inside an installation directory");
    if (isPackageManaged(directory)) return Outcome::failure(std::string{packageManagerError});
    if (Outcome installed = checkInstallationDirectory(directory); !installed.ok()) return installed;
    // An equal version is refused as well: with 1.4.0 running, an offer of 1.4.0 fails and 1.5.0
    // passes.
    if (compareVersions(release.version, settings_.running) <= 0)
        return Outcome::failure("version " + release.version.text() + " is not newer than the installed " +
                                settings_.running.text());
    return Outcome::success();
}

Outcome Installer::installHere(const Release& release) {
    // Repeated here because the helper calls this method directly, without install().
    if (Outcome allowed = checkTarget(release); !allowed.ok()) return allowed;
    const fs::path& directory = settings_.directory;

    // One installation at a time beside this directory, whichever process runs it; under the lock,
    // what an interrupted one left behind is no one's and can go.
    const int parent = ::open(directory.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return Outcome::failure(systemError("cannot open the folder of " + directory.string()));
    // Closing the descriptor releases the lock. It is declared before the work directory and so
    // destroyed after it, which keeps the lock held while the old installation is deleted.
    struct ParentLock {
        int fd;
        ~ParentLock() { ::close(fd); }
    } lock{parent};
    while (::flock(parent, LOCK_EX) != 0)
        if (errno != EINTR) return Outcome::failure(systemError("cannot lock the folder of " + directory.string()));
    // Must run before the work directory is made, as that one carries the same prefix and would be
    // removed too.
    removeLeftovers(directory.parent_path());

    // Beside the installation, so that the swap is a rename on one file system.
    int error = 0;
    TemporaryDirectory work{directory.parent_path(), std::string{workPrefix}, error};
    if (!work.made()) {
        // Puts back the error that mkdtemp left, because systemError reads errno.
        errno = error;
        return Outcome::failure(systemError("cannot write beside " + directory.string()));
    }

    auto unpacked = unpackRelease(release.archive, work.path(), settings_.limits);
    if (!unpacked.ok()) return Outcome::failure(unpacked.error());
    // checkTarget judged only the offered version, so an archive that holds another one has to be
    // stopped here. A version that cannot be parsed counts as a mismatch.
    const auto folderVersion = parseVersion(unpacked.value().version);
    if (!folderVersion || compareVersions(*folderVersion, release.version) != 0)
        return Outcome::failure("the archive holds version " + unpacked.value().version + ", not the offered " +
                                release.version.text());
    if (Outcome complete = checkReleaseDirectory(unpacked.value().folder); !complete.ok())
        return Outcome::failure("the archive is not a complete installation: " + complete.error());
    // The installation directory keeps its own permissions, so a shared one stays readable.
    struct stat old {};
    // The mask drops write permission for group and others and the special bits: 0775 becomes
    // 0755, while 0700 stays.
    if (::stat(directory.c_str(), &old) == 0) ::chmod(unpacked.value().folder.c_str(), old.st_mode & 0755);
    return swapDirectories(directory, unpacked.value().folder);
}

// The caller must hold the lock on the parent, or this could delete the work directory of an
// installation still running. Names are collected first, so that nothing is deleted while the
// folder is being listed.
void Installer::removeLeftovers(const fs::path& parent) {
    std::error_code error;
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(workPrefix) && entry.is_directory(error) && !entry.is_symlink(error))
            leftovers.push_back(entry.path());
    }
    for (const fs::path& leftover : leftovers) TemporaryDirectory::removeNow(leftover);
}

Outcome Installer::installThroughHelper(const Release& release) {
    if (settings_.helper.empty()) return Outcome::failure("administrator rights are needed and there is no helper");
    // A relative TMPDIR is ignored in favour of /tmp, so the helper gets an absolute archive path.
    const char* temporary = std::getenv("TMPDIR");
    int error = 0;
    TemporaryDirectory work{temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp", "zenmora-update-",
                            error};
    if (!work.made()) {
        errno = error;
        return Outcome::failure(systemError("cannot keep the archive for the helper"));
    }
    const fs::path archive = work.path() / "release.tar.gz";
    // O_EXCL and O_NOFOLLOW make sure that this call creates the file, and 0600 keeps it to this
    // user.
    const int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Outcome::failure(systemError("cannot keep the archive for the helper"));
    std::size_t done = 0;
    // write may take only part of the data, so each round goes on from what is already stored.
    while (done < release.archive.size()) {
        const ssize_t put = ::write(fd, release.archive.data() + done, release.archive.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ::close(fd);
            return Outcome::failure(systemError("cannot keep the archive for the helper"));
        }
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
    // The helper reads these arguments by position, so their order must match its main. run()
    // waits for it, which keeps the archive in place until the helper is done.
    return privileged_.run({settings_.helper.string(), "--install", archive.string(), "--signature",
                            release.signature, "--version", release.version.text()});
}

// Keeps only the last line of the error output as the message. Trailing line ends are cut first,
// or the search would find the final one and leave nothing: "note\nfailed\n" becomes "failed".
Outcome PkexecRunner::run(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"pkexec"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string errors;
    const int status = runProgram(command, &errors);
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) errors.pop_back();
    if (const auto lastLine = errors.rfind('\n'); lastLine != std::string::npos) errors.erase(0, lastLine + 1);
    switch (status) {
        case 0: return Outcome::success();
        case -1: return Outcome::failure("pkexec could not be started" + (errors.empty() ? "" : ": " + errors));
        // pkexec's own answers: the request was dismissed, or the user was not authorised.
        case 126:
        case 127: return Outcome::failure("administrator rights were refused");
        default: return Outcome::failure(errors.empty() ? "the update helper failed" : errors);
    }
}

int runProgram(const std::vector<std::string>& arguments, std::string* errors) {
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on standard error does not inherit close-on-exec, so the child keeps that one while
    // the pipe's original ends close when it starts.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv = argumentVector(arguments);
    pid_t child = -1;
    // Searches PATH, and returns the error number instead of setting errno.
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        if (errors != nullptr) *errors = std::strerror(spawned);
        return -1;
    }
    char buffer[512];
    // Ends when the last write end closes, which is why this process closed its own above. Reading
    // goes on past the limit, as a full pipe would block the child and the wait below.
    while (true) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // The limit is tested before a piece is added, so the text can reach 4095 + 512 = 4607
        // bytes.
        if (errors != nullptr && errors->size() < maxCollectedErrors) errors->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Success means only that the program was started, not how it ended. There is no PATH search, so
// the first argument must be a path, and the list must not be empty.
Outcome startProgram(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the new program outlives this one.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv = argumentVector(arguments);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return Outcome::failure("cannot start " + arguments.front() + ": " + std::strerror(spawned));
    return Outcome::success();
}

}  // namespace zenmora::shell::update
