// SPDX-License-Identifier: Apache-2.0
// Big-endian loads and stores and the 32-bit rotation, written once for the
// digests and the key derivation. Byte by byte, so alignment and host byte
// order never matter; compilers turn each into a single load or store.
#ifndef WPAPSK_DIGEST_BYTES_H
#define WPAPSK_DIGEST_BYTES_H

#include <cstdint>

constexpr std::uint32_t rotl32(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t loadBe32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

inline void storeBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

#endif
