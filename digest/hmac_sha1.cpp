#include <cstring>

#include "digest/sha1.h"

HmacSha1Context hmacScratchContext;

namespace {

constexpr std::uint8_t kInnerPad = 0x36;
constexpr std::uint8_t kOuterPad = 0x5c;

void fillPad(std::uint8_t pad[kSha1BlockSize], const std::uint8_t* key, std::uint32_t keyLength, std::uint8_t with) {
    for (std::uint32_t i = 0; i < keyLength; ++i) {
        pad[i] = key[i] ^ with;
    }
    std::memset(pad + keyLength, with, kSha1BlockSize - keyLength);
}

}  // namespace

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

    fillPad(ctx->pad, key, length, kInnerPad);
    matrixSha1Init(&ctx->sha1Context);
    matrixSha1Update(&ctx->sha1Context, ctx->pad, kSha1BlockSize);
    fillPad(ctx->pad, key, length, kOuterPad);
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
    matrixHmacSha1Init(&hmacScratchContext, key, keyLength);
    matrixHmacSha1Update(&hmacScratchContext, data, dataLength);
    return matrixHmacSha1Final(&hmacScratchContext, out);
}
