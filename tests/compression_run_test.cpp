// SPDX-License-Identifier: Apache-2.0
// Compiled into every test program whose cases CTest runs once per
// compression: asserts that this run really uses the compression CTest says it
// does (WPAPSK_EXPECT_COMPRESSION), so a run registered as portable cannot
// quietly test the SHA extensions again. The DLL or shared library a program
// loads reads the same environment with the same code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "digest/sha1_compress.h"
#include "support/compressions.h"

namespace {

TEST(CompressionRun, UsesTheCompressionThisRunExpects) {
    const char* expectation = std::getenv("WPAPSK_EXPECT_COMPRESSION");
    ASSERT_NE(expectation, nullptr) << "WPAPSK_EXPECT_COMPRESSION is not set: CTest gives every run its expected "
                                       "compression, \"portable\" or \"auto\" (this processor's best)";
    Sha1Compression expected = Sha1Compression::portable;
    if (std::string(expectation) == "auto") {
        expected = sha1BestCompression();
    } else {
        ASSERT_EQ(std::string(expectation), "portable") << "WPAPSK_EXPECT_COMPRESSION must be portable or auto";
    }
    const Sha1Compression chosen = sha1ChosenCompression();
    RecordProperty("compression", compressionName(chosen));
    std::fprintf(stderr, "sha1Compress uses: %s (expected: %s)\n", compressionName(chosen), expectation);
    EXPECT_EQ(std::string(compressionName(chosen)), compressionName(expected));
}

}  // namespace
