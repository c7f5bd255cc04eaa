// SPDX-License-Identifier: Apache-2.0
// WPA pass-phrase to pre-shared key (IEEE 802.11i): PBKDF2 with HMAC-SHA1,
// 4096 iterations, the pass-phrase as password and the SSID as salt.
//
// Works in the process-wide `pbkdf2SaltBlock` and `pbkdf2ChainBlock` and, through
// HMAC-SHA1, in the digests' process-wide areas: only one derivation may run at
// a time in the process. Nothing here allocates or takes a lock of its own;
// each text goes to stdout whole, under the stream's lock (digest/stdout_text.h).
#ifndef WPAPSK_PSK_PSK_H
#define WPAPSK_PSK_PSK_H

#include <cstdint>

constexpr std::uint32_t kPskIterations = 4096;
constexpr std::uint32_t kPassphraseMinLength = 8;
constexpr std::uint32_t kPassphraseMaxLength = 63;
constexpr std::uint32_t kSsidMaxLength = 32;
constexpr std::uint32_t kPskResultSize = 40;  // T1 then T2; bytes 0..31 are the key
constexpr std::uint32_t kPskKeySize = 32;

// The salt followed by the 4-byte block number at the start of each block,
// then the even chaining values U2, U4, ... in its first 20 bytes. Zero at load.
extern std::uint8_t pbkdf2SaltBlock[kSsidMaxLength + 4];

// The odd chaining values U1, U3, ... Zero at load.
extern std::uint8_t pbkdf2ChainBlock[20];

// Tests the lengths in this order, and at the first failure writes its message
// (no line ending) to stdout and returns false with `pskOut` untouched:
//   pass-phrase over 63 bytes, pass-phrase under 8 bytes, `ssidLength` over 32.
// Otherwise writes PBKDF2 blocks 1 and 2 into the 40 bytes of `pskOut`, with a
// trace line on stdout before each, and returns true. Lengths count bytes; no
// byte value is examined. Reads `ssidLength` bytes of `ssid` and keeps no
// pointer to either input.
bool passphraseToPsk(const char* passphrase, const char* ssid, std::uint32_t ssidLength,
                     std::uint8_t pskOut[kPskResultSize]);

// Writes T_blockIndex = U1 ^ ... ^ U_iterations of PBKDF2-HMAC-SHA1 to `out`,
// after the trace line "PBKDF2: calling matrixHmacSha1 with digest: " + the
// salt and block number in lowercase hex + "\r\n". `password` is NUL-terminated,
// at most 64 bytes; `saltLength` must be 0..32 (not tested here). With
// `iterations` below 2 the block is U1.
void pbkdf2Block(const char* password, const std::uint8_t* salt, std::int16_t saltLength, std::int16_t iterations,
                 std::int32_t blockIndex, std::uint8_t out[20]);

#endif
