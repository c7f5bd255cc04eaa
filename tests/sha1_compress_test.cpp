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
    // The first 16 words are the block itself, read high byte first: bytes 61 62 63 80 give w[0] =
    // 0x61626380.
    for (int t = 0; t < 16; ++t) w[t] = loadBe32(block + 4 * t);
    // t must rise, since each word is built from earlier ones: w[16] is w[13] ^ w[8] ^ w[2] ^
    // w[0], rotated left by one bit.
    for (int t = 16; t < 80; ++t) w[t] = rotl32(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
}

// Turns the schedule into 640 hex digits (80 words of 4 bytes), so that a failed comparison prints
// the words themselves and not two array addresses.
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
    // Gives the counters and any padding a known value before the state and block are set, because
    // the first test compares whole contexts with memcmp.
    std::memset(&ctx, 0x5a, sizeof ctx);
    // n = 0 gives all-zero words, n = 1 all-one words, and larger n random ones. The generator is
    // not advanced for 0 and 1, so its sequence starts at n = 2.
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
            sha1EntryPointsOf(compression).compress(&ctx);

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
            sha1EntryPointsOf(other).compress(&hardware);

            ASSERT_EQ(stateHex(hardware), stateHex(portable)) << compressionName(other) << ", block " << n;
            ASSERT_EQ(scheduleHex(sha1Schedule), scheduleHex(portableSchedule))
                << compressionName(other) << ", block " << n;
        }
    }
}

// What a processor reports, with the bits numbered as the Intel and AMD
// manuals number them (written out here, not taken from the library, so that
// a wrong bit there shows).
constexpr std::uint32_t bit(int n) { return 1u << n; }
// CPUID leaf 1, ECX.
constexpr std::uint32_t kSse3 = bit(0), kSsse3 = bit(9), kSse41 = bit(19), kSse42 = bit(20), kOsxsave = bit(27),
                        kAvx = bit(28);
// CPUID leaf 7, EBX.
constexpr std::uint32_t kBmi1 = bit(3), kAvx2 = bit(5), kBmi2 = bit(8), kSha = bit(29);
// XCR0: x87, XMM and YMM state saved by the system.
constexpr std::uint32_t kX87 = bit(0), kXmm = bit(1), kYmm = bit(2);

// Bits 0, 9, 19, 20, 27 and 28 together: 0x18180201. Rows of the table clear single bits from it
// with & ~.
constexpr std::uint32_t kAvxEra = kSse3 | kSsse3 | kSse41 | kSse42 | kOsxsave | kAvx;
constexpr std::uint32_t kAvx2AndBmi = kBmi1 | kAvx2 | kBmi2;
// Bits 0, 1 and 2, so 7; a system that saves no YMM state is written as kX87 | kXmm, which is 3.
constexpr std::uint32_t kSavesYmm = kX87 | kXmm | kYmm;

using C = Sha1Compression;

// A processor, and what each kind of WPAPSK_SHA1 value chooses on it.
struct Processor {
    const char* name;
    // In the order the rows fill it: CPUID leaf 1 ECX, leaf 7 EBX, XCR0, and whether the Arm SHA-1
    // instructions are there.
    Sha1ProcessorFacts facts;
    C best;  // unset, "auto"
    // The setting is a wish, not a command: where AVX2 cannot be used, the rows expect ssse3, and
    // portable where SSSE3 is absent too.
    C avx2;
    C ssse3;
    C armv8;
};

