#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/src/lib/outcome.hpp"
#include "shell/src/update/expected.hpp"

namespace zenmora::shell::update {

// A minisign public key: its 8-byte identifier and the Ed25519 key.
struct PublicKey {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> key{};
};

// The key from the base64 text of a minisign public-key file (an "untrusted comment:" line and the
// line with "Ed", the identifier and the key in base64), as the build carries it.
Expected<PublicKey> readPublicKey(std::string_view base64File);

// Checks the base64 text of a minisign signature file against `message`: the key identifier, the
// signature ("Ed" over the message itself, "ED" over its BLAKE2b-512 hash) and the global signature
// that binds the trusted comment to it. Every malformed or mismatching part is an error.
Outcome verifySignature(const PublicKey& key, std::string_view base64Signature,
                        std::span<const std::uint8_t> message);

}  // namespace zenmora::shell::update
