// SPDX-License-Identifier: Apache-2.0
// SHA-1 streamed in arbitrary pieces (empty ones included) against OpenSSL.
#include <openssl/evp.h>

#include "digest/sha1.h"
#include "fuzz_input.h"
#include "support/compressions.h"
#include "support/hex.h"

namespace {

void checkOne(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    Sha1Context ctx;
    matrixSha1Init(&ctx);
    std::string message;
    while (in.size > 0) {
        // Pieces of 0 to 255 bytes, sometimes many times longer.
        std::size_t length = takeByte(&in);
        if ((length & 0x80) != 0) length = (length & 0x7f) * 37;
        const std::string piece = takeBytes(&in, length);
        matrixSha1Update(&ctx, bytePointer(piece), static_cast<std::uint32_t>(piece.size()));
        message += piece;
    }
    std::uint8_t ours[kSha1DigestSize];
    matrixSha1Final(&ctx, ours);

    std::uint8_t theirs[EVP_MAX_MD_SIZE];
    unsigned int theirLength = 0;
    EVP_Digest(message.data(), message.size(), theirs, &theirLength, EVP_sha1(), nullptr);
    fuzzCheck(theirLength == 20 && toHex(ours, 20) == toHex(theirs, 20), "SHA-1", toHex(ours, 20),
              toHex(theirs, theirLength));
    fuzzCheck(ctx.fillCount == 56, "fillCount after finish", std::to_string(ctx.fillCount), "56");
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
