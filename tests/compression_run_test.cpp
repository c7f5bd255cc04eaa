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
                                       "compression, \"auto\" (this processor's best) or one by name";
    const std::string expected = expectation;
    const Sha1Compression chosen = sha1ChosenCompression();
    RecordProperty("compression", compressionName(chosen));
    std::fprintf(stderr, "sha1Compress uses: %s (expected: %s)\n", compressionName(chosen), expectation);
    if (expected == "auto") {
        EXPECT_EQ(std::string(compressionName(chosen)), compressionName(sha1BestCompression()));
        return;
    }
    bool known = false;
    for (Sha1Compression compression : availableCompressions()) {
        if (expected == compressionName(compression)) {
            EXPECT_EQ(std::string(compressionName(chosen)), expected);
            return;
        }
    }
    for (const char* name : {"portable", "ssse3", "avx2"}) known = known || expected == name;
    ASSERT_TRUE(known) << "WPAPSK_EXPECT_COMPRESSION must be auto, portable, ssse3 or avx2";
    // A variant this processor lacks: the run tests the one it falls back to.
    EXPECT_EQ(std::string(compressionName(chosen)), compressionName(sha1CompressionForSetting(expectation)));
    GTEST_SKIP() << "NOT TESTED: " << expected << ", which this processor lacks; this run tests "
                 << compressionName(chosen);
}

}  // namespace
