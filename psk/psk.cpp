// SPDX-License-Identifier: Apache-2.0
#include "psk/psk.h"

#include <cstring>

#include "digest/bytes.h"
#include "digest/sha1.h"
#include "digest/stdout_text.h"

std::uint8_t pbkdf2SaltBlock[kSsidMaxLength + 4];
std::uint8_t pbkdf2ChainBlock[20];

static_assert(sizeof(bool) == 1, "the derivation's result is a one-byte boolean");
// The header spells this size as a plain 20, while the copying and XOR loops run to
// kSha1DigestSize, so the two must agree.
static_assert(sizeof pbkdf2ChainBlock == kSha1DigestSize);

namespace {

constexpr char kTracePrefix[] = "PBKDF2: calling matrixHmacSha1 with digest: ";
// Leaves out the terminating NUL, so the hex digits follow the prefix directly.
constexpr std::size_t kTracePrefixLength = sizeof kTracePrefix - 1;

// Writes the trace line of a block whose first message is `message`: the
// prefix, the message in lowercase hex, CR LF, built whole and written at once.
void writeTraceLine(const std::uint8_t* message, std::uint32_t length) {
    // Exactly full for the longest salt: 44 prefix characters, 72 digits for 32 + 4 bytes, then
    // CR, LF and NUL make 119.
    char line[kTracePrefixLength + 2 * sizeof pbkdf2SaltBlock + 3];
    std::memcpy(line, kTracePrefix, kTracePrefixLength);
    char* end = putHex(line + kTracePrefixLength, message, length, HexLetters::lower);
    end[0] = '\r';
    end[1] = '\n';
    end[2] = '\0';
    writeStdout(line);
}

// Each HMAC takes the pass-phrase's length measured just before it.
void hmacWithPassword(const char* password, const std::uint8_t* data, std::uint32_t length, std::uint8_t* out) {
    matrixHmacSha1(reinterpret_cast<const std::uint8_t*>(password), static_cast<std::int32_t>(std::strlen(password)),
                   data, length, out);
}

void xorInto(std::uint8_t* out, const std::uint8_t* chainingValue) {
    for (std::uint32_t i = 0; i < kSha1DigestSize; ++i) {
        out[i] ^= chainingValue[i];
    }
}

}  // namespace

void pbkdf2Block(const char* password, const std::uint8_t* salt, std::int16_t saltLength, std::int16_t iterations,
                 std::int32_t blockIndex, std::uint8_t out[20]) {
    const std::uint32_t messageLength = static_cast<std::uint32_t>(saltLength) + 4;
    // Copied afresh for each block, because the loop below reuses this buffer and leaves a
    // chaining value where the salt was.
    std::memcpy(pbkdf2SaltBlock, salt, static_cast<std::size_t>(saltLength));
    // A 4-byte salt with block number 1 puts 00 00 00 01 in bytes 4 to 7, giving an 8-byte
    // message.
    storeBe32(pbkdf2SaltBlock + saltLength, static_cast<std::uint32_t>(blockIndex));

    // Must come before the loop, whose first step overwrites the message with U2.
    writeTraceLine(pbkdf2SaltBlock, messageLength);

    hmacWithPassword(password, pbkdf2SaltBlock, messageLength, pbkdf2ChainBlock);
    // Starts the running XOR at U1 by plain copy, so the caller need not clear `out`.
    std::memcpy(out, pbkdf2ChainBlock, kSha1DigestSize);

    // The two buffers take turns as message and output: step k reads U_k and
    // writes U_(k+1).
    for (std::int16_t k = 1; k < iterations; ++k) {
        // With 4096 iterations k runs from 1 to 4095: step 1 turns U1 into U2 in the salt buffer,
        // step 2 puts U3 back in the chain buffer, and step 4095 ends with U4096 in the salt
        // buffer.
        if ((k & 1) != 0) {
            hmacWithPassword(password, pbkdf2ChainBlock, kSha1DigestSize, pbkdf2SaltBlock);
            xorInto(out, pbkdf2SaltBlock);
        } else {
            hmacWithPassword(password, pbkdf2SaltBlock, kSha1DigestSize, pbkdf2ChainBlock);
            xorInto(out, pbkdf2ChainBlock);
        }
    }
    hmacSha1WipeStack();  // no pad of the pass-phrase stays behind in spilled registers
}

bool passphraseToPsk(const char* passphrase, const char* ssid, std::uint32_t ssidLength,
                     std::uint8_t pskOut[kPskResultSize]) {
    const std::size_t passphraseLength = std::strlen(passphrase);
    if (passphraseLength > kPassphraseMaxLength) {
        writeStdout("Pass-Phrase is too long!  Valid length is 8 to 63 characters.");
        return false;
    }
    if (passphraseLength < kPassphraseMinLength) {
        writeStdout("Pass-Phrase is too short!  Valid length is 8 to 63 characters.");
        return false;
    }
    // Compared at full width before the narrowing below, where a length of 65540 would turn into
    // 4. It also keeps the salt copy within its buffer.
    if (ssidLength > kSsidMaxLength) {
        writeStdout("ESSID is too long!  Length must be 32 characters or less.");
        return false;
    }

    const auto* salt = reinterpret_cast<const std::uint8_t*>(ssid);
    const auto saltLength = static_cast<std::int16_t>(ssidLength);
    pbkdf2Block(passphrase, salt, saltLength, static_cast<std::int16_t>(kPskIterations), 1, pskOut);
    // Fills bytes 20 to 39. The key takes only the first 12 of them, but a block is always written
    // as a whole digest, hence the 40-byte result.
    pbkdf2Block(passphrase, salt, saltLength, static_cast<std::int16_t>(kPskIterations), 2, pskOut + kSha1DigestSize);
    return true;
}
