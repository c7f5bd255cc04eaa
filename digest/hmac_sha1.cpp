// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstring>

#include "digest/sha1.h"
#include "digest/sha1_compress.h"
#include "digest/wipe.h"

HmacSha1Context hmacScratchContext;

namespace {

// The pads byte by byte, eight bytes to a word: the inner key block is the key
// XOR 0x36, zero-filled to 64 bytes first; the outer one differs from it by
// 0x36 ^ 0x5c in every byte.
constexpr std::uint64_t kInnerPadWord = 0x3636363636363636u;
constexpr std::uint64_t kInnerToOuterWord = 0x3636363636363636u ^ 0x5c5c5c5c5c5c5c5cu;

void xorWords(std::uint8_t pad[kSha1BlockSize], std::uint64_t with) {
    for (std::uint32_t i = 0; i < kSha1BlockSize; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, pad + i, sizeof word);
        word ^= with;
        std::memcpy(pad + i, &word, sizeof word);
    }
}

// Deeper than the frames under one `matrixHmacSha1` call on every target:
// on x86 the vector schedule's register HMAC, with its areas of words and
// its spill slots, takes up to about 1.4 KiB (x86-64); elsewhere far less.
#if defined(WPAPSK_SHA1_X86)
constexpr std::size_t kHmacStackBytes = 2048;
#else
constexpr std::size_t kHmacStackBytes = 1024;
#endif

}  // namespace

// Never inlined (GCC and clang, the compilers this is built with), so that
// its frame lies below the caller's.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void hmacSha1WipeStack() {
    // Its own frame lies where the HMACs' frames lay.
    unsigned char area[kHmacStackBytes];
    wipeBytes(area, sizeof area);
}

void matrixHmacSha1Init(HmacSha1Context* ctx, const std::uint8_t* key, std::int32_t keyLength) {
    std::uint8_t hashedKey[kSha1DigestSize];
    std::uint32_t length = keyLength < 0 ? 0u : static_cast<std::uint32_t>(keyLength);
    if (length > kSha1BlockSize) {
        // The inner hash is set up again below, so it may hash the key first.
        matrixSha1Init(&ctx->sha1Context);
        matrixSha1Update(&ctx->sha1Context, key, length);
        matrixSha1Final(&ctx->sha1Context, hashedKey);
        key = hashedKey;
        length = kSha1DigestSize;
    }

    if (length != 0) {
        std::memcpy(ctx->pad, key, length);
    }
    std::memset(ctx->pad + length, 0, kSha1BlockSize - length);
    xorWords(ctx->pad, kInnerPadWord);
    matrixSha1Init(&ctx->sha1Context);
    matrixSha1Update(&ctx->sha1Context, ctx->pad, kSha1BlockSize);
    xorWords(ctx->pad, kInnerToOuterWord);
    if (key == hashedKey) {
        wipeBytes(hashedKey, sizeof hashedKey);
    }
}

void matrixHmacSha1Update(HmacSha1Context* ctx, const std::uint8_t* data, std::uint32_t length) {
    matrixSha1Update(&ctx->sha1Context, data, length);
}

std::int32_t matrixHmacSha1Final(HmacSha1Context* ctx, std::uint8_t out[kSha1DigestSize]) {
    if (out == nullptr) {
        return -1;
    }
    matrixSha1Final(&ctx->sha1Context, out);
    matrixSha1Init(&ctx->sha1Context);
    matrixSha1Update(&ctx->sha1Context, ctx->pad, kSha1BlockSize);
    matrixSha1Update(&ctx->sha1Context, out, kSha1DigestSize);
    matrixSha1Final(&ctx->sha1Context, out);
    std::memset(ctx->pad, 0, kSha1BlockSize);
    return static_cast<std::int32_t>(kSha1DigestSize);
}

std::int32_t matrixHmacSha1(const std::uint8_t* key, std::int32_t keyLength, const std::uint8_t* data,
                            std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]) {
    // Every call of the key derivation, where the compression in use has a
    // register HMAC: its four compressions without the record between them,
    // the same bytes left behind.
    if (out != nullptr && keyLength >= 0 && static_cast<std::uint32_t>(keyLength) <= kShortHmacMaxKey &&
        dataLength <= kShortHmacMaxData) {
        if (const auto hmacShort = sha1EntryPointsInUse().hmacShort) {
            hmacShort(key, static_cast<std::uint32_t>(keyLength), data, dataLength, out);
            return static_cast<std::int32_t>(kSha1DigestSize);
        }
    }
    matrixHmacSha1Init(&hmacScratchContext, key, keyLength);
    matrixHmacSha1Update(&hmacScratchContext, data, dataLength);
    return matrixHmacSha1Final(&hmacScratchContext, out);
}
