// SPDX-License-Identifier: Apache-2.0
// Generated inputs checked against OpenSSL's libcrypto, an independent
// implementation of the same standards.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "digest/sha1.h"
#include "psk/psk.h"
#include "support/expected_output.h"
#include "support/hex.h"
#include "support/stdout_capture.h"

namespace {

// WPAPSK_ORACLE_CASES lowers the count for slow runs (valgrind).
int caseCount(int fallback) {
    // Only the PBKDF2 test asks for this count; the HMAC test runs its 201 key lengths whatever
    // the setting.
    const char* setting = std::getenv("WPAPSK_ORACLE_CASES");
    return setting ? std::atoi(setting) : fallback;
}

std::string randomBytes(std::mt19937& random, std::size_t length, int lowest) {
    // The distribution draws int because the standard does not define it for character types. A
    // lowest of 1 keeps NUL out; 0 lets any byte value occur.
    std::uniform_int_distribution<int> byte(lowest, 255);
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += static_cast<char>(byte(random));
    return s;
}

std::size_t randomLength(std::mt19937& random, std::size_t lowest, std::size_t highest) {
    // Both ends are included, so the shortest and longest lengths can be drawn too.
    return std::uniform_int_distribution<std::size_t>(lowest, highest)(random);
}

TEST(Oracle, PassphraseToPskMatchesOpenSslPbkdf2) {
    // The fixed seed makes a run repeatable with the same standard library. All draws share this
    // generator, so adding or reordering one changes the inputs that follow.
    std::mt19937 random(20261222);
    const int cases = caseCount(300);
    for (int i = 0; i < cases; ++i) {
        // Pass-phrases hold no NUL, as the VM's modified UTF-8 never does; the
        // SSID, passed with its length, may hold any byte.
        const std::string passphrase = randomBytes(random, randomLength(random, 8, 63), 1);
        const std::string ssid = randomBytes(random, randomLength(random, 0, 32), 0);

        std::uint8_t ours[kPskResultSize];
        bool accepted = false;
        const std::string printed = captureStdout([&] {
            accepted = passphraseToPsk(passphrase.c_str(), ssid.data(), static_cast<std::uint32_t>(ssid.size()), ours);
        });
        std::uint8_t theirs[kPskResultSize];
        // OpenSSL returns 1 on success. Its 40 bytes take two 20-byte SHA-1 blocks, so the
        // comparison covers block numbers 1 and 2.
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()),
                                         reinterpret_cast<const unsigned char*>(ssid.data()),
                                         static_cast<int>(ssid.size()), 4096, sizeof theirs, theirs),
                  1);
        ASSERT_TRUE(accepted);
        // ASSERT ends the test at the first mismatch; both inputs are shown in hex because their
        // bytes may be unprintable.
        ASSERT_EQ(toHex(ours, sizeof ours), toHex(theirs, sizeof theirs))
            << "passphrase " << toHex(reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size())
            << " ssid " << toHex(reinterpret_cast<const std::uint8_t*>(ssid.data()), ssid.size());
        ASSERT_EQ(printed, traceLines(ssid));
    }
}

TEST(Oracle, HmacSha1MatchesOpenSslForKeysOfEveryLength) {
    std::mt19937 random(7);
    // HMAC-SHA1 pads a key of up to 64 bytes with zeros and hashes a longer one first. Lengths 0
    // to 200 cover the empty key and both sides of that boundary.
    for (std::size_t keyLength = 0; keyLength <= 200; ++keyLength) {
        const std::string key = randomBytes(random, keyLength, 0);
        const std::string message = randomBytes(random, randomLength(random, 0, 300), 0);
        std::uint8_t ours[kSha1DigestSize];
        matrixHmacSha1(reinterpret_cast<const std::uint8_t*>(key.data()), static_cast<std::int32_t>(keyLength),
                       reinterpret_cast<const std::uint8_t*>(message.data()),
                       static_cast<std::uint32_t>(message.size()), ours);
        unsigned char theirs[EVP_MAX_MD_SIZE];
        unsigned int theirLength = 0;
        HMAC(EVP_sha1(), key.data(), static_cast<int>(keyLength), reinterpret_cast<const unsigned char*>(message.data()),
             message.size(), theirs, &theirLength);
        ASSERT_EQ(toHex(ours, 20), toHex(theirs, theirLength)) << "key length " << keyLength;
    }
}

}  // namespace