// Several rows take a single requirement away from a processor that would otherwise get AVX2:
// BMI1, BMI2, AVX, OSXSAVE, saved YMM state, SSSE3 or AVX2 itself. The OSXSAVE row still passes an
// XCR0 of 7, so a choice that ignored the OSXSAVE bit would wrongly give avx2. The SHA rows do the
// same for SSE4.1 and SSSE3.
const Processor kProcessors[] = {
    {"SHA extensions and AVX2 (AMD Zen, Intel Ice Lake on)", {kAvxEra, kAvx2AndBmi | kSha, kSavesYmm, false},
     C::shaExtensions, C::avx2, C::ssse3, C::portable},
    {"SHA extensions, no AVX (Intel Goldmont)", {kSse3 | kSsse3 | kSse41 | kSse42, kSha, 0, false},
     C::shaExtensions, C::ssse3, C::ssse3, C::portable},
    {"SHA, no SSE4.1 (a hypervisor's mix)", {kSse3 | kSsse3, kSha, 0, false}, C::ssse3, C::ssse3, C::ssse3,
     C::portable},
    {"SHA and SSE4.1, no SSSE3 (a hypervisor's mix)", {kSse3 | kSse41, kSha, 0, false}, C::portable, C::portable,
     C::portable, C::portable},
    {"AVX2 and BMI, no SHA (Intel Haswell to Comet Lake)", {kAvxEra, kAvx2AndBmi, kSavesYmm, false}, C::avx2,
     C::avx2, C::ssse3, C::portable},
    {"AVX2, no BMI1", {kAvxEra, kAvx2 | kBmi2, kSavesYmm, false}, C::ssse3, C::ssse3, C::ssse3, C::portable},
    {"AVX2, no BMI2", {kAvxEra, kAvx2 | kBmi1, kSavesYmm, false}, C::ssse3, C::ssse3, C::ssse3, C::portable},
    {"AVX2 and BMI, AVX clear", {kAvxEra & ~kAvx, kAvx2AndBmi, kSavesYmm, false}, C::ssse3, C::ssse3, C::ssse3,
     C::portable},
    {"AVX2 and BMI, OSXSAVE clear (XCR0 not to be read)", {kAvxEra & ~kOsxsave, kAvx2AndBmi, kSavesYmm, false},
     C::ssse3, C::ssse3, C::ssse3, C::portable},
    {"AVX2 and BMI, the system saves XMM but not YMM", {kAvxEra, kAvx2AndBmi, kX87 | kXmm, false}, C::ssse3,
     C::ssse3, C::ssse3, C::portable},
    {"AVX2 and BMI, no SSSE3 (a hypervisor's mix)", {kOsxsave | kAvx, kAvx2AndBmi, kSavesYmm, false},
     C::portable, C::portable, C::portable, C::portable},
    {"AVX, no AVX2 (Intel Sandy Bridge)", {kAvxEra, 0, kSavesYmm, false}, C::ssse3, C::ssse3, C::ssse3,
     C::portable},
    {"SSSE3 only (Intel Core 2)", {kSse3 | kSsse3, 0, 0, false}, C::ssse3, C::ssse3, C::ssse3, C::portable},
    {"SSE3 only (Pentium 4)", {kSse3, 0, 0, false}, C::portable, C::portable, C::portable, C::portable},
    {"64-bit Arm with the SHA-1 instructions", {0, 0, 0, true}, C::armv8, C::portable, C::portable, C::armv8},
    {"64-bit Arm without them", {0, 0, 0, false}, C::portable, C::portable, C::portable, C::portable},
};

// WPAPSK_SHA1: "auto", "avx2", "ssse3", "armv8" and "portable" in any case
// with white space around them; empty or only white space, as unset, the best;
// every other value takes the portable code.
enum class Word { best, avx2, ssse3, armv8, portable };

struct Setting {
    const char* text;  // nullptr: the variable is unset
    Word word;
};

const Setting kSettings[] = {
    {nullptr, Word::best}, {"auto", Word::best}, {"AUTO", Word::best},
    {" Auto\t", Word::best}, {"\n auto \r\n", Word::best}, {"portable", Word::portable},
    {"PORTABLE", Word::portable}, {"  Portable ", Word::portable}, {"avx2", Word::avx2},
    {" AVX2\n", Word::avx2}, {"ssse3", Word::ssse3}, {"SSSE3 ", Word::ssse3},
    {"armv8", Word::armv8}, {"\tARMv8 ", Word::armv8}, {"", Word::best},
    {"   ", Word::best}, {" \t\r\n", Word::best}, {"portabel", Word::portable},
    {"a", Word::portable}, {"-", Word::portable}, {"\"\"", Word::portable},
    {"auto portable", Word::portable}, {"autox", Word::portable}, {"au", Word::portable},
    {"sha", Word::portable}, {"sha-extensions", Word::portable}, {"avx", Word::portable},
    {"avx2x", Word::portable}, {"sse3", Word::portable}, {"avx512", Word::portable},
    {"armv8-a", Word::portable}, {"arm", Word::portable}, {"armv9", Word::portable},
    {"neon", Word::portable}, {"0", Word::portable}, {"\xc3\xa1uto", Word::portable},
};

C expectedFor(const Processor& p, Word word) {
    switch (word) {
        case Word::best:
            return p.best;
        case Word::avx2:
            return p.avx2;
        case Word::ssse3:
            return p.ssse3;
        case Word::armv8:
            return p.armv8;
        // Leaves the switch for the return below. With no default label, a compiler can warn when
        // a new Word has no case.
        case Word::portable:
            break;
    }
    return C::portable;
}

TEST(Sha1Compressions, EachProcessorWithEachSettingGetsItsCompression) {
    for (const Processor& p : kProcessors) {
        for (const Setting& setting : kSettings) {
            // The facts are passed in, not read from the machine, so all 16 processors are checked
            // against all 32 settings wherever the test runs. Names are compared as std::string,
            // by text and not by address, and print readably on failure.
            EXPECT_EQ(std::string(compressionName(sha1CompressionFor(p.facts, setting.text))),
                      compressionName(expectedFor(p, setting.word)))
                << p.name << ", WPAPSK_SHA1="
                << (setting.text ? "\"" + std::string(setting.text) + "\"" : "(unset)");
        }
    }
}

}  // namespace
