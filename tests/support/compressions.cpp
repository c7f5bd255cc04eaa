// SPDX-License-Identifier: Apache-2.0
#include "compressions.h"

#include <cstdint>

bool processorHas(Sha1Compression compression) {
    return sha1ProcessorHas(sha1ReadProcessorFacts(), compression);
}

std::vector<Sha1Compression> availableCompressions() {
    std::vector<Sha1Compression> compressions;
    for (Sha1Compression compression : {Sha1Compression::portable, Sha1Compression::ssse3, Sha1Compression::avx2,
                                        Sha1Compression::shaExtensions, Sha1Compression::armv8}) {
        if (processorHas(compression)) compressions.push_back(compression);
    }
    return compressions;
}

const char* compressionName(Sha1Compression compression) {
    switch (compression) {
        case Sha1Compression::shaExtensions:
            return "sha-extensions";
        case Sha1Compression::armv8:
            return "armv8";
        case Sha1Compression::ssse3:
            return "ssse3";
        case Sha1Compression::avx2:
            return "avx2";
        case Sha1Compression::portable:
            break;
    }
    return "portable";
}

#if defined(WPAPSK_TEST_VEX_TRACE)

// The vector registers of this mode, and what the compiler must assume the
// first asm overwrites (nothing on 32-bit x86 built without SSE, where it
// keeps nothing in them).
#if defined(__x86_64__)
#define WPAPSK_EACH_YMM(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15)
#define WPAPSK_YMM_COUNT 16
#define WPAPSK_XMM_CLOBBERS , "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", \
                              "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
#else
#define WPAPSK_EACH_YMM(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)
#define WPAPSK_YMM_COUNT 8
#if defined(__SSE__)
#define WPAPSK_XMM_CLOBBERS , "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"
#else
#define WPAPSK_XMM_CLOBBERS
#endif
#endif
#define WPAPSK_SET_UPPER(n) "vmovdqu %[ones], %%ymm" #n "\n\t"
#define WPAPSK_READ_UPPER(n) "vextractf128 $1, %%ymm" #n ", " #n "*16(%[upper])\n\t"

// This file is built without AVX, so the compiler itself emits no VEX code
// and no vzeroupper between the two asm statements; the call is the only
// code that runs between them.
bool ranVexCode(void (*call)(void* argument), void* argument) {
    std::uint8_t ones[32];
    for (std::uint8_t& byte : ones) byte = 0xff;
    std::uint8_t upper[WPAPSK_YMM_COUNT][16];
    __asm__ volatile(WPAPSK_EACH_YMM(WPAPSK_SET_UPPER) : : [ones] "m"(ones) : "memory" WPAPSK_XMM_CLOBBERS);
    call(argument);
    // vzeroupper: the rest of the program runs legacy SSE code, which would
    // otherwise pay for the upper halves left set.
    __asm__ volatile(WPAPSK_EACH_YMM(WPAPSK_READ_UPPER) "vzeroupper" : : [upper] "r"(upper) : "memory");
    for (const auto& half : upper) {
        for (std::uint8_t byte : half) {
            if (byte != 0xff) return true;
        }
    }
    return false;
}

#endif
