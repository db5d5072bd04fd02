/*
 * Builds, in memory and on disk, what the update tests feed to the code they check. Lists of Entry
 * values go through makeArchive and come back as tar bytes; KeyPair::sign covers such bytes with a
 * signature file, and publicKeyText gives the key that matches it. TemporaryDirectory owns a
 * directory, in which writeFile and makeInstallation lay out files and readFile and listTree look
 * at the result. Steps such as starting libsodium or writing an entry's header throw
 * std::runtime_error when they fail, so a test stops there instead of at a puzzling comparison.
 */
#pragma once

// Small fixtures of the update tests: archives built in memory, minisign key pairs and signatures
// made at run time, and temporary directories.
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zenmora::shell::update::testing {

namespace fs = std::filesystem;

// Describes one member of an archive before libarchive sees it. fifo and device have no helper
// below and are made by naming the kind; makeArchive only records them in a header, so nothing of
// the sort is created on disk and no special rights are needed.
struct Entry {
    enum class Kind { file, directory, symlink, hardlink, fifo, device };
    std::string path;
    Kind kind = Kind::file;
    std::string content;  // a file's bytes, or a link's target
    // makeArchive keeps the low twelve bits, which are the permissions with setuid, setgid and
    // sticky; the file type comes from `kind`.
    unsigned mode = 0644;
};

inline Entry file(std::string path, std::string content, unsigned mode = 0644) {
    return {std::move(path), Entry::Kind::file, std::move(content), mode};
}
inline Entry folder(std::string path, unsigned mode = 0755) {
    return {std::move(path), Entry::Kind::directory, {}, mode};
}
inline Entry symlink(std::string path, std::string target) {
    return {std::move(path), Entry::Kind::symlink, std::move(target), 0777};
}
inline Entry hardlink(std::string path, std::string target) {
    return {std::move(path), Entry::Kind::hardlink, std::move(target), 0644};
}

// The entries of a complete installation directory under zenmora-<version>/.
inline std::vector<Entry> installationEntries(const std::string& version, const std::string& programText = "new") {
    // The version goes into both the folder name and the marker file share/zenmora/installation.
    // The folders under share/ get no entries of their own, so unpacking has to create missing
    // parents. The installation tests erase entries by position (2 is the program, 4 the web
    // module, 5 the marker), so a change of order here must be followed there.
    const std::string root = "zenmora-" + version + "/";
    return {
        folder(root),
        folder(root + "bin/"),
        file(root + "bin/zenmora", programText, 0755),
        file(root + "bin/zenmora-cal", "cal", 0755),
        file(root + "bin/zenmora-web.so", "module", 0644),
        file(root + "share/zenmora/installation", "Zenmora " + version + "\n"),
        file(root + "share/applications/zenmora.desktop", "[Desktop Entry]\n"),
    };
}

// A tar archive of `entries` (pax format), gzip-compressed unless `gzip` is false.
inline std::vector<std::uint8_t> makeArchive(const std::vector<Entry>& entries, bool gzip = true) {
    // libarchive writes straight into this buffer and counts the bytes in `used`, so the finished
    // archive has to fit in 16 MiB. The vector must keep its memory until the writer is closed.
    std::vector<std::uint8_t> out(16 * 1024 * 1024);
    std::size_t used = 0;
    archive* writer = archive_write_new();
    // Format and filter have to be set before the archive is opened. The restricted pax format
    // adds extended headers just where a plain ustar header cannot hold an entry, such as a very
    // long path.
    archive_write_set_format_pax_restricted(writer);
    if (gzip) archive_write_add_filter_gzip(writer);
    // With 1 the last block keeps its real length and is not padded to a full block.
    archive_write_set_bytes_in_last_block(writer, 1);
    if (archive_write_open_memory(writer, out.data(), out.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(writer));
    for (const Entry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.path.c_str());
        archive_entry_set_perm(entry, item.mode & 07777);
        // A fixed time keeps the entry headers independent of the clock.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (item.kind) {
            case Entry::Kind::file:
                archive_entry_set_filetype(entry, AE_IFREG);
                // The header goes out before the data and states its length, so the size has to be
                // known here.
                archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
                break;
            case Entry::Kind::directory: archive_entry_set_filetype(entry, AE_IFDIR); break;
            case Entry::Kind::symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, item.content.c_str());
                break;
            case Entry::Kind::hardlink:
                // A hard link is a regular file header that names a target. It gets no size and no
                // data; its bytes are those of the entry it points to.
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, item.content.c_str());
                break;
            case Entry::Kind::fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
            case Entry::Kind::device:
                archive_entry_set_filetype(entry, AE_IFCHR);
                archive_entry_set_rdev(entry, makedev(1, 3));
                break;
        }
        if (archive_write_header(writer, entry) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(writer));
        if (item.kind == Entry::Kind::file && !item.content.empty())
            archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    // Closing flushes the compressor and writes the end of the archive, so `used` is final only
    // from here on, and the buffer can be cut to it.
    archive_write_close(writer);
    archive_write_free(writer);
    out.resize(used);
    return out;
}

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

