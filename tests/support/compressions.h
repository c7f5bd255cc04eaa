// SPDX-License-Identifier: Apache-2.0
// Runs test code once through each SHA-1 compression this processor has.
#ifndef WPAPSK_TESTS_COMPRESSIONS_H
#define WPAPSK_TESTS_COMPRESSIONS_H

#include <vector>

#include "digest/sha1_compress.h"

// The portable compression, then the processor's own where it has one (the
// x86 SHA extensions' or the Armv8 SHA-1 instructions'): the last is the best.
std::vector<Sha1Compression> availableCompressions();

// "portable", "sha-extensions" or "armv8".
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
