// SPDX-License-Identifier: Apache-2.0
// The compressions behind sha1Compress: the same state and the same W0..W79
// in sha1Schedule after every block, and the choice between them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "digest/bytes.h"
#include "digest/sha1_compress.h"
#include "support/compressions.h"
#include "support/hex.h"

namespace {

// W0..W79 of FIPS 180-1 for one block, straight from the definition.
void referenceSchedule(const std::uint8_t block[64], std::uint32_t w[80]) {
    for (int t = 0; t < 16; ++t) w[t] = loadBe32(block + 4 * t);
    for (int t = 16; t < 80; ++t) w[t] = rotl32(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
}

std::string scheduleHex(const std::uint32_t w[80]) {
    std::uint8_t bytes[320];
    for (int t = 0; t < 80; ++t) storeBe32(bytes + 4 * t, w[t]);
    return toHex(bytes, sizeof bytes);
}

std::string stateHex(const Sha1Context& ctx) {
    std::uint8_t bytes[20];
    for (int i = 0; i < 5; ++i) storeBe32(bytes + 4 * i, ctx.state[i]);
    return toHex(bytes, sizeof bytes);
}

// Random states and blocks, and the edges: all-zero and all-one bits.
Sha1Context blockNumber(std::mt19937& random, int n) {
    Sha1Context ctx;
    std::memset(&ctx, 0x5a, sizeof ctx);
    for (auto& word : ctx.state) word = n == 0 ? 0u : n == 1 ? ~0u : static_cast<std::uint32_t>(random());
    for (auto& byte : ctx.block) byte = n == 0 ? 0 : n == 1 ? 0xff : static_cast<std::uint8_t>(random());
    return ctx;
}

TEST(Sha1Compressions, EveryCompressionWritesTheFipsScheduleAndChangesOnlyTheState) {
    for (Sha1Compression compression : availableCompressions()) {
        std::mt19937 random(1805);
        for (int n = 0; n < 500; ++n) {
            Sha1Context ctx = blockNumber(random, n);
            const Sha1Context before = ctx;
            std::memset(sha1Schedule, 0xee, sizeof sha1Schedule);
            sha1CompressWith(compression, &ctx);

            std::uint32_t expected[80];
            referenceSchedule(before.block, expected);
            ASSERT_EQ(scheduleHex(sha1Schedule), scheduleHex(expected))
                << compressionName(compression) << ", block " << n;
            Sha1Context unchanged = ctx;
            std::memcpy(unchanged.state, before.state, sizeof before.state);
            ASSERT_EQ(std::memcmp(&unchanged, &before, sizeof before), 0)
                << compressionName(compression) << " changed more than the state, block " << n;
        }
    }
}

TEST(Sha1Compressions, EveryOneLeavesThePortableStateAndScheduleAfterTheSameBlocks) {
    const std::vector<Sha1Compression> compressions = availableCompressions();
    if (compressions.size() < 2) {
        GTEST_SKIP() << "NOT TESTED: a processor's own SHA-1 compression; this one has none the library uses";
    }
    for (Sha1Compression other : compressions) {
        if (other == Sha1Compression::portable) continue;
        std::mt19937 random(20261223);
        Sha1Context portable = blockNumber(random, 2);
        Sha1Context hardware = portable;
        // A chain of blocks, each compressed into the state the last one left.
        for (int n = 0; n < 2000; ++n) {
            Sha1Context next = blockNumber(random, n);
            std::memcpy(portable.block, next.block, sizeof next.block);
            std::memcpy(hardware.block, next.block, sizeof next.block);

            sha1CompressPortable(&portable);
            std::uint32_t portableSchedule[80];
            std::memcpy(portableSchedule, sha1Schedule, sizeof portableSchedule);
            sha1CompressWith(other, &hardware);

            ASSERT_EQ(stateHex(hardware), stateHex(portable)) << compressionName(other) << ", block " << n;
            ASSERT_EQ(scheduleHex(sha1Schedule), scheduleHex(portableSchedule))
                << compressionName(other) << ", block " << n;
        }
    }
}

// WPAPSK_SHA1: "auto", "avx2", "ssse3" and "portable" in any case with white
// space around them; a variant the processor lacks gives the best one below
// it, and every other value takes the portable code, the side that runs
// everywhere.
enum class Expect { best, avx2, ssse3, portable };

struct SettingCase {
    const char* setting;  // nullptr: the variable is unset
    Expect expect;
};

const SettingCase kSettings[] = {
    {nullptr, Expect::best},           {"auto", Expect::best},         {"AUTO", Expect::best},
    {" Auto\t", Expect::best},         {"\n auto \r\n", Expect::best}, {"portable", Expect::portable},
    {"PORTABLE", Expect::portable},    {"  Portable ", Expect::portable}, {"avx2", Expect::avx2},
    {" AVX2\n", Expect::avx2},         {"ssse3", Expect::ssse3},       {"SSSE3 ", Expect::ssse3},
    {"", Expect::portable},            {"   ", Expect::portable},     {"portabel", Expect::portable},
    {"auto portable", Expect::portable}, {"autox", Expect::portable},  {"au", Expect::portable},
    {"sha", Expect::portable},         {"sha-extensions", Expect::portable}, {"avx", Expect::portable},
    {"avx2x", Expect::portable},       {"sse3", Expect::portable},     {"avx512", Expect::portable},
    {"0", Expect::portable},           {"\xc3\xa1uto", Expect::portable},
};

TEST(Sha1Compressions, Wpapsk_Sha1AcceptsItsWordsAndTakesThePortableCodeForAnythingElse) {
    const Sha1Compression best = sha1BestCompression();
    Sha1Compression ssse3 = Sha1Compression::portable;
    Sha1Compression avx2 = Sha1Compression::portable;
#if defined(WPAPSK_SHA1_X86)
    if (sha1Ssse3Supported()) ssse3 = avx2 = Sha1Compression::ssse3;
    if (sha1Avx2Supported()) avx2 = Sha1Compression::avx2;
#endif
    for (const SettingCase& c : kSettings) {
        const Sha1Compression expected = c.expect == Expect::best    ? best
                                         : c.expect == Expect::avx2  ? avx2
                                         : c.expect == Expect::ssse3 ? ssse3
                                                                     : Sha1Compression::portable;
        EXPECT_EQ(std::string(compressionName(sha1CompressionForSetting(c.setting))), compressionName(expected))
            << "WPAPSK_SHA1=" << (c.setting ? "\"" + std::string(c.setting) + "\"" : "(unset)");
    }
}

}  // namespace
