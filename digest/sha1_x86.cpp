// SHA-1 compression with the x86 SHA extensions, and the CPUID test for them.
// Compiled for every x86 target; only this file's functions carry the
// instruction-set attributes, so the rest of the library runs on any x86.
#include "digest/sha1_compress.h"

#if defined(WPAPSK_SHA1_X86)

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define WPAPSK_SHA_TARGET
#else
#include <cpuid.h>
#define WPAPSK_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))
#endif

// 32-bit Windows promises only 4-byte stack alignment (a thread started by
// CreateThread, a JVM's among them, begins with no more), while GCC keeps
// 16-byte vectors in stack slots it takes to be 16-byte aligned: the entry
// realigns the stack.
#if defined(__GNUC__) && defined(_WIN32) && defined(__i386__)
#define WPAPSK_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define WPAPSK_ALIGN_STACK
#endif

namespace {

// sha1rnds4 takes four message words with W_t in the top lane; the block, and
// `sha1Schedule`, hold them in the opposite order.
inline std::int32_t load32(const std::uint8_t* bytes) {
    std::int32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

WPAPSK_SHA_TARGET inline __m128i loadWords(const std::uint8_t* bytes) {
    const __m128i reverseBytes = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    __m128i v = _mm_cvtsi32_si128(load32(bytes));
    v = _mm_insert_epi32(v, load32(bytes + 4), 1);
    v = _mm_insert_epi32(v, load32(bytes + 8), 2);
    v = _mm_insert_epi32(v, load32(bytes + 12), 3);
    return _mm_shuffle_epi8(v, reverseBytes);
}

WPAPSK_SHA_TARGET inline void storeWords(std::uint32_t* schedule, __m128i words) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(schedule), _mm_shuffle_epi32(words, 0x1B));
}

// W_t..W_t+3 from the four groups before them: sha1msg1 and the XOR give
// W_t-16 ^ W_t-14 ^ W_t-8, sha1msg2 adds W_t-3 and rotates.
WPAPSK_SHA_TARGET inline __m128i nextWords(__m128i minus16, __m128i minus12, __m128i minus8, __m128i minus4) {
    return _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(minus16, minus12), minus8), minus4);
}

// Steps 4G..4G+3. On entry `e` holds E + W_4G in its top lane and W_4G+1..3
// below; on exit it holds the same for the next group, or, after the last
// group, the new E plus `eIn`. `words[G % 4]` is the group's message; the
// next group's is made here, four groups ahead of its last use.
template <int G>
WPAPSK_SHA_TARGET inline void fourSteps(__m128i& abcd, __m128i& e, __m128i (&words)[4], __m128i eIn) {
    __m128i next = eIn;
    if constexpr (G + 1 < 4) {
        next = words[G + 1];
    } else if constexpr (G + 1 < 20) {
        __m128i& slot = words[(G + 1) % 4];
        slot = nextWords(slot, words[(G + 2) % 4], words[(G + 3) % 4], words[G % 4]);
        storeWords(sha1Schedule + 4 * (G + 1), slot);
        next = slot;
    }
    const __m128i before = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e, G / 5);
    e = _mm_sha1nexte_epu32(before, next);
}

template <int... G>
WPAPSK_SHA_TARGET inline void allSteps(std::integer_sequence<int, G...>, __m128i& abcd, __m128i& e,
                                       __m128i (&words)[4], __m128i eIn) {
    (fourSteps<G>(abcd, e, words, eIn), ...);
}

}  // namespace

WPAPSK_SHA_TARGET WPAPSK_ALIGN_STACK void sha1CompressShaExtensions(Sha1Context* ctx) {
    // A in the top lane, D in the bottom one.
    const __m128i abcdIn = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ctx->state)), 0x1B);
    const __m128i eIn = _mm_set_epi32(static_cast<int>(ctx->state[4]), 0, 0, 0);

    __m128i words[4];
    for (int i = 0; i < 4; ++i) {
        words[i] = loadWords(ctx->block + 16 * i);
        storeWords(sha1Schedule + 4 * i, words[i]);
    }
    __m128i abcd = abcdIn;
    __m128i e = _mm_add_epi32(eIn, words[0]);
    allSteps(std::make_integer_sequence<int, 20>{}, abcd, e, words, eIn);

    abcd = _mm_add_epi32(abcd, abcdIn);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ctx->state), _mm_shuffle_epi32(abcd, 0x1B));
    ctx->state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

bool sha1ExtensionsSupported() {
    constexpr unsigned kSsse3 = 1u << 9;    // leaf 1, ECX
    constexpr unsigned kSse41 = 1u << 19;   // leaf 1, ECX
    constexpr unsigned kSha = 1u << 29;     // leaf 7, EBX
#if defined(_MSC_VER) && !defined(__clang__)
    int registers[4];
    __cpuid(registers, 0);
    if (registers[0] < 7) return false;
    __cpuid(registers, 1);
    const unsigned leaf1Ecx = static_cast<unsigned>(registers[2]);
    __cpuidex(registers, 7, 0);
    const unsigned leaf7Ebx = static_cast<unsigned>(registers[1]);
#else
    // __get_cpuid_max also finds out whether a 32-bit processor has CPUID.
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    const unsigned leaf1Ecx = ecx;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const unsigned leaf7Ebx = ebx;
#endif
    return (leaf1Ecx & kSsse3) != 0 && (leaf1Ecx & kSse41) != 0 && (leaf7Ebx & kSha) != 0;
}

#endif
