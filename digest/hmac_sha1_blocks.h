// SPDX-License-Identifier: Apache-2.0
// What the one-shot HMACs that keep their state in registers build their
// blocks from (hmac_sha1_x86.cpp, hmac_sha1_x86_vector.cpp). Internal to digest/.
#ifndef WPAPSK_DIGEST_HMAC_SHA1_BLOCKS_H
#define WPAPSK_DIGEST_HMAC_SHA1_BLOCKS_H

#include <cstdint>

#include "digest/bytes.h"

constexpr std::uint32_t kSha1InitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// Word i (big-endian, as the compression reads it) of a block that holds
// `length` bytes of `bytes`, then `marker` (0x80, or 0 for a key block), then
// zeros. Reads no byte at or beyond `length`.
inline std::uint32_t paddedWord(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t i,
                                std::uint32_t marker) {
    const std::uint32_t start = 4 * i;
    if (start + 4 <= length) {
        return loadBe32(bytes + start);
    }
    std::uint32_t word = 0;
    if (start <= length) {
        for (std::uint32_t j = 0; j < 4; ++j) {
            const std::uint32_t at = start + j;
            const std::uint32_t byte = at < length ? bytes[at] : at == length ? marker : 0u;
            word |= byte << (24 - 8 * j);
        }
    }
    return word;
}

#endif