inline std::string base64(std::string_view bytes) {
    // The length from libsodium counts the terminating zero: 3 bytes need 5 characters, four of
    // text and the zero. The encoder wants that room, and the zero is dropped afterwards.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

// The explicit size keeps zero bytes inside identifiers, keys and signatures, which a plain C
// string would end at.
inline std::string asString(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A throwaway minisign key pair, in the file formats minisign writes.
struct KeyPair {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secretKey{};

    static KeyPair make() {
        // sodium_init returns 1 when the library already runs, so only a negative value is a
        // failure and one test may make several pairs.
        if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
        KeyPair pair;
        randombytes_buf(pair.id.data(), pair.id.size());
        crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
        return pair;
    }

    // The base64 text of the public-key file, as ZM_UPDATE_PUBLIC_KEY holds it.
    std::string publicKeyText() const {
        // 2 marker bytes, 8 of identifier and 32 of key make 42 bytes, or 56 characters of base64.
        // With the comment line of 39 bytes and the last newline the file has 96 bytes, and
        // encoding it as a whole gives 128 characters.
        const std::string packed = "Ed" + asString(id.data(), id.size()) + asString(publicKey.data(), publicKey.size());
        return base64("untrusted comment: minisign public key\n" + base64(packed) + "\n");
    }

    // The base64 text of a signature file over `message`; `algorithm` "Ed" signs the message,
    // "ED" its BLAKE2b-512 hash.
    std::string sign(const std::vector<std::uint8_t>& message, std::string algorithm = "ED",
                     std::string trustedComment = "timestamp:1700000000\tfile:release.tar.gz") const {
        std::array<std::uint8_t, crypto_sign_BYTES> signature{};
        // Any value other than "Ed" takes the hashing branch but is still written into the file as
        // given. It should be two characters long, since the identifier is expected to start at
        // byte 2.
        if (algorithm == "Ed") {
            crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secretKey.data());
        } else {
            std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
            crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
            crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), secretKey.data());
        }
        // The second, global signature covers the 64 signature bytes followed by the trusted
        // comment, without its label and newline. Changing either breaks it; the algorithm marker
        // and the identifier are not covered.
        std::vector<std::uint8_t> covered(signature.begin(), signature.end());
        covered.insert(covered.end(), trustedComment.begin(), trustedComment.end());
        std::array<std::uint8_t, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr, covered.data(), covered.size(), secretKey.data());
        const std::string packed = algorithm + asString(id.data(), id.size()) + asString(signature.data(), signature.size());
        return base64("untrusted comment: signature from minisign secret key\n" + base64(packed) +
                      "\ntrusted comment: " + trustedComment + "\n" + base64(asString(global.data(), global.size())) +
                      "\n");
    }
};

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "zenmora-update-test-XXXXXX").string();
        // mkdtemp replaces the X characters inside `pattern`, so the path can be taken only after
        // the call.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        // A test may leave directories without owner rights, which remove_all could not empty. The
        // iterator enters a directory on the next increment, so the rights are added just in time.
        // Links are left out because fs::permissions follows them and would change a target that
        // may lie elsewhere. Errors end up in `ignored`, as a destructor must not throw.
        for (auto it = fs::recursive_directory_iterator(path_, ignored); !ignored && it != fs::end(it);
             it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    // A copy would delete the same tree a second time, perhaps while the other object still uses
    // it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened reads as empty text, so compare with text that is not empty when
// its existence matters.
inline std::string readFile(const fs::path& path) {
    std::ifstream in{path, std::ios::binary};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text, fs::perms mode = fs::perms{0644}) {
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement, so the content is on its way to
    // the file before the mode is set. Setting the mode explicitly makes it independent of the
    // umask.
    std::ofstream{path, std::ios::binary} << text;
    fs::permissions(path, mode);
}

// A complete installation directory on disk whose program holds `programText`.
inline void makeInstallation(const fs::path& directory, const std::string& version, const std::string& programText) {
    writeFile(directory / "bin" / "zenmora", programText, fs::perms{0755});
    writeFile(directory / "bin" / "zenmora-cal", "cal", fs::perms{0755});
    writeFile(directory / "share" / "zenmora" / "installation", "Zenmora " + version + "\n");
}

// Every path below `directory`, relative to it, sorted.
inline std::vector<std::string> listTree(const fs::path& directory) {
    // Sorting is by byte value: names that begin with a dot come before letters, and a directory
    // comes before what it holds. A directory that cannot be opened gives an empty list.
    std::vector<std::string> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(directory, ignored); !ignored && it != fs::end(it);
         it.increment(ignored))
        found.push_back(fs::relative(it->path(), directory).string());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace zenmora::shell::update::testing
