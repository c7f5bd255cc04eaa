// SPDX-License-Identifier: Apache-2.0
// SHA-1 compression with the x86 SHA extensions, and the reading of the CPUID
// and XGETBV words that the choice between the x86 compressions rests on.
// Compiled for every x86 target; only this file, hmac_sha1_x86.cpp and the
// vector schedule's two (sha1_x86_vector.cpp, hmac_sha1_x86_vector.cpp) carry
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

namespace {

struct CpuidRegisters {
    unsigned eax, ebx, ecx, edx;
};

// CPUID leaf `leaf`, subleaf 0; all zeros where the processor has no such
// leaf (or, a 32-bit one, no CPUID at all).
CpuidRegisters cpuid(unsigned leaf) {
#if defined(_MSC_VER) && !defined(__clang__)
    int registers[4];
    __cpuid(registers, 0);
    if (static_cast<unsigned>(registers[0]) < leaf) return {0, 0, 0, 0};
    __cpuidex(registers, static_cast<int>(leaf), 0);
    return {static_cast<unsigned>(registers[0]), static_cast<unsigned>(registers[1]),
            static_cast<unsigned>(registers[2]), static_cast<unsigned>(registers[3])};
#else
    // __get_cpuid_max also finds out whether a 32-bit processor has CPUID.
    if (static_cast<unsigned>(__get_cpuid_max(0, nullptr)) < leaf) return {0, 0, 0, 0};
    CpuidRegisters r{0, 0, 0, 0};
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
    return r;
#endif
}

// The low word of XCR0, which says which register sets the system saves and
// restores (the bits above say nothing the compressions need). Only to be
// called where CPUID reports OSXSAVE.
std::uint32_t extendedControlRegister0() {
#if defined(_MSC_VER) && !defined(__clang__)
    return static_cast<std::uint32_t>(_xgetbv(0));
#else
    std::uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return eax;
#endif
}

}  // namespace

Sha1ProcessorFacts sha1ReadCpuid() {
    Sha1ProcessorFacts facts{cpuid(1).ecx, cpuid(7).ebx, 0, false};
    if ((facts.cpuidLeaf1Ecx & kCpuidOsxsave) != 0) {
        facts.xcr0 = extendedControlRegister0();
    }
    return facts;
}

#endif
