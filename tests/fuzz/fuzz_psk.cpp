// SPDX-License-Identifier: Apache-2.0
// passphraseToPsk over arbitrary byte strings of 0 to 100 bytes each: OpenSSL's
// PBKDF2 and the two trace lines where accepted; the one exact message and an
// untouched result area where refused.
#include <openssl/evp.h>

#include <cstring>

#include "fuzz_input.h"
#include "support/compressions.h"
#include "psk/psk.h"
#include "support/expected_output.h"
#include "support/hex.h"
#include "support/stdout_capture.h"

namespace {

void checkOne(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    const std::size_t passphraseLength = takeByte(&in) % 101;
    const std::size_t ssidLength = takeByte(&in) % 101;
    const std::string passphrase = takeBytes(&in, passphraseLength);  // a NUL byte ends it early
    const std::string ssid = takeBytes(&in, ssidLength);               // passed with its length

    std::uint8_t pskOut[kPskResultSize];
    std::memset(pskOut, 0xA5, sizeof pskOut);
    bool accepted = false;
    const std::string printed = captureStdout([&] {
        accepted = passphraseToPsk(passphrase.c_str(), ssid.data(), static_cast<std::uint32_t>(ssid.size()), pskOut);
    });

    const std::size_t measured = std::strlen(passphrase.c_str());
    const char* message = measured > 63        ? kTooLong
                          : measured < 8       ? kTooShort
                          : ssid.size() > 32   ? kSsidTooLong
                                               : nullptr;
    if (message != nullptr) {
        std::uint8_t untouched[kPskResultSize];
        std::memset(untouched, 0xA5, sizeof untouched);
        fuzzCheck(!accepted, "refusal flag", "true", "false");
        fuzzCheck(printed == message, "refusal message", printed, message);
        fuzzCheck(std::memcmp(pskOut, untouched, sizeof pskOut) == 0, "refused result area",
                  toHex(pskOut, sizeof pskOut), toHex(untouched, sizeof untouched));
        return;
    }

    std::uint8_t theirs[kPskResultSize];
    PKCS5_PBKDF2_HMAC_SHA1(passphrase.c_str(), static_cast<int>(measured), bytePointer(ssid),
                           static_cast<int>(ssid.size()), 4096, sizeof theirs, theirs);
    const std::string trace = traceLines(ssid);
    fuzzCheck(accepted, "acceptance flag", "false", "true");
    fuzzCheck(toHex(pskOut, sizeof pskOut) == toHex(theirs, sizeof theirs), "PBKDF2 result",
              toHex(pskOut, sizeof pskOut), toHex(theirs, sizeof theirs));
    fuzzCheck(printed == trace, "trace lines", printed, trace);
}

}  // namespace

// Every input goes through each SHA-1 compression the processor has.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forEachCompression([&](Sha1Compression compression) {
        fuzzCompression = compressionName(compression);
        checkOne(data, size);
    });
    return 0;
}
