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

#endif
