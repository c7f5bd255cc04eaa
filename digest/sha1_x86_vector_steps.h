// SPDX-License-Identifier: Apache-2.0
// The vector schedule's compression for x86 processors without the SHA
// extensions, shared by the compression behind `sha1Compress`
// (sha1_x86_vector.cpp) and the one-shot HMAC that keeps its states in
// registers (hmac_sha1_x86_vector.cpp), so both run the same steps: the
// message schedule four words at a time in vector registers, the 80 steps in
// integer registers. Internal to those two files; each builds it twice, for
// SSSE3 (byte order by pshufb, palignr) and for AVX2 with BMI1/BMI2, where
// every vector operation takes the three-operand VEX form, the integer
// rotations rorx, which neither overwrites its source nor touches the flags,
// and the choice function andn. Nothing here may run unless its feature test
// (sha1_x86.cpp) has passed.
//
// The schedule, from FIPS 180-1's W_t = (W_t-3 ^ W_t-8 ^ W_t-14 ^ W_t-16) rol 1:
// - W16..W31 four at a time. The fourth word of each group needs W_t-3, the
//   first word of the same group: the group is made with 0 in its place, and
//   the fourth word is then corrected by (W_t rol 1), which is the uncorrected
//   first lane rotated by 2 (rotation distributes over XOR).
// - W32..W79 from the equivalent W_t = (W_t-6 ^ W_t-16 ^ W_t-28 ^ W_t-32) rol 2
//   (apply the recurrence to each of its own four terms), whose nearest term
//   lies six words back: a whole group at once, with no correction.
// Each group is made sixteen steps before its first use and stored where the
// steps read it, each step adding its word as one operand: the integer side,
// which is the bottleneck, does no schedule work (see `Block`).
#ifndef WPAPSK_DIGEST_SHA1_X86_VECTOR_STEPS_H
#define WPAPSK_DIGEST_SHA1_X86_VECTOR_STEPS_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/bytes.h"
#include "digest/hmac_sha1_blocks.h"
#include "digest/sha1_compress.h"

#if defined(__GNUC__)
// The helpers carry the SSSE3 attribute and are inlined into every entry
// point; in the AVX2 one they compile to VEX code (a callee's instruction
// set need only be a subset of its caller's).
#define WPAPSK_SSSE3 __attribute__((target("ssse3")))
#define WPAPSK_AVX2 __attribute__((target("avx2,bmi,bmi2")))
#define WPAPSK_INLINE inline __attribute__((always_inline))
#define WPAPSK_OUT_OF_LINE __attribute__((noinline))
#else
#define WPAPSK_SSSE3
#define WPAPSK_AVX2
#define WPAPSK_INLINE __forceinline
#define WPAPSK_OUT_OF_LINE __declspec(noinline)
#endif

