// SPDX-License-Identifier: Apache-2.0
// SHA-1 compression with the x86 SHA extensions, and the CPUID test for them.
// Compiled for every x86 target; only this file and hmac_sha1_x86.cpp carry
// the instruction-set attributes, so the rest of the library runs on any x86.
#include "digest/sha1_compress.h"

#if defined(WPAPSK_SHA1_X86)

#include <cstdint>

#include "digest/sha1_x86_rounds.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

WPAPSK_SHA_TARGET WPAPSK_ALIGN_STACK void sha1CompressShaExtensions(Sha1Context* ctx) {
    using namespace sha1x86;
    const __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ctx->state)), 0x1B);
    const __m128i e = _mm_set_epi32(static_cast<int>(ctx->state[4]), 0, 0, 0);
    const __m128i words[4] = {loadWords(ctx->block), loadWords(ctx->block + 16), loadWords(ctx->block + 32),
                              loadWords(ctx->block + 48)};
    Lanes lanes;
    startLanes(lanes, abcd, e, words);
    allSteps(std::make_integer_sequence<int, 20>{}, lanes);
    finishLanes(lanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ctx->state), _mm_shuffle_epi32(lanes.abcd, 0x1B));
    ctx->state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(lanes.e, 3));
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
