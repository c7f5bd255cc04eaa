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

#if defined(WPAPSK_TEST_VEX_TRACE)
// What the traced calls work on, set up outside them (zero): a copy or fill
// inside them could be a call of the C library's own VEX code.
Sha1Context traceContext;
std::uint8_t traceKey[8];
std::uint8_t traceMessage[kSha1DigestSize];

// The run's own compression must be the build it is named after: the AVX2
// one is the only VEX code (see `ranVexCode`), through both ways the library
// runs it (the HMAC where it keeps its state in registers; with the portable
// code it goes through the record and the C library's memcpy).
void expectVexCodeExactlyForAvx2(Sha1Compression chosen) {
    if (!processorHas(Sha1Compression::avx2)) return;  // no AVX2: the trace cannot be read, and avx2 is not chosen
    const bool vex = chosen == Sha1Compression::avx2;
    EXPECT_EQ(ranVexCode([](void*) { sha1Compress(&traceContext); }, nullptr), vex) << "sha1Compress";
    if (chosen == Sha1Compression::portable) return;
    EXPECT_EQ(ranVexCode([](void*) { matrixHmacSha1(traceKey, sizeof traceKey, traceMessage, sizeof traceMessage,
                                                    traceMessage); },
                         nullptr),
              vex)
        << "matrixHmacSha1";
}
#else
void expectVexCodeExactlyForAvx2(Sha1Compression) {}
#endif

TEST(CompressionRun, UsesTheCompressionThisRunExpects) {
    const char* expectation = std::getenv("WPAPSK_EXPECT_COMPRESSION");
    ASSERT_NE(expectation, nullptr) << "WPAPSK_EXPECT_COMPRESSION is not set: CTest gives every run its expected "
                                       "compression, \"auto\" (this processor's best) or one by name";
    const std::string expected = expectation;
    const Sha1Compression chosen = sha1ChosenCompression();
    RecordProperty("compression", compressionName(chosen));
    std::fprintf(stderr, "sha1Compress uses: %s (expected: %s)\n", compressionName(chosen), expectation);
    expectVexCodeExactlyForAvx2(chosen);
    const Sha1ProcessorFacts facts = sha1ReadProcessorFacts();
    if (expected == "auto") {
        EXPECT_EQ(std::string(compressionName(chosen)), compressionName(sha1CompressionFor(facts, nullptr)));
        return;
    }
    for (Sha1Compression compression : availableCompressions()) {
        if (expected == compressionName(compression)) {
            EXPECT_EQ(std::string(compressionName(chosen)), expected);
            return;
        }
    }
    bool known = false;
    for (const char* name : {"portable", "ssse3", "avx2", "armv8"}) known = known || expected == name;
    ASSERT_TRUE(known) << "WPAPSK_EXPECT_COMPRESSION must be auto, portable, ssse3, avx2 or armv8";
    // A variant this processor lacks: the run tests the one it falls back to.
    EXPECT_EQ(std::string(compressionName(chosen)), compressionName(sha1CompressionFor(facts, expectation)));
    GTEST_SKIP() << "NOT TESTED: " << expected << ", which this processor lacks; this run tests "
                 << compressionName(chosen);
}

}  // namespace
