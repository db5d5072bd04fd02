/*
 * Checks the reading of minisign keys and the verification of signatures against keys made at run
 * time. The Signatures fixture signs a small archive with its own key pair, and the tests then
 * change the signature, the archive or the signer and expect a refusal. edited() and editedLine()
 * undo the outer base64, and for single lines the inner one too, so a change hits one chosen byte
 * and the result is encoded properly again. The last tests cover key files, including the one in
 * the source tree and the key built into the program.
 */
#include "shell/src/update/minisign.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/src/update/build_settings.hpp"
#include "shell/tests/update/fixtures.hpp"

namespace zenmora::shell::update {
namespace {

using namespace testing;

// Decodes the base64 text of a minisign file, changes it and encodes it again.
std::string edited(const std::string& base64File, const std::function<void(std::string&)>& edit) {
    // Decoded text is shorter than its base64, so a buffer of the input's size is enough: a
    // default signature file has 404 characters and decodes to 302 bytes.
    std::vector<unsigned char> bytes(base64File.size());
    std::size_t length = 0;
    sodium_base642bin(bytes.data(), bytes.size(), base64File.data(), base64File.size(), nullptr, &length, nullptr,
                      sodium_base64_VARIANT_ORIGINAL);
    std::string text(reinterpret_cast<const char*>(bytes.data()), length);
    edit(text);
    return base64(text);
}

// The line `index` of a file's text, decoded from base64, changed and encoded again.
std::string editedLine(const std::string& base64File, std::size_t index,
                       const std::function<void(std::string&)>& edit) {
    return edited(base64File, [&](std::string& text) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        std::vector<unsigned char> bytes(line.size());
        std::size_t length = 0;
        sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL);
        std::string decoded(reinterpret_cast<const char*>(bytes.data()), length);
        edit(decoded);
        // The replacement may differ in length, for example after a byte was removed; the newline
        // at `end` is outside the replaced range and stays.
        text.replace(start, end - start, base64(decoded));
    });
}

class Signatures : public ::testing::Test {
protected:
    // `key` is read from `signer`, so the order of these members matters. make() also starts
    // libsodium. A fixture is built anew for each test, so each one works with its own key pair.
    KeyPair signer = KeyPair::make();
    PublicKey key = readPublicKey(signer.publicKeyText()).value();
    std::vector<std::uint8_t> archive = makeArchive(installationEntries("0.2.0"));
};

TEST_F(Signatures, AcceptsLegacyAndPrehashedSignatures) {
    // "Ed" signs the archive itself and "ED" its BLAKE2b-512 hash; one verifySignature call has to
    // tell them apart by the marker in the file.
    for (const char* algorithm : {"Ed", "ED"}) {
        SCOPED_TRACE(algorithm);
        const Outcome verified = verifySignature(key, signer.sign(archive, algorithm), archive);
        EXPECT_TRUE(verified.ok()) << verified.error();
    }
}

