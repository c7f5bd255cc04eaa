// SPDX-License-Identifier: Apache-2.0
// pbkdf2Block with small iteration counts (-3 to 64), any block number,
// passwords of 0 to 64 bytes and salts of 0 to 32 bytes, against RFC 2898's
// F(P, S, c, i) built from OpenSSL's HMAC-SHA1.
#include <openssl/hmac.h>

#include <cstring>

#include "fuzz_input.h"
#include "support/compressions.h"
#include "psk/psk.h"
#include "support/expected_output.h"
#include "support/hex.h"
#include "support/stdout_capture.h"

namespace {

// Compares one PBKDF2 block, and the line it prints, with a reference built here from plain HMAC
// calls. The input supplies iteration count, block number, password and salt in that order. The
// block function runs under stdout capture, then its 20 bytes and its printed text are checked
// separately, once for each available compression.
std::string opensslBlock(const std::string& password, const std::string& salt, int iterations, std::uint32_t index) {
    std::string message = salt;
    // Appends the block number big-endian: index 1 adds the bytes 00 00 00 01.
    for (int shift = 24; shift >= 0; shift -= 8) message += static_cast<char>((index >> shift) & 0xff);
    unsigned char u[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), password.data(), static_cast<int>(password.size()), bytePointer(message), message.size(), u,
         &length);
    unsigned char t[20];
    std::memcpy(t, u, 20);
    // The first HMAC is already in t, so a count of 3 runs two more; counts from -3 to 1 run none
    // and leave that first HMAC as the block.
    for (int k = 1; k < iterations; ++k) {
        HMAC(EVP_sha1(), password.data(), static_cast<int>(password.size()), u, 20, u, &length);
        for (int j = 0; j < 20; ++j) t[j] ^= u[j];
    }
    return toHex(t, 20);
}

void checkOne(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    // Byte 0 gives -3, 67 gives 64, and 68 wraps to -3 again.
    const int iterations = takeByte(&in) % 68 - 3;
    const std::uint32_t blockIndex = takeUint32(&in);
    const std::string rawPassword = takeBytes(&in, takeByte(&in) % 65);
    // Cut at the first NUL, so that OpenSSL, which is given a length, uses the same key bytes.
    const std::string password = rawPassword.c_str();  // what the block function sees
    const std::string salt = takeBytes(&in, takeByte(&in) % 33);

    std::uint8_t out[20];
    const std::string printed = captureStdout([&] {
        pbkdf2Block(password.c_str(), bytePointer(salt), static_cast<std::int16_t>(salt.size()),
                    static_cast<std::int16_t>(iterations), static_cast<std::int32_t>(blockIndex), out);
    });

    const std::string expected = opensslBlock(password, salt, iterations, blockIndex);
    fuzzCheck(toHex(out, 20) == expected, "PBKDF2 block", toHex(out, 20), expected);
    std::uint8_t index[4] = {static_cast<std::uint8_t>(blockIndex >> 24), static_cast<std::uint8_t>(blockIndex >> 16),
                             static_cast<std::uint8_t>(blockIndex >> 8), static_cast<std::uint8_t>(blockIndex)};
    // Block numbers above 0x7fffffff are passed as negative values but must still print their
    // original four bytes.
    const std::string trace =
        kTracePrefix + toHex(bytePointer(salt), salt.size()) + toHex(index, 4) + "\r\n";
    fuzzCheck(printed == trace, "trace line", printed, trace);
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
