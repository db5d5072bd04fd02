// Signatures come from the network beside the archive: any text must be refused unless it verifies,
// and nothing a fuzzer makes verifies against a key it does not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/src/update/minisign.hpp"

namespace {
constexpr const char* makersKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgODQ5QTQ2NDBBQkQ1MTJDQgpSV1RMRXRXclFFYWFoTmpiM3d5elQ0U1ovRVJ3S1JrS2VPc29YckdDWS9rVW80TkRTLzh6ZkQ3cQo=";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenmora::shell::update;
    // The maker's key; the signature text is the input, the message a fixed one.
    static const PublicKey key = readPublicKey(makersKey).value();
    static const std::uint8_t message[] = "zenmora";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (verifySignature(key, text, message).ok()) std::abort();
    (void)readPublicKey(text);
    return 0;
}
