// SPDX-License-Identifier: Apache-2.0
// The one-shot HMAC of `matrixHmacSha1` over the vector schedule's
// compressions (sha1_x86_vector_steps.h), with the states in registers, as
// hmac_sha1_x86.cpp does with the SHA extensions: the SSSE3 and the AVX2
// build. Of its four compressions only three lie on its chain (the inner key
// block, the message block, the outer hash's last block); the outer key block
// needs only the key, and on x86-64 its steps run between theirs.
//
// Nothing here runs unless its compression's feature test (sha1_x86.cpp) has
// passed.
#include "digest/sha1_compress.h"

#if defined(WPAPSK_SHA1_X86)

#include "digest/sha1_x86_rounds.h"  // WPAPSK_ALIGN_STACK
#include "digest/sha1_x86_vector_steps.h"

namespace {

using namespace sha1vector;

// On 32-bit x86 the HMAC's compressions run one after another. The SSSE3
// build, with a copy before each rotation, needs more registers than there
// are: with all four inlined into one function the compiler spilled (the
// HMAC 230 to 460 ns, depending on the code around them), and each in a
// function of its own measured 190. The AVX2 build measured 172 inlined and
// 186 out of line.
template <bool Keeps>
WPAPSK_SSSE3 WPAPSK_OUT_OF_LINE State compressedOutOfLine(const State& state, const __m128i (&words)[4]) {
    return compressed<false, Keeps>(state, words, nullptr);
}
template <bool Bmi, bool Keeps>
WPAPSK_SSSE3 WPAPSK_INLINE void compressOneAtATime(State& state, const __m128i (&words)[4]) {
    if constexpr (Bmi) {
        addTo(state, compressed<true, Keeps>(state, words, nullptr));
    } else {
        addTo(state, compressedOutOfLine<Keeps>(state, words));
    }
}

// Block `s`'s 80 steps with half of `side`'s, steps `From` to `From` + 39:
// one of them after every second step of `s`. They take turns in the
// integer units: one compression's steps are a single chain of additions and
// rotations, which leaves them room.
template <int From, int T, class B>
WPAPSK_SSSE3 WPAPSK_INLINE void sideStep(B& side) {
    if constexpr (T % 2 == 1) {
        advance<From + T / 2>(side);
    }
}
template <int From, class B1, class B2, int... T>
WPAPSK_SSSE3 WPAPSK_INLINE void allStepsWithHalfOf(std::integer_sequence<int, T...>, B1& s, B2& side) {
    ((advance<T>(s), sideStep<From, T>(side)), ...);
}

// Words 4c..4c+3 of a block that holds `length` bytes of `bytes`, then
// `marker`, then zeros (`paddedWord`), W_4c in the lowest lane. Read a word
// at a time: the message is the last HMAC's output, just written word by
// word, and a 16-byte load over four such stores waits for them to reach the
// cache (a third of a key's time, measured).
WPAPSK_SSSE3 WPAPSK_INLINE __m128i paddedWords(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t c,
                                               std::uint32_t marker) {
    if (16 * c > length) {
        return _mm_setzero_si128();
    }
    return _mm_setr_epi32(static_cast<int>(paddedWord(bytes, length, 4 * c, marker)),
                          static_cast<int>(paddedWord(bytes, length, 4 * c + 1, marker)),
                          static_cast<int>(paddedWord(bytes, length, 4 * c + 2, marker)),
                          static_cast<int>(paddedWord(bytes, length, 4 * c + 3, marker)));
}

// On x86-64 the first steps of the inner key block and of the outer hash's
// last block take their words from integer registers (see `Block`): the
// HMAC measured about 2% faster.
constexpr std::size_t kKeyLeadingSteps = 8;
constexpr std::size_t kLastLeadingSteps = 16;

// The one-shot HMAC with the states in registers: the four compressions of
// the record path, without the record between them. On x86-64 the outer key
// block's steps run beside the inner key block's and then the message
// block's, one after every two of theirs; on 32-bit x86, with seven integer
// registers for the steps, one compression after another.
template <bool Bmi>
WPAPSK_SSSE3 WPAPSK_INLINE void hmacShort(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                                          std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]) {
    const __m128i innerPad = _mm_set1_epi32(0x36363636);
    const __m128i outerPad = _mm_set1_epi32(0x5c5c5c5c);
    __m128i innerKey[4];
    __m128i outerKey[4];
    for (std::uint32_t c = 0; c < 4; ++c) {
        const __m128i k = paddedWords(key, keyLength, c, 0);
        innerKey[c] = _mm_xor_si128(k, innerPad);
        outerKey[c] = _mm_xor_si128(k, outerPad);
    }
    const State initial = initialState();
    State innerState = initial;
    State outerState = initial;
    // On x86-64 the inner hash's blocks' words, and the outer hash's.
    alignas(16) std::uint32_t innerArea[kSixteenRegisters ? 80 : 1];
    alignas(16) std::uint32_t outerArea[kSixteenRegisters ? 80 : 1];

    [[maybe_unused]] Block<Bmi, false, kKeyLeadingSteps> inner;
    [[maybe_unused]] Block<Bmi, false> outer;
    if constexpr (kSixteenRegisters) {
        for (std::uint32_t t = 0; t < kKeyLeadingSteps; ++t) {
            inner.leading[t] = (paddedWord(key, keyLength, t, 0) ^ 0x36363636u) + kStepConstants[0][0];
        }
        startBlock(inner, initial, innerKey, innerArea);
        startBlock(outer, initial, outerKey, outerArea);
        allStepsWithHalfOf<0>(kSteps, inner, outer);
        addTo(innerState, inner.v);
    } else {
        compressOneAtATime<Bmi, false>(innerState, innerKey);
        compressOneAtATime<Bmi, false>(outerState, outerKey);
    }

    // The inner hash's second block: the message, 0x80, zeros and the bit
    // count of the inner key block and the message.
    const __m128i message[4] = {paddedWords(data, dataLength, 0, 0x80), paddedWords(data, dataLength, 1, 0x80),
                                paddedWords(data, dataLength, 2, 0x80),
                                _mm_or_si128(paddedWords(data, dataLength, 3, 0x80),
                                             _mm_setr_epi32(0, 0, 0, static_cast<int>(8 * (kSha1BlockSize + dataLength))))};
    if constexpr (kSixteenRegisters) {
        Block<Bmi, false> second;
        startBlock(second, innerState, message, innerArea);
        allStepsWithHalfOf<40>(kSteps, second, outer);
        addTo(innerState, second.v);
        addTo(outerState, outer.v);
    } else {
        compressOneAtATime<Bmi, false>(innerState, message);
    }

    // The outer hash's last block: the inner digest, 0x80, zeros and the bit
    // count of the outer key block and the digest.
    constexpr std::uint32_t outerBits = 8 * (kSha1BlockSize + kSha1DigestSize);
    const __m128i last[4] = {
        _mm_setr_epi32(static_cast<int>(innerState.a), static_cast<int>(innerState.b), static_cast<int>(innerState.c),
                       static_cast<int>(innerState.d)),
        _mm_setr_epi32(static_cast<int>(innerState.e), static_cast<int>(0x80000000u), 0, 0), _mm_setzero_si128(),
        _mm_setr_epi32(0, 0, 0, static_cast<int>(outerBits))};
    if constexpr (kSixteenRegisters) {
        // Its first sixteen words are the digest and constants, at hand.
        Block<Bmi, true, kLastLeadingSteps> lastBlock;
        const std::uint32_t digest[5] = {innerState.a, innerState.b, innerState.c, innerState.d, innerState.e};
        for (std::uint32_t t = 0; t < kLastLeadingSteps; ++t) {
            const std::uint32_t word = t < 5 ? digest[t] : t == 5 ? 0x80000000u : t == 15 ? outerBits : 0u;
            lastBlock.leading[t] = word + kStepConstants[0][0];
        }
        startBlock(lastBlock, outerState, last, nullptr);
        allSteps(kSteps, lastBlock);
        addTo(outerState, lastBlock.v);
    } else {
        compressOneAtATime<Bmi, true>(outerState, last);
    }

    // What matrixHmacSha1Final leaves: the pad cleared, the outer hash
    // finished on its last block.
    Sha1Context& ctx = hmacScratchContext.sha1Context;
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hmacScratchContext.pad + 16 * i), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ctx.block + 16 * i), _mm_shuffle_epi8(last[i], reverseBytes()));
    }
    ctx.bitCountHigh = 0;
    ctx.bitCountLow = outerBits;
    ctx.state[0] = outerState.a;
    ctx.state[1] = outerState.b;
    ctx.state[2] = outerState.c;
    ctx.state[3] = outerState.d;
    ctx.state[4] = outerState.e;
    ctx.fillCount = kSha1BlockSize - 8;
    storeBe32(out, outerState.a);
    storeBe32(out + 4, outerState.b);
    storeBe32(out + 8, outerState.c);
    storeBe32(out + 12, outerState.d);
    storeBe32(out + 16, outerState.e);
}

}  // namespace

WPAPSK_SSSE3 WPAPSK_ALIGN_STACK void hmacSha1ShortSsse3(const std::uint8_t* key, std::uint32_t keyLength,
                                                        const std::uint8_t* data, std::uint32_t dataLength,
                                                        std::uint8_t out[kSha1DigestSize]) {
    hmacShort<false>(key, keyLength, data, dataLength, out);
}

WPAPSK_AVX2 WPAPSK_ALIGN_STACK void hmacSha1ShortAvx2(const std::uint8_t* key, std::uint32_t keyLength,
                                                      const std::uint8_t* data, std::uint32_t dataLength,
                                                      std::uint8_t out[kSha1DigestSize]) {
    hmacShort<true>(key, keyLength, data, dataLength, out);
}

#endif