TEST_F(Signatures, RefusesEverySignatureThatDoesNotBelong) {
    const KeyPair stranger = KeyPair::make();
    KeyPair sameIdOtherKey = KeyPair::make();
    // With the identifier copied, comparing identifiers finds nothing wrong, and the signature
    // check itself has to refuse.
    sameIdOtherKey.id = signer.id;
    std::vector<std::uint8_t> tampered = archive;
    // Flipping a single bit in the middle keeps the length, so the size cannot give the change
    // away.
    tampered[tampered.size() / 2] ^= 0x01;
    const std::vector<std::uint8_t> truncated(archive.begin(), archive.end() - 10);
    const std::string good = signer.sign(archive);

    struct Case {
        const char* name;
        std::string signature;
        std::vector<std::uint8_t> message;
    };
    // The packed signature line has 2 marker bytes, 8 of identifier and 64 of signature, so
    // packed[1] is the second marker letter and packed[20] the signature byte at index 10. With
    // 'd' there, a signature over the hash is checked as one over the archive itself. The good
    // file ends in one '=', so cutting there leaves 403 characters, which strict base64 does not
    // accept. The over-long text is well-formed base64 for 6144 bytes, so its alphabet is not what
    // is wrong.
    const std::vector<Case> cases{
        {"another key", stranger.sign(archive), archive},
        {"another key under the same identifier", sameIdOtherKey.sign(archive), archive},
        {"one tampered byte", good, tampered},
        {"one tampered byte, legacy", signer.sign(archive, "Ed"), tampered},
        {"truncated archive", good, truncated},
        {"empty archive", good, {}},
        {"wrong algorithm marker", editedLine(good, 1, [](std::string& packed) { packed[1] = 'd' + 1; }), archive},
        {"legacy marker on a prehashed signature", editedLine(good, 1, [](std::string& packed) { packed[1] = 'd'; }),
         archive},
        {"signature bytes changed", editedLine(good, 1, [](std::string& packed) { packed[20] ^= 0x40; }), archive},
        {"signature line cut short", editedLine(good, 1, [](std::string& packed) { packed.pop_back(); }), archive},
        {"trusted comment changed",
         edited(good, [](std::string& text) { text.replace(text.find("timestamp:"), 10, "timestamp:9"); }), archive},
        {"global signature changed", editedLine(good, 3, [](std::string& global) { global[0] ^= 0x01; }), archive},
        {"no trusted comment line",
         edited(good, [](std::string& text) { text.replace(text.find("trusted comment: "), 17, "comment: "); }),
         archive},
        {"a line missing", edited(good, [](std::string& text) { text.erase(text.rfind('\n', text.size() - 2)); }),
         archive},
        {"malformed base64", good.substr(0, good.size() - 3) + "!", archive},
        {"base64 without padding", good.substr(0, good.find('=')), archive},
        {"base64 with a space", " " + good, archive},
        {"inner base64 malformed", edited(good, [](std::string& text) { text[text.find('\n') + 3] = '*'; }), archive},
        {"empty", "", archive},
        {"over-long", std::string(8192, 'A'), archive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome verified = verifySignature(key, c.signature, c.message);
        EXPECT_FALSE(verified.ok());
        EXPECT_FALSE(verified.error().empty());
    }
}

TEST_F(Signatures, NamesTheReasonOfARefusal) {
    // The texts are compared exactly, so rewording a message in the verifier means changing it
    // here too.
    EXPECT_EQ(verifySignature(key, KeyPair::make().sign(archive), archive).error(),
              "the signature was made with another key");
    EXPECT_EQ(verifySignature(key, "not base64!", archive).error(), "the signature is not base64");
    EXPECT_EQ(verifySignature(key, editedLine(signer.sign(archive), 1, [](std::string& p) { p[0] = 'R'; }), archive)
                  .error(),
              "the signature's algorithm is not Ed25519");
}

TEST(PublicKeys, ReadsOnlyMinisignPublicKeyFiles) {
    const KeyPair pair = KeyPair::make();
    EXPECT_TRUE(readPublicKey(pair.publicKeyText()).ok());
    // The same 42 bytes as in publicKeyText, built by hand so that the cases can cut or relabel
    // them before the encoding.
    const std::string packed = "Ed" + asString(pair.id.data(), 8) + asString(pair.publicKey.data(), 32);
    struct Case {
        const char* name;
        std::string text;
    };
    // The short key line keeps 40 of the 42 bytes. "EC" replaces the marker without changing the
    // length, so the marker alone is wrong there. A further line after the key is refused as well.
    const Case cases[] = {
        {"not base64", "%%%"},
        {"no comment line", base64(base64(packed) + "\n")},
        {"key line too short", base64("untrusted comment: x\n" + base64(packed.substr(0, 40)) + "\n")},
        {"another algorithm", base64("untrusted comment: x\n" + base64("EC" + packed.substr(2)) + "\n")},
        {"a third line", base64("untrusted comment: x\n" + base64(packed) + "\nmore\n")},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readPublicKey(c.text).ok());
    }
}

TEST(PublicKeys, TheMakersKeyFileAndTheBuiltInKeyAreUsable) {
    const char* source = std::getenv("ZM_SOURCE_DIR");
    // The test needs ZM_SOURCE_DIR to name the root of the source tree. The assertion ends the
    // test before a path is made from a null pointer.
    ASSERT_NE(source, nullptr);
    const std::string file = readFile(std::filesystem::path{source} / "packaging" / "zenmora.pub");
    // The file on disk is plain minisign text, while readPublicKey takes it wrapped in base64 once
    // more.
    EXPECT_TRUE(readPublicKey(base64(file)).ok());
    const Settings settings = builtInSettings("0.1.4");
    // 152 characters of base64 hold between 112 and 114 bytes, so a key text that was cut short or
    // left empty by the build shows up here before it is parsed.
    EXPECT_EQ(settings.publicKey.size(), 152u);
    EXPECT_TRUE(readPublicKey(settings.publicKey).ok());
}

}  // namespace
}  // namespace zenmora::shell::update
