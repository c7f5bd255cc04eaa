// SPDX-License-Identifier: Apache-2.0
// Compiled into every test program whose cases CTest runs once per
// compression: asserts that this run really uses the compression CTest says it
// does (WPAPSK_EXPECT_COMPRESSION), so a run registered as portable cannot
// quietly test the SHA extensions again. The DLL or shared library a program
// loads reads the same environment with the same code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "digest/sha1_compress.h"
#include "support/compressions.h"

namespace {

// Runs the chosen code through the library's two ways in, once each: here
// it must run on this processor, and under a CPU model qemu's log of the
// functions entered shows which code that was (tests/cpu_models).
Sha1Context runContext;
std::uint8_t runKey[8];
std::uint8_t runMessage[kSha1DigestSize];
std::uint8_t runOut[kSha1DigestSize];

void runEachWayIn() {
    sha1Compress(&runContext);
    matrixHmacSha1(runKey, sizeof runKey, runMessage, sizeof runMessage, runOut);
}

TEST(CompressionRun, UsesTheCompressionThisRunExpects) {
    const char* expectation = std::getenv("WPAPSK_EXPECT_COMPRESSION");
    ASSERT_NE(expectation, nullptr) << "WPAPSK_EXPECT_COMPRESSION is not set: CTest gives every run its expected "
                                       "compression, \"auto\" (this processor's best) or one by name";
    const std::string expected = expectation;
    const Sha1Compression chosen = sha1ChosenCompression();
    RecordProperty("compression", compressionName(chosen));
    std::fprintf(stderr, "sha1Compress uses: %s (expected: %s)\n", compressionName(chosen), expectation);
    EXPECT_EQ(&sha1EntryPointsInUse(), &sha1EntryPointsOf(chosen));
    runEachWayIn();
    const Sha1ProcessorFacts facts = sha1ReadProcessorFacts();
    if (expected == "auto") {
        EXPECT_EQ(std::string(compressionName(chosen)), compressionName(sha1CompressionFor(facts, nullptr)));
        return;
    }
    bool known = false;
    for (const char* name : {"portable", "ssse3", "avx2", "sha-extensions", "armv8"}) known = known || expected == name;
    ASSERT_TRUE(known) << "WPAPSK_EXPECT_COMPRESSION must be auto, portable, ssse3, avx2, sha-extensions or armv8";
    for (Sha1Compression compression : availableCompressions()) {
        if (expected == compressionName(compression)) {
            EXPECT_EQ(std::string(compressionName(chosen)), expected);
            return;
        }
    }
    // A variant this processor lacks. Where the run asked for it by name, it
    // tests the one that takes its place; a run that expects it of the
    // processor's best (a CPU model's) has the wrong processor.
    const char* setting = std::getenv("WPAPSK_SHA1");
    ASSERT_TRUE(setting != nullptr && expected == setting)
        << "this processor lacks " << expected << ", which this run expects it to choose; it chose "
        << compressionName(chosen);
    EXPECT_EQ(std::string(compressionName(chosen)), compressionName(sha1CompressionFor(facts, setting)));
    GTEST_SKIP() << "NOT TESTED: " << expected << ", which this processor lacks; this run tests "
                 << compressionName(chosen);
}

}  // namespace
