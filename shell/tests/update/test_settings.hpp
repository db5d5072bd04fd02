#pragma once

#include "shell/src/update/service.hpp"

namespace zenmora::shell::update {

// Test programs only: the update endpoint, public key, extra certificate authorities and archive
// bound from ZENMORA_TEST_UPDATE_ENDPOINT, ZENMORA_TEST_UPDATE_PUBLIC_KEY, ZENMORA_TEST_UPDATE_CA_FILE
// and ZENMORA_TEST_UPDATE_MAX_ARCHIVE_BYTES, so that a test can serve on a port and sign with a key
// it made at run time. Never linked into a program that is installed.
void applyTestEnvironment(Settings& settings);

}  // namespace zenmora::shell::update
