// SPDX-License-Identifier: Apache-2.0
// SHA-1 (FIPS 180-1) and HMAC-SHA1 (RFC 2104) over caller-owned records.
//
// Nothing here allocates, locks or keeps per-thread data. Every compression
// works in the one process-wide message schedule `sha1Schedule`, and every
// one-shot HMAC in the one process-wide `hmacScratchContext`: no two of these
// calls may run at the same moment anywhere in the process.
#ifndef WPAPSK_DIGEST_SHA1_H
#define WPAPSK_DIGEST_SHA1_H

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kSha1DigestSize = 20;
constexpr std::uint32_t kSha1BlockSize = 64;

// Running state of one SHA-1 computation. Between calls `fillCount` is 0..63
// (0 after set-up, 56 after finishing); until the finish the bit count covers
// only the blocks already compressed.
struct Sha1Context {
    std::uint32_t bitCountHigh;
    std::uint32_t bitCountLow;
    std::uint32_t state[5];
    std::uint32_t fillCount;
    std::uint8_t block[kSha1BlockSize];
};

// Running state of one HMAC-SHA1 computation: `pad` holds the outer key block
// from key set-up until the finish, which leaves it all zeros.
struct HmacSha1Context {
    std::uint8_t pad[kSha1BlockSize];
    Sha1Context sha1Context;
};

static_assert(offsetof(Sha1Context, bitCountHigh) == 0);
static_assert(offsetof(Sha1Context, bitCountLow) == 4);
static_assert(offsetof(Sha1Context, state) == 8);
static_assert(offsetof(Sha1Context, fillCount) == 28);
static_assert(offsetof(Sha1Context, block) == 32);
static_assert(sizeof(Sha1Context) == 96);
static_assert(offsetof(HmacSha1Context, sha1Context) == 64);
static_assert(sizeof(HmacSha1Context) == 160);

// W0..W79 of the last block compressed. A compression writes each word before
// it reads it, from the same block only, so nothing passes from one
// compression to the next; nothing clears the area. Zero at load.
extern std::uint32_t sha1Schedule[80];

// The record behind every `matrixHmacSha1` call. Key set-up writes everything
// that is read afterwards; only `pad` is cleared, at each finish. Zero at load.
extern HmacSha1Context hmacScratchContext;

// Sets `state` to the FIPS 180-1 initial values and `fillCount` and the bit
// count to 0. Never touches `block`.
void matrixSha1Init(Sha1Context* ctx);

// Absorbs `length` bytes of `data`. Every byte is copied into `block`, which is
// compressed each time it fills. `data` is not read when `length` is 0 (it may
// then be null). `ctx` must have been set up and not finished.
void matrixSha1Update(Sha1Context* ctx, const std::uint8_t* data, std::uint32_t length);

// Compresses the 64 bytes of `ctx->block` into `ctx->state` through
// `sha1Schedule`. Changes nothing else: the callers keep `fillCount` and the bit
// count. Uses the best code the processor allows (chosen once, at the first
// call: on x86 the SHA extensions, else a vector message schedule; WPAPSK_SHA1
// in the environment may choose another), with the same result every way.
void sha1Compress(Sha1Context* ctx);

// Pads, compresses the last block(s) and writes the 20-byte digest to `out`;
// returns 20. With a null `out` (or a `fillCount` of 64 or more) it writes
// "ERROR: matrixSha1Final!\r\n" to stdout, returns -1 and changes nothing.
// Clears nothing afterwards.
std::int16_t matrixSha1Final(Sha1Context* ctx, std::uint8_t out[kSha1DigestSize]);

// Keys `ctx` with `keyLength` bytes of `key` and absorbs the inner key block.
// A key longer than 64 bytes is replaced by its SHA-1 digest, as RFC 2104 says
// (the digest's copy on the stack is wiped before returning); a negative
// `keyLength` counts as 0 and no key byte is read.
void matrixHmacSha1Init(HmacSha1Context* ctx, const std::uint8_t* key, std::int32_t keyLength);

// Absorbs message bytes exactly as `matrixSha1Update` does.
void matrixHmacSha1Update(HmacSha1Context* ctx, const std::uint8_t* data, std::uint32_t length);

// Writes the 20-byte HMAC to `out` (the inner digest passes through `out`
// first), zeroes `pad` and returns 20. A null `out` returns -1 at once with no
// message and no change.
std::int32_t matrixHmacSha1Final(HmacSha1Context* ctx, std::uint8_t out[kSha1DigestSize]);

// One-shot HMAC-SHA1 in `hmacScratchContext`: key set-up, one update, finish.
// Returns what the finish returns (20, or -1 for a null `out`). Every call keys
// afresh, so no result depends on an earlier call. On x86 (the SHA extensions
// or a vector schedule chosen), with a key of at most 64 bytes, a message of at
// most 55 and a non-null `out` (every call of the key derivation), the four
// compressions keep the state in registers; `out`, `hmacScratchContext` and
// `sha1Schedule` end the same.
std::int32_t matrixHmacSha1(const std::uint8_t* key, std::int32_t keyLength, const std::uint8_t* data,
                            std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);

// Zeroes the stack just below the caller's frame, where the frames of the
// `matrixHmacSha1` calls it has made lay: the one-shot HMAC that keeps its
// state in registers may have spilled the key's pads there. For the caller of
// many such calls with one key, after the last of them; costs about as much
// as one or two HMACs. Touches nothing else.
void hmacSha1WipeStack();

#endif