namespace sha1vector {

// x86-64's sixteen integer registers hold two compressions' working words
// at once, and its sixteen vector registers two schedules; 32-bit x86 has
// eight of each. Which of the ways below each word size takes was measured
// (docs/performance.md).
#if defined(__x86_64__) || defined(_M_X64)
constexpr bool kSixteenRegisters = true;
#else
constexpr bool kSixteenRegisters = false;
#endif

// FIPS 180-1's four constants, each in every lane.
alignas(16) constexpr std::uint32_t kStepConstants[4][4] = {{0x5A827999u, 0x5A827999u, 0x5A827999u, 0x5A827999u},
                                                            {0x6ED9EBA1u, 0x6ED9EBA1u, 0x6ED9EBA1u, 0x6ED9EBA1u},
                                                            {0x8F1BBCDCu, 0x8F1BBCDCu, 0x8F1BBCDCu, 0x8F1BBCDCu},
                                                            {0xCA62C1D6u, 0xCA62C1D6u, 0xCA62C1D6u, 0xCA62C1D6u}};

struct State {
    std::uint32_t a, b, c, d, e;
};

// One block's compression in flight: its working words, the last eight groups
// of its schedule (group g at g % 8, W_4g in the lowest lane, the order of
// memory) and the words its steps add, which are:
// - W_t + K_t, stored by the vector side in a stack area, so that the
//   constant costs the integer side nothing: on x86-64, for every block but
//   the one that keeps its words;
// - W_t, in `sha1Schedule`, where each step adds K_t with it: the block that
//   keeps its words (`Keeps`: the one whose W0..W79 `sha1Schedule` ends
//   holding), and on 32-bit x86 every block, as the record path leaves them
//   (there, one vector store a group fewer measured faster). A block that
//   stored W_t in `sha1Schedule` and read W_t + K_t from the stack had every
//   load wait on the stores wherever the stack lay within a few hundred bytes
//   of `sha1Schedule`'s place in its 4 KiB page: a key took 1.23 to 1.56 ms
//   from one process to the next (AVX2 build) where it takes 1.20 to 1.25.
// `Leading`: the first steps take their W_t + K_t from `leading` instead, made
// in integer registers where the words are at hand, so that they need not wait
// for vector registers and memory.
template <bool Bmi, bool Keeps, std::size_t Leading = 0>
struct Block {
    static constexpr bool bmi = Bmi;  // andn and rorx may be used (the AVX2 build)
    static constexpr bool keeps = Keeps;
    static constexpr bool withConstants = kSixteenRegisters && !Keeps;  // `words` holds W_t + K_t
    static constexpr int leadingSteps = static_cast<int>(Leading);
    State v;
    __m128i groups[8];
    std::uint32_t* words;  // 80 words
    std::uint32_t leading[Leading > 0 ? Leading : 1];
};

// The steps read their words back from where they were stored, an operand of
// an addition: without this the compiler carries them over from the vector
// registers, and extracting each lane costs more than the load.
WPAPSK_INLINE void readFromMemory(const std::uint32_t* w) {
#if defined(__GNUC__)
    __asm__ volatile("" : : "r"(w) : "memory");
#else
    _ReadWriteBarrier();
#endif
}

template <int N>
WPAPSK_SSSE3 WPAPSK_INLINE __m128i rotateLeft(__m128i x) {
    return _mm_or_si128(_mm_slli_epi32(x, N), _mm_srli_epi32(x, 32 - N));
}

// Constant k in every lane, read from the table (a volatile read): left to
// itself the compiler builds it in an integer register and moves it over, an
// operation more for the integer units, which carry the steps, every group.
template <int K>
WPAPSK_SSSE3 WPAPSK_INLINE __m128i stepConstants() {
    return *reinterpret_cast<const volatile __m128i*>(kStepConstants[K]);
}

// Keeps group g, and stores it where the steps read it.
template <int G, class B>
WPAPSK_SSSE3 WPAPSK_INLINE void keepGroup(B& s, __m128i words) {
    s.groups[G % 8] = words;
    if constexpr (B::withConstants) {
        _mm_store_si128(reinterpret_cast<__m128i*>(s.words + 4 * G), _mm_add_epi32(words, stepConstants<G / 5>()));
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.words + 4 * G), words);
    }
}

// Group g (4 <= g < 20) from the groups before it.
template <int G, class B>
WPAPSK_SSSE3 WPAPSK_INLINE void makeGroup(B& s) {
    const __m128i* x = s.groups;
    __m128i words;
    if constexpr (G < 8) {
        // W_t-16, W_t-14, W_t-8, and W_t-3 with W_t (not yet known) as 0.
        const __m128i minus16 = x[(G - 4) % 8];
        const __m128i minus14 = _mm_alignr_epi8(x[(G - 3) % 8], minus16, 8);
        const __m128i minus8 = x[(G - 2) % 8];
        const __m128i minus3 = _mm_srli_si128(x[(G - 1) % 8], 4);
        const __m128i sum = _mm_xor_si128(_mm_xor_si128(minus16, minus14), _mm_xor_si128(minus8, minus3));
        words = _mm_xor_si128(rotateLeft<1>(sum), rotateLeft<2>(_mm_slli_si128(sum, 12)));
    } else {
        // W_t-32, W_t-28, W_t-16 and W_t-6.
        const __m128i minus6 = _mm_alignr_epi8(x[(G - 1) % 8], x[(G - 2) % 8], 8);
        const __m128i sum =
            _mm_xor_si128(_mm_xor_si128(x[(G - 8) % 8], x[(G - 7) % 8]), _mm_xor_si128(x[(G - 4) % 8], minus6));
        words = rotateLeft<2>(sum);
    }
    keepGroup<G>(s, words);
}

