// SPDX-License-Identifier: Apache-2.0
// Runs test code once through each SHA-1 compression this processor has.
#ifndef WPAPSK_TESTS_COMPRESSIONS_H
#define WPAPSK_TESTS_COMPRESSIONS_H

#include <vector>

#include "digest/sha1_compress.h"

// True when this processor runs `compression` (`sha1ProcessorHas` over
// `sha1ReadProcessorFacts()`).
bool processorHas(Sha1Compression compression);

// The portable compression, then each one this processor can run, best last:
// on x86 the SSSE3 and AVX2 vector schedules and the SHA extensions, on Arm
// the Armv8 SHA-1 instructions.
std::vector<Sha1Compression> availableCompressions();

// "portable", "ssse3", "avx2", "sha-extensions" or "armv8": also the values
// of WPAPSK_SHA1 that choose them, where there is one.
const char* compressionName(Sha1Compression compression);

// Calls `body(compression)` with `sha1Compress` switched to each available
// compression in turn, then puts back the one that was in use before.
template <typename Body>
void forEachCompression(Body body) {
    const Sha1Compression before = sha1ChosenCompression();
    for (Sha1Compression compression : availableCompressions()) {
        sha1UseCompression(compression);
        body(compression);
    }
    sha1UseCompression(before);
}

#if defined(WPAPSK_SHA1_X86) && defined(__GNUC__)
#define WPAPSK_TEST_VEX_TRACE 1

// True when VEX-encoded vector code ran during `call(argument)`, which is how
// the AVX2 build of the vector schedule differs from every other compression
// (the SHA extensions and the SSSE3 build are legacy SSE code): the upper
// halves of the YMM registers are set before the call and read after it. A
// legacy SSE instruction leaves the upper half of its register as it was; a
// VEX one, and vzeroupper, clear it. Nothing in the library runs for this.
// Only where the processor has AVX, and only for a `call` that does nothing
// but call the library's own code: a C library's memcpy or memset (also one
// the compiler makes of a copy or a fill) may be VEX code too.
bool ranVexCode(void (*call)(void* argument), void* argument);
#endif

#endif
