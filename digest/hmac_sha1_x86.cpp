// SPDX-License-Identifier: Apache-2.0
// The one-shot HMAC-SHA1 of a short message with the SHA extensions, its four
// compressions run with the state in vector registers from the first to the
// last. Through the record every compression stores its state, and the next
// loads it back and copies it: about 4.6 compression latencies per HMAC
// instead of the 2 or 3 the dependencies need.
//
// The order: the inner key block, then the message block beside the outer key
// block (independent of each other; each one's sha1rnds4 issues in the
// other's latency), then the outer hash's last block. The two key blocks need
// only the key, so out-of-order execution also starts the next HMAC's inner
// key block while this one's last block runs.
//
// Everything a caller can see afterwards is what the record path leaves:
// `out`, every byte of `hmacScratchContext`, and `sha1Schedule` holding W0..W79
// of the last block, exactly as through the record. The earlier compressions'
// words are overwritten before anyone can read them (no other call may run
// meanwhile), so the compiler is free to drop their stores.
#include "digest/sha1_compress.h"

#if defined(WPAPSK_SHA1_X86)

#include <cstdint>

#include "digest/bytes.h"
#include "digest/hmac_sha1_blocks.h"
#include "digest/sha1_x86_rounds.h"

namespace {

using namespace sha1x86;

WPAPSK_SHA_TARGET inline __m128i fourWords(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) {
    return _mm_set_epi32(static_cast<int>(w0), static_cast<int>(w1), static_cast<int>(w2), static_cast<int>(w3));
}

// Words 4c..4c+3 of such a block, W_4c in the top lane: a whole group of
// bytes read as `sha1Compress` reads a block, the one with the end word by
// word, the ones after it zeros. Reads no byte at or beyond `length`.
WPAPSK_SHA_TARGET inline __m128i paddedWords(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t c,
                                             std::uint32_t marker) {
    if (16 * c + 16 <= length) {
        return loadWords(bytes + 16 * c);
    }
    if (16 * c > length) {
        return _mm_setzero_si128();
    }
    return fourWords(paddedWord(bytes, length, 4 * c, marker), paddedWord(bytes, length, 4 * c + 1, marker),
                     paddedWord(bytes, length, 4 * c + 2, marker), paddedWord(bytes, length, 4 * c + 3, marker));
}

// The block's bytes from its words: each word big-endian, W0 first.
WPAPSK_SHA_TARGET inline void storeBlock(std::uint8_t* block, const __m128i (&words)[4]) {
    const __m128i toBytes = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 16 * i), _mm_shuffle_epi8(words[i], toBytes));
    }
}


}  // namespace

WPAPSK_SHA_TARGET WPAPSK_ALIGN_STACK void hmacSha1ShortShaExtensions(const std::uint8_t* key, std::uint32_t keyLength,
                                                                    const std::uint8_t* data,
                                                                    std::uint32_t dataLength,
                                                                    std::uint8_t out[kSha1DigestSize]) {
    // The key is read first and the message after the inner key block, as
    // through the record (the key at set-up, the message by the update).
    const __m128i innerPad = _mm_set1_epi32(0x36363636);
    const __m128i outerPad = _mm_set1_epi32(0x5c5c5c5c);
    __m128i innerKey[4];
    __m128i outerKey[4];
    for (std::uint32_t c = 0; c < 4; ++c) {
        const __m128i k = paddedWords(key, keyLength, c, 0);
        innerKey[c] = _mm_xor_si128(k, innerPad);
        outerKey[c] = _mm_xor_si128(k, outerPad);
    }
    const __m128i initialAbcd = fourWords(kSha1InitialState[0], kSha1InitialState[1], kSha1InitialState[2], kSha1InitialState[3]);
    const __m128i initialE = fourWords(kSha1InitialState[4], 0, 0, 0);
    const auto groups = std::make_integer_sequence<int, 20>{};

    Lanes inner;
    startLanes(inner, initialAbcd, initialE, innerKey);
    allSteps(groups, inner);
    finishLanes(inner);

    // The inner hash's second block: the message, 0x80, zeros and the bit
    // count of the inner key block and the message.
    const __m128i message[4] = {paddedWords(data, dataLength, 0, 0x80), paddedWords(data, dataLength, 1, 0x80),
                                paddedWords(data, dataLength, 2, 0x80),
                                _mm_or_si128(paddedWords(data, dataLength, 3, 0x80),
                                             fourWords(0, 0, 0, 8 * (kSha1BlockSize + dataLength)))};
    Lanes outer;
    startLanes(inner, inner.abcd, inner.e, message);
    startLanes(outer, initialAbcd, initialE, outerKey);
    allStepsSideBySide(groups, inner, outer);
    finishLanes(inner);
    finishLanes(outer);

    // The outer hash's last block: the inner digest, 0x80, zeros and the bit
    // count of the outer key block and the digest.
    constexpr std::uint32_t outerBits = 8 * (kSha1BlockSize + kSha1DigestSize);
    const __m128i last[4] = {inner.abcd, _mm_or_si128(inner.e, fourWords(0, 0x80000000u, 0, 0)), _mm_setzero_si128(),
                             fourWords(0, 0, 0, outerBits)};
    startLanes(outer, outer.abcd, outer.e, last);
    allSteps(groups, outer);
    finishLanes(outer);

    // What matrixHmacSha1Final leaves: the pad cleared, the outer hash
    // finished on its last block.
    Sha1Context& ctx = hmacScratchContext.sha1Context;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hmacScratchContext.pad), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hmacScratchContext.pad + 16), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hmacScratchContext.pad + 32), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hmacScratchContext.pad + 48), _mm_setzero_si128());
    ctx.bitCountHigh = 0;
    ctx.bitCountLow = outerBits;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ctx.state), _mm_shuffle_epi32(outer.abcd, 0x1B));
    ctx.state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(outer.e, 3));
    ctx.fillCount = kSha1BlockSize - 8;
    storeBlock(ctx.block, last);
    const __m128i toBytes = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(outer.abcd, toBytes));
    storeBe32(out + 16, static_cast<std::uint32_t>(_mm_extract_epi32(outer.e, 3)));
}

#endif