// Step t, adding `wk` (W_t + K_t). The five words change roles instead of
// being moved: step t works on them rotated by t % 5 places. The new A waits
// on the last A through its rotation and one addition, the last; on B, the
// word the step before made, through one operation of the logical function
// and the additions: the choice and the majority are written so that B meets
// one operation only (their two terms share no set bit, so + is |, and folds
// into the step's sum). The SSSE3 build has no andn, and there the choice
// takes the form with fewer operations.
template <int T, bool Bmi>
WPAPSK_INLINE void step(State& v, std::uint32_t wk) {
    std::uint32_t* const w[5] = {&v.a, &v.b, &v.c, &v.d, &v.e};
    std::uint32_t& a = *w[(5 - T % 5) % 5];
    std::uint32_t& b = *w[(6 - T % 5) % 5];
    std::uint32_t& c = *w[(7 - T % 5) % 5];
    std::uint32_t& d = *w[(8 - T % 5) % 5];
    std::uint32_t& e = *w[(9 - T % 5) % 5];
    std::uint32_t f;
    if constexpr (T < 20 && Bmi) {
        f = (b & c) + (~b & d);
    } else if constexpr (T < 20) {
        f = d ^ (b & (c ^ d));
    } else if constexpr (T < 40 || T >= 60) {
        f = b ^ c ^ d;
    } else {
        f = (c & d) + (b & (c ^ d));
    }
    e = (e + wk + f) + rotl32(a, 5);
    b = rotl32(b, 30);
}

// Step t of block `s`, and at the first step of each group the group sixteen
// steps on.
template <int T, class B>
WPAPSK_SSSE3 WPAPSK_INLINE void advance(B& s) {
    if constexpr (T % 4 == 0) {
        if constexpr (T / 4 + 4 < 20) {
            makeGroup<T / 4 + 4>(s);
        }
        readFromMemory(s.words);
    }
    if constexpr (T < B::leadingSteps) {
        step<T, B::bmi>(s.v, s.leading[T]);
    } else if constexpr (B::withConstants) {
        step<T, B::bmi>(s.v, s.words[T]);
    } else {
        step<T, B::bmi>(s.v, s.words[T] + kStepConstants[T / 20][0]);
    }
}

// Sets up the compression of the block whose W0..W15 are `words` from
// `state`, its words stored at `area` (80 words, 16-byte aligned) or in
// `sha1Schedule` (see `Block`).
template <class B>
WPAPSK_SSSE3 WPAPSK_INLINE void startBlock(B& s, const State& state, const __m128i (&words)[4], std::uint32_t* area) {
    s.v = state;
    s.words = B::withConstants ? area : sha1Schedule;
    keepGroup<0>(s, words[0]);
    keepGroup<1>(s, words[1]);
    keepGroup<2>(s, words[2]);
    keepGroup<3>(s, words[3]);
}

// FIPS 180-1's initial hash values, set word by word: made as a whole, the
// constant is copied into place, under the sanitizers by a call of the C
// library's memcpy (whose code may be VEX code, which the tests of which
// build ran would see).
WPAPSK_INLINE State initialState() {
    State s;
    s.a = kSha1InitialState[0];
    s.b = kSha1InitialState[1];
    s.c = kSha1InitialState[2];
    s.d = kSha1InitialState[3];
    s.e = kSha1InitialState[4];
    return s;
}

WPAPSK_INLINE void addTo(State& to, const State& v) {
    to.a += v.a;
    to.b += v.b;
    to.c += v.c;
    to.d += v.d;
    to.e += v.e;
}

template <class B, int... T>
WPAPSK_SSSE3 WPAPSK_INLINE void allSteps(std::integer_sequence<int, T...>, B& s) {
    (advance<T>(s), ...);
}

constexpr auto kSteps = std::make_integer_sequence<int, 80>{};

// The working words after compressing the block whose W0..W15 are `words`
// from `state`; its words go to `area` (see `startBlock`).
template <bool Bmi, bool Keeps>
WPAPSK_SSSE3 WPAPSK_INLINE State compressed(const State& state, const __m128i (&words)[4], std::uint32_t* area) {
    Block<Bmi, Keeps> s;
    startBlock(s, state, words, area);
    allSteps(kSteps, s);
    return s.v;
}

WPAPSK_SSSE3 WPAPSK_INLINE __m128i reverseBytes() {
    return _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
}

}  // namespace sha1vector

#endif
