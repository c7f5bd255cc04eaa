// Runs test code once through each SHA-1 compression this processor has.
#ifndef WPAPSK_TESTS_COMPRESSIONS_H
#define WPAPSK_TESTS_COMPRESSIONS_H

#include <vector>

#include "digest/sha1_compress.h"

// The portable compression, and the SHA extensions' where the processor has them.
std::vector<Sha1Compression> availableCompressions();

// "portable" or "sha-extensions".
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
