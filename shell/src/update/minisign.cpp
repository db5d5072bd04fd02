/*
 * Reads minisign public keys and checks minisign signatures over bytes in memory, with libsodium
 * doing the base64 and the cryptography. Both kinds of file arrive wrapped in base64 as a whole,
 * so decoding happens twice: once for the file, then for the binary lines inside it. The lines are
 * views into the decoded file, which has to stay alive while they are used. A signature passes
 * only when its form, key identifier, message signature and global signature all hold.
 */
#include "shell/src/update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace zenmora::shell::update {
namespace {

constexpr std::string_view untrustedPrefix = "untrusted comment: ";
constexpr std::string_view trustedPrefix = "trusted comment: ";
// A signature file is four short lines; its base64 form is a few hundred characters.
constexpr std::size_t maxSignatureText = 4096;

// The static runs sodium_init once, even when several threads arrive together, and keeps the
// result for the life of the process. sodium_init gives 1 when the library was already started,
// hence the test for >= 0.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Strict base64 (the standard alphabet with padding, nothing else in between).
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    // Four characters hold up to three bytes, and the extra 3 leaves room for a remainder. The 56
    // characters of a key line get a 45-byte buffer for their 42 bytes.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // With no characters to ignore, decoding stops at the first foreign one. Because `end` is
    // passed, libsodium reports that place rather than an error, so the comparison is what refuses
    // trailing text, even a line break.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The lines of a small text file; a final line break is optional, and "\r\n" counts as one.
std::vector<std::string_view> linesOf(std::string_view text) {
    // "a\nb\n" gives two lines, since nothing is left after the last break, while "a\n\n" gives
    // "a" and an empty line. The line counts checked by the callers depend on this.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Expected<PublicKey> readPublicKey(std::string_view base64File) {
    using Result = Expected<PublicKey>;
    const auto file = decodeBase64(base64File);
    if (!file) return Result::failure("the public key is not base64");
    const auto lines = linesOf(asText(*file));
    if (lines.size() != 2 || !lines[0].starts_with(untrustedPrefix))
        return Result::failure("the public key is not a minisign public-key file");
    const auto packed = decodeBase64(lines[1]);
    // The 42 bytes are the algorithm at 0 and 1, the identifier from 2 and the key from 10. The
    // size must be settled before any of them is read.
    if (!packed || packed->size() != 2 + 8 + 32) return Result::failure("the public key's key line is malformed");
    if ((*packed)[0] != 'E' || (*packed)[1] != 'd') return Result::failure("the public key is not an Ed25519 key");
    PublicKey key;
    std::copy_n(packed->begin() + 2, 8, key.id.begin());
    std::copy_n(packed->begin() + 10, 32, key.key.begin());
    return key;
}

Outcome verifySignature(const PublicKey& key, std::string_view base64Signature,
                        std::span<const std::uint8_t> message) {
    if (!sodiumReady()) return Outcome::failure("the signature library could not start");
    // Tested before decoding, so that an oversized text costs no allocation.
    if (base64Signature.size() > maxSignatureText) return Outcome::failure("the signature is too long");
    const auto file = decodeBase64(base64Signature);
    if (!file) return Outcome::failure("the signature is not base64");
    const auto lines = linesOf(asText(*file));
    if (lines.size() != 4 || !lines[0].starts_with(untrustedPrefix) || !lines[2].starts_with(trustedPrefix))
        return Outcome::failure("the signature is not a minisign signature file");

    const auto packed = decodeBase64(lines[1]);
    // crypto_sign_BYTES is 64, which makes 74 bytes, laid out like the key line with the signature
    // from 10.
    if (!packed || packed->size() != 2 + 8 + crypto_sign_BYTES)
        return Outcome::failure("the signature's signature line is malformed");
    // Only the case of the second letter tells the two forms apart, and it selects what was
    // signed: the message or its hash.
    const bool legacy = (*packed)[0] == 'E' && (*packed)[1] == 'd';
    const bool prehashed = (*packed)[0] == 'E' && (*packed)[1] == 'D';
    if (!legacy && !prehashed) return Outcome::failure("the signature's algorithm is not Ed25519");
    // The identifier is only a label that allows a clearer error; the proof is the verification
    // with the key below.
    if (!std::equal(key.id.begin(), key.id.end(), packed->begin() + 2))
        return Outcome::failure("the signature was made with another key");
    const std::uint8_t* signature = packed->data() + 10;

    int verified = -1;
    if (legacy) {
        verified = crypto_sign_verify_detached(signature, message.data(), message.size(), key.key.data());
    } else {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
        // The length is part of the BLAKE2b computation, so a shorter output would be a different
        // hash and not a prefix. It has to be the full 64 bytes the signer used, without a key.
        crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(signature, hash.data(), hash.size(), key.key.data());
    }
    if (verified != 0) return Outcome::failure("the signature does not match the archive");

    // The global signature covers the signature and the trusted comment, so neither can be swapped.
    const auto global = decodeBase64(lines[3]);
    if (!global || global->size() != crypto_sign_BYTES)
        return Outcome::failure("the signature's global signature is malformed");
    const std::string_view comment = lines[2].substr(trustedPrefix.size());
    // The order has to match the signer's: the 64 signature bytes, then the comment without its
    // prefix or line break. A comment of 20 characters makes 84 bytes.
    std::vector<std::uint8_t> covered(signature, signature + crypto_sign_BYTES);
    covered.insert(covered.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), covered.data(), covered.size(), key.key.data()) != 0)
        return Outcome::failure("the signature's trusted comment does not match");
    return Outcome::success();
}

}  // namespace zenmora::shell::update
