// SPDX-License-Identifier: Apache-2.0
// HMAC-SHA1 with keys of 0 to 200 bytes (the long-key path included), one-shot
// and streamed in two pieces, against OpenSSL.
#include <openssl/hmac.h>

#include "digest/sha1.h"
#include "fuzz_input.h"
#include "support/compressions.h"
#include "support/hex.h"

namespace {

// Cuts one input into a key-length byte, the key, a split byte and the message, then takes
// OpenSSL's HMAC as the reference for the one-shot call and for a context updated twice. The entry
// point repeats this for each compression, and the first mismatch aborts the process.
void checkOne(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    // The length byte wraps at 201, so 210 asks for 9 bytes; an input that runs out gives a
    // shorter key.
    const std::string key = takeBytes(&in, takeByte(&in) % 201);
    const std::size_t split = takeByte(&in);
    const std::string message = takeRest(&in);
    const auto keyLength = static_cast<std::int32_t>(key.size());

    std::uint8_t theirs[EVP_MAX_MD_SIZE];
    unsigned int theirLength = 0;
    HMAC(EVP_sha1(), key.data(), keyLength, bytePointer(message), message.size(), theirs, &theirLength);
    const std::string expected = toHex(theirs, theirLength);

    std::uint8_t oneShot[kSha1DigestSize];
    matrixHmacSha1(bytePointer(key), keyLength, bytePointer(message), static_cast<std::uint32_t>(message.size()),
                   oneShot);
    fuzzCheck(toHex(oneShot, 20) == expected, "one-shot HMAC-SHA1", toHex(oneShot, 20), expected);

    // A split past the end is clamped: 200 on a 50-byte message gives pieces of 50 and 0 bytes.
    const std::size_t first = split < message.size() ? split : message.size();
    HmacSha1Context ctx;
    std::uint8_t streamed[kSha1DigestSize];
    matrixHmacSha1Init(&ctx, bytePointer(key), keyLength);
    matrixHmacSha1Update(&ctx, bytePointer(message), static_cast<std::uint32_t>(first));
    matrixHmacSha1Update(&ctx, bytePointer(message) + first, static_cast<std::uint32_t>(message.size() - first));
    matrixHmacSha1Final(&ctx, streamed);
    fuzzCheck(toHex(streamed, 20) == expected, "streamed HMAC-SHA1", toHex(streamed, 20), expected);
    // Finishing must wipe the key-derived pad; its 64 bytes read as 128 hex zeros.
    fuzzCheck(toHex(ctx.pad, 64) == std::string(128, '0'), "pad after finish", toHex(ctx.pad, 64), "zeros");
}

}  // namespace

// Every input goes through each SHA-1 compression the processor has.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forEachCompression([&](Sha1Compression compression) {
        // Set before the check, because fuzzCheck prints this global when it aborts.
        fuzzCompression = compressionName(compression);
        checkOne(data, size);
    });
    return 0;
}
