/*
 * Unpacks a gzip-compressed tar held in memory into a directory, and checks that a directory has
 * the shape of an installation or a release. unpackRelease reads one header after another and
 * hands each entry to a single Unpacker, which carries the root folder's name, the byte and entry
 * counts and the files written so far from entry to entry. Paths are split into checked components
 * and then walked one directory descriptor at a time, so that no step passes through a symbolic
 * link. The folders' final modes are set by finish, which must come after the last entry. The
 * first failure ends the run and leaves what was already written in place.
 */
#include "shell/src/update/archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "shell/src/update/version.hpp"

namespace zenmora::shell::update {
namespace {

constexpr std::size_t maxPathBytes = 4096;
constexpr std::size_t maxNameBytes = 255;

struct ArchiveReader {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// Owns one descriptor and closes it when it goes; -1 means none. It can be moved but not copied,
// so no descriptor is closed twice.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_{fd} {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_{other.fd_} { other.fd_ = -1; }
    // Swapping hands the old descriptor to `other`, whose destructor closes it.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// libarchive may have no text for the error, hence the fallback.
std::string damaged(archive* reader) {
    const char* detail = archive_error_string(reader);
    return std::string{"the archive is damaged: "} + (detail != nullptr ? detail : "unreadable data");
}

// Reads errno, so it has to be called before another system call can change it.
std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The components of an archive path, without empty and "." components; nothing for an absolute
// path, a ".." anywhere or an over-long path or name.
std::optional<std::vector<std::string>> components(std::string_view path) {
    // An empty path is refused here, and one that names only its own place, such as "." or "./",
    // is refused at the end because no parts remain.
    if (path.empty() || path.front() == '/' || path.size() > maxPathBytes) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With "a/./b" the parts seen are "a", "." and "b", giving {a, b}. A trailing slash, as in
    // "a/", makes one more round with an empty part at start == size, which is why the condition
    // is <= and not <; once start is past the end the loop must stop, as substr would throw.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (part.size() > maxNameBytes) return std::nullopt;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

// Gives one spelling per path, so that "a//b" and "./a/b" are the same key in files_.
std::string joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    return path;
}

// Opens the directory `parts[0..count)` below `root`, making missing ones; never follows a link.
Expected<FileDescriptor> openDirectory(int root, const std::vector<std::string>& parts, std::size_t count) {
    // Works on a duplicate, so that closing `current` on the way down leaves the caller's `root`
    // open.
    FileDescriptor current{::dup(root)};
    if (!current.valid()) return Expected<FileDescriptor>::failure(systemError("cannot open the target directory"));
    for (std::size_t i = 0; i < count; ++i) {
        // A name that exists already is accepted here whatever it is; the openat below then fails
        // unless it is a real folder.
        if (::mkdirat(current.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST)
            return Expected<FileDescriptor>::failure(systemError("cannot make the folder " + parts[i]));
        // O_NOFOLLOW covers only the last component of a path, so each component is opened on its
        // own, relative to the folder before it. A link unpacked earlier therefore cannot redirect
        // a later entry.
        FileDescriptor next{::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (!next.valid())
            return Expected<FileDescriptor>::failure(systemError("cannot enter the folder " + parts[i]));
        // After the swap `next` holds the parent folder, which is closed at the end of this round.
        current = std::move(next);
    }
    return current;
}

// Takes the entries in archive order and keeps what later ones are judged by. It borrows `root`,
// which must stay open until finish has run.
class Unpacker {
public:
    Unpacker(int root, const UnpackLimits& limits) : root_{root}, limits_{limits} {}

    Outcome entry(archive* reader, archive_entry* entry);
    Outcome finish();
    const std::string& folder() const { return folder_; }

private:
    Outcome checkRoot(const std::vector<std::string>& parts, bool isDirectory);
    Outcome writeFile(archive* reader, int parent, const std::string& name, mode_t mode);
    Outcome fail(const std::string& path, const std::string& why) {
        return Outcome::failure("the archive entry \"" + path + "\" " + why);
    }

    int root_;
    UnpackLimits limits_;
    std::string folder_;
    std::size_t entries_ = 0;
    // Never above maxBytes while entries are still being taken, since writeFile fails as soon as
    // it passes the limit and a failure ends the unpacking.
    std::uint64_t written_ = 0;
    std::set<std::string> files_;  // regular files unpacked so far, by path
    // Only folders with an entry of their own are listed; those made on the way to a file keep the
    // mode they were created with.
    std::vector<std::pair<std::vector<std::string>, mode_t>> directories_;
};

// The first entry settles the folder's name and all later ones must start with it: after
// "zenmora-1.2.3/bin", an entry "zenmora-1.2.4/bin" is refused.
Outcome Unpacker::checkRoot(const std::vector<std::string>& parts, bool isDirectory) {
    if (folder_.empty()) {
        if (!isReleaseFolderName(parts.front()))
            return Outcome::failure("the archive's root holds \"" + parts.front() +
                                    "\", not one folder named zenmora-<version>");
        folder_ = parts.front();
    } else if (parts.front() != folder_) {
        return Outcome::failure("the archive's root holds more than the folder " + folder_);
    }
    if (parts.size() == 1 && !isDirectory) return Outcome::failure("the archive's " + folder_ + " is not a folder");
    return Outcome::success();
}

Outcome Unpacker::entry(archive* reader, archive_entry* entry) {
    // Counted before anything else, so every kind of entry uses up the limit: with maxEntries
    // 20000 the 20001st fails.
    if (++entries_ > limits_.maxEntries) return Outcome::failure("the archive holds too many entries");
    const char* rawPath = archive_entry_pathname(entry);
    const std::string path = rawPath != nullptr ? rawPath : "";
    const auto parts = components(path);
    if (!parts) return fail(path, "has an absolute path, \"..\" or an over-long name");

    const mode_t type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    // An entry with a hard link target is treated as a link, whatever type its header gives.
    const bool isDirectory = hardlink == nullptr && type == AE_IFDIR;
    if (Outcome root = checkRoot(*parts, isDirectory); !root.ok()) return root;

    const mode_t permissions = archive_entry_perm(entry);
    // Refused rather than masked: the 0755 mask below would drop these bits without a word.
    if ((archive_entry_mode(entry) & (S_ISUID | S_ISGID)) != 0) return fail(path, "sets a set-id bit");
    // Nobody but the owner may change an installed program.
    const mode_t mode = permissions & 0755;

    if (isDirectory) {
        auto directory = openDirectory(root_, *parts, parts->size());
        if (!directory.ok()) return Outcome::failure(directory.error());
        // The owner's bits are added so that finish can open the folder again and the owner can
        // still work in it.
        directories_.emplace_back(*parts, mode | 0700);
        return Outcome::success();
    }

    auto parent = openDirectory(root_, *parts, parts->size() - 1);
    if (!parent.ok()) return Outcome::failure(parent.error());
    const std::string& name = parts->back();
    const std::string normalised = joined(*parts);

    // Only names in files_ qualify as targets, so a hard link cannot reach a folder, a symbolic
    // link or anything that was in the directory before. The new name shares the target's data and
    // mode, and joins files_ so that a later link may name it.
    if (hardlink != nullptr) {
        const auto target = components(hardlink);
        if (!target || target->front() != folder_ || !files_.contains(joined(*target)))
            return fail(path, "is a hard link to something that is not a file unpacked before it");
        auto targetParent = openDirectory(root_, *target, target->size() - 1);
        if (!targetParent.ok()) return Outcome::failure(targetParent.error());
        if (::linkat(targetParent.value().get(), target->back().c_str(), parent.value().get(), name.c_str(), 0) != 0)
            return Outcome::failure(systemError("cannot link " + normalised));
        files_.insert(normalised);
        return Outcome::success();
    }

    switch (type) {
        case AE_IFREG: {
            const la_int64_t size = archive_entry_size(entry);
            // Checks the declared size before the file is created. The negative case goes first
            // because the cast would turn it into a huge number; the subtraction cannot wrap, as
            // written_ is at most maxBytes. With a limit of 100 and 60 written, 40 more pass and
            // 41 fail.
            if (size < 0 || static_cast<std::uint64_t>(size) > limits_.maxBytes - written_)
                return Outcome::failure("the archive unpacks to more than the allowed size");
            if (Outcome written = writeFile(reader, parent.value().get(), name, mode); !written.ok()) return written;
            files_.insert(normalised);
            return Outcome::success();
        }
        case AE_IFLNK: {
            const char* rawTarget = archive_entry_symlink(entry);
            const std::string target = rawTarget != nullptr ? rawTarget : "";
            // Relative and without "..": the link can only point at its own folder or below it.
            if (!components(target) || target.size() > maxPathBytes)
                return fail(path, "is a symbolic link that leaves its folder");
            if (::symlinkat(target.c_str(), parent.value().get(), name.c_str()) != 0)
                return Outcome::failure(systemError("cannot make the link " + normalised));
            return Outcome::success();
        }
        default:
            return fail(path, "is neither a file, a folder nor a link");
    }
}

// O_EXCL makes a second entry for the same path fail instead of overwriting the first. The owner's
// read and write bits are only for the time of writing; the entry's own mode is set at the end.
Outcome Unpacker::writeFile(archive* reader, int parent, const std::string& name, mode_t mode) {
    FileDescriptor file{
        ::openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode | 0600)};
    if (!file.valid()) return Outcome::failure(systemError("cannot write " + name));
    std::vector<char> buffer(64 * 1024);
    while (true) {
        const la_ssize_t read = archive_read_data(reader, buffer.data(), buffer.size());
        if (read < 0) return Outcome::failure(damaged(reader));
        if (read == 0) break;
        written_ += static_cast<std::uint64_t>(read);
        // Counts the bytes really read, and does so before writing them, so the block that passes
        // the limit never reaches the disk.
        if (written_ > limits_.maxBytes) return Outcome::failure("the archive unpacks to more than the allowed size");
        // write may take only part of the block or be interrupted by a signal; the loop carries on
        // from `done` until the whole block is out.
        for (la_ssize_t done = 0; done < read;) {
            const ssize_t put = ::write(file.get(), buffer.data() + done, static_cast<std::size_t>(read - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return Outcome::failure(systemError("cannot write " + name));
            }
            done += put;
        }
    }
    // The mode given to openat is reduced by the process's umask; fchmod sets it exactly, for
    // example 0755 for an entry with 0775.
    if (::fchmod(file.get(), mode) != 0) return Outcome::failure(systemError("cannot set the mode of " + name));
    return Outcome::success();
}

Outcome Unpacker::finish() {
    if (folder_.empty()) return Outcome::failure("the archive is empty");
    // Folders get their own modes last, so a read-only folder could still be filled.
    for (auto it = directories_.rbegin(); it != directories_.rend(); ++it) {
        auto directory = openDirectory(root_, it->first, it->first.size());
        if (!directory.ok()) return Outcome::failure(directory.error());
        if (::fchmod(directory.value().get(), it->second) != 0)
            return Outcome::failure(systemError("cannot set the mode of " + joined(it->first)));
    }
    return Outcome::success();
}

}  // namespace

// "zenmora-1.2.3" passes when parseVersion accepts "1.2.3"; the bare prefix leaves it an empty
// text to judge.
bool isReleaseFolderName(std::string_view name) {
    constexpr std::string_view prefix = "zenmora-";
    return name.starts_with(prefix) && parseVersion(name.substr(prefix.size())).has_value();
}

Expected<UnpackedRelease> unpackRelease(std::span<const std::uint8_t> bytes, const std::filesystem::path& into,
                                        const UnpackLimits& limits) {
    using Result = Expected<UnpackedRelease>;
    // The reader works directly on `bytes`, which must stay unchanged until this function returns.
    std::unique_ptr<archive, ArchiveReader> reader{archive_read_new()};
    if (!reader) return Result::failure("the archive reader could not start");
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return Result::failure("the archive is not a gzip-compressed tar archive");

    // O_NOFOLLOW makes this fail when `into` is itself a symbolic link.
    FileDescriptor root{::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (!root.valid()) return Result::failure(systemError("cannot open " + into.string()));
    Unpacker unpacker{root.get(), limits};

    // The filter is known only once a header has been read, so it is checked after the first one.
    // Until then a read error is reported as a wrong format, afterwards as damage.
    bool checkedFilter = false;
    while (true) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // A warning still delivers a usable entry, so unpacking goes on.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            if (!checkedFilter) return Result::failure("the archive is not a gzip-compressed tar archive");
            return Result::failure(damaged(reader.get()));
        }
        if (!checkedFilter) {
            // libarchive reads an uncompressed tar too; a release is always gzip-compressed.
            if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP)
                return Result::failure("the archive is not a gzip-compressed tar archive");
            checkedFilter = true;
        }
        if (Outcome unpacked = unpacker.entry(reader.get(), entry); !unpacked.ok())
            return Result::failure(unpacked.error());
    }
    if (!checkedFilter) return Result::failure("the archive is empty or not a gzip-compressed tar archive");
    if (Outcome finished = unpacker.finish(); !finished.ok()) return Result::failure(finished.error());
    const std::string& folder = unpacker.folder();
    // The version is the folder's name without its prefix: "zenmora-1.2.3" gives "1.2.3".
    return UnpackedRelease{folder.substr(std::string_view{"zenmora-"}.size()), into / folder};
}

Outcome checkInstallationDirectory(const std::filesystem::path& directory) {
    struct stat program {};
    const std::filesystem::path binary = directory / "bin" / "zenmora";
    // lstat looks at the name itself, so a symbolic link does not count even when it leads to a
    // regular file. The same holds for the marker and the web module.
    if (::lstat(binary.c_str(), &program) != 0 || !S_ISREG(program.st_mode))
        return Outcome::failure(directory.string() + " holds no bin/zenmora");
    if ((program.st_mode & S_IXUSR) == 0) return Outcome::failure(binary.string() + " is not executable");
    struct stat marker {};
    const std::filesystem::path markerPath = directory / installationMarker;
    if (::lstat(markerPath.c_str(), &marker) != 0 || !S_ISREG(marker.st_mode))
        return Outcome::failure(directory.string() + " is not a Zenmora installation directory");
    return Outcome::success();
}

// Adds the module to the installation check instead of putting it there, so that an installation
// without the module still passes checkInstallationDirectory.
Outcome checkReleaseDirectory(const std::filesystem::path& directory) {
    if (Outcome installation = checkInstallationDirectory(directory); !installation.ok()) return installation;
    struct stat module {};
    const std::filesystem::path modulePath = directory / "bin" / "zenmora-web.so";
    if (::lstat(modulePath.c_str(), &module) != 0 || !S_ISREG(module.st_mode))
        return Outcome::failure(directory.string() + " holds no bin/zenmora-web.so");
    return Outcome::success();
}

}  // namespace zenmora::shell::update
