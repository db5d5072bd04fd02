/*
 * Overrides update settings from environment variables, leaving each field as it was when its
 * variable is unset or empty.
 */
#include "shell/tests/update/test_settings.hpp"

#include <cstdlib>
#include <string>

namespace zenmora::shell::update {
namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

void applyTestEnvironment(Settings& settings) {
    if (const char* endpoint = variable("ZENMORA_TEST_UPDATE_ENDPOINT")) settings.endpoint = endpoint;
    if (const char* key = variable("ZENMORA_TEST_UPDATE_PUBLIC_KEY")) settings.publicKey = key;
    if (const char* ca = variable("ZENMORA_TEST_UPDATE_CA_FILE")) settings.caFile = ca;
    if (const char* bound = variable("ZENMORA_TEST_UPDATE_MAX_ARCHIVE_BYTES")) {
        // Text that does not start with a number reads as 0, which makes both bounds 0.
        settings.maxArchiveBytes = static_cast<std::size_t>(std::strtoull(bound, nullptr, 10));
        // Unpacked data may take four times the archive bound: 1000 gives 4000.
        settings.unpackLimits.maxBytes = static_cast<std::uint64_t>(settings.maxArchiveBytes) * 4;
    }
}

}  // namespace zenmora::shell::update
