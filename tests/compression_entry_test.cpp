// SPDX-License-Identifier: Apache-2.0
// The compressions' entry points: each way in reaches the code of the
// compression it names, and on 32-bit Windows each entry point runs from a
// stack of any alignment the system may give it.
//
// The SSSE3 and the AVX2 builds of the vector schedule are one source, with
// the same results and the same bytes left behind, so no result shows which of
// them ran, and a dispatch that swapped them would pass every other test here.
// So the proof reads the library's own dispatch: every way in calls through a
// row of `Sha1EntryPoints`, and the tests below hold each row to the functions
// it must name, and each way in to the row in use. (What really ran is also
// seen from outside, in qemu's log under its CPU models: cpu_models/.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "digest/sha1_compress.h"
#include "psk/psk.h"
#include "support/compressions.h"
#include "support/hex.h"
#include "support/stdout_capture.h"

namespace {

using C = Sha1Compression;
using Compress = decltype(Sha1EntryPoints::compress);
using HmacShort = decltype(Sha1EntryPoints::hmacShort);

// What each compression of this build must run, written out here rather than
// taken from the library, so that a row naming another build's function
// shows. A new compression is one more line.
struct ExpectedRow {
    C compression;
    const char* compressName;
    Compress compress;
    const char* hmacShortName;
    HmacShort hmacShort;
};
#define WPAPSK_NAMED(function) #function, function
const ExpectedRow kExpectedRows[] = {
    {C::portable, WPAPSK_NAMED(sha1CompressPortable), "none", nullptr},
#if defined(WPAPSK_SHA1_X86)
    {C::shaExtensions, WPAPSK_NAMED(sha1CompressShaExtensions), WPAPSK_NAMED(hmacSha1ShortShaExtensions)},
    {C::avx2, WPAPSK_NAMED(sha1CompressAvx2), WPAPSK_NAMED(hmacSha1ShortAvx2)},
    {C::ssse3, WPAPSK_NAMED(sha1CompressSsse3), WPAPSK_NAMED(hmacSha1ShortSsse3)},
#endif
#if defined(WPAPSK_SHA1_ARMV8)
    {C::armv8, WPAPSK_NAMED(sha1CompressArmv8), "none", nullptr},
#endif
};
#undef WPAPSK_NAMED

const char* hmacShortName(HmacShort hmacShort) {
    for (const ExpectedRow& expected : kExpectedRows) {
        if (expected.hmacShort == hmacShort) return expected.hmacShortName;
    }
    return "another function";
}

const char* compressName(Compress compress) {
    for (const ExpectedRow& expected : kExpectedRows) {
        if (expected.compress == compress) return expected.compressName;
    }
    return "another function";
}

TEST(CompressionEntry, EachCompressionsRowNamesItsOwnBuild) {
    for (const ExpectedRow& expected : kExpectedRows) {
        const Sha1EntryPoints& row = sha1EntryPointsOf(expected.compression);
        const std::string name = compressionName(expected.compression);
        EXPECT_EQ(std::string(compressionName(row.compression)), name) << "the row of " << name;
        EXPECT_TRUE(row.compress == expected.compress)
            << "the row of " << name << " compresses with " << compressName(row.compress) << ", not "
            << expected.compressName;
        EXPECT_TRUE(row.hmacShort == expected.hmacShort)
            << "the row of " << name << " has the register HMAC " << hmacShortName(row.hmacShort) << ", not "
            << expected.hmacShortName;
    }
    // A value this build has no compression for (another architecture's, or
    // none at all) is the portable code.
    const Sha1EntryPoints* portable = &sha1EntryPointsOf(C::portable);
    for (C other : {C::shaExtensions, C::avx2, C::ssse3, C::armv8, static_cast<C>(0), static_cast<C>(99)}) {
        bool built = false;
        for (const ExpectedRow& expected : kExpectedRows) built = built || expected.compression == other;
        if (!built) {
            EXPECT_EQ(&sha1EntryPointsOf(other), portable) << "value " << static_cast<int>(other);
        }
    }
}

TEST(CompressionEntry, UsingACompressionPutsItsRowInUse) {
    const Sha1EntryPoints& before = sha1EntryPointsInUse();
    for (C compression : availableCompressions()) {
        sha1UseCompression(compression);
        EXPECT_EQ(&sha1EntryPointsInUse(), &sha1EntryPointsOf(compression)) << compressionName(compression);
        EXPECT_EQ(std::string(compressionName(sha1ChosenCompression())), compressionName(compression));
    }
    sha1UseEntryPoints(before);
}

// A row whose functions only count their calls (the compression does the
// portable code's work, the HMAC writes zeros), put in use so that each way in
// shows which of the row's functions it calls, and how often.
int spyCompressions = 0;
int spyHmacs = 0;
void spyCompress(Sha1Context* ctx) {
    ++spyCompressions;
    sha1CompressPortable(ctx);
}
void spyHmacShort(const std::uint8_t*, std::uint32_t, const std::uint8_t*, std::uint32_t,
                  std::uint8_t out[kSha1DigestSize]) {
    ++spyHmacs;
    std::memset(out, 0, kSha1DigestSize);
}
const Sha1EntryPoints kSpyRow{C::portable, spyCompress, spyHmacShort};
const Sha1EntryPoints kSpyRowWithoutHmac{C::portable, spyCompress, nullptr};

std::uint8_t spyBytes[100];
std::uint8_t spyOut[kSha1DigestSize];
Sha1Context spyContext;

void hmacOf(std::int32_t keyLength, std::uint32_t dataLength, std::uint8_t* out = spyOut) {
    matrixHmacSha1(spyBytes, keyLength, spyBytes, dataLength, out);
}

struct WayIn {
    const char* name;
    const Sha1EntryPoints* row;
    void (*call)();
    int compressions;  // calls of the row's `compress`
    int hmacs;         // calls of its `hmacShort`
};

const WayIn kWaysIn[] = {
    {"sha1Compress", &kSpyRow, [] { sha1Compress(&spyContext); }, 1, 0},
    {"matrixSha1Update of 64 bytes", &kSpyRow,
     [] {
         matrixSha1Init(&spyContext);
         matrixSha1Update(&spyContext, spyBytes, 64);
     },
     1, 0},
    // The register HMAC takes every call of the key derivation's shape, up to a
    // 64-byte key and a 55-byte message; the rest go through the record.
    {"matrixHmacSha1, 8-byte key, 20-byte message", &kSpyRow, [] { hmacOf(8, 20); }, 0, 1},
    {"matrixHmacSha1, 0-byte key, 0-byte message", &kSpyRow, [] { hmacOf(0, 0); }, 0, 1},
    {"matrixHmacSha1, 64-byte key, 55-byte message", &kSpyRow, [] { hmacOf(64, 55); }, 0, 1},
    {"matrixHmacSha1, 65-byte key (hashed first)", &kSpyRow, [] { hmacOf(65, 20); }, 2 + 1 + 1 + 2, 0},
    {"matrixHmacSha1, 56-byte message", &kSpyRow, [] { hmacOf(8, 56); }, 1 + 2 + 2, 0},
    {"matrixHmacSha1, null out (refused after the data)", &kSpyRow, [] { hmacOf(8, 20, nullptr); }, 1, 0},
    {"matrixHmacSha1, a compression without a register HMAC", &kSpyRowWithoutHmac, [] { hmacOf(8, 20); }, 4, 0},
    {"pbkdf2Block, 3 iterations", &kSpyRow,
     [] {
         captureStdout([] { pbkdf2Block("password", spyBytes, 4, 3, 1, spyOut); });
     },
     0, 3},
};

TEST(CompressionEntry, EveryWayInCallsTheRowInUse) {
    const Sha1EntryPoints& before = sha1EntryPointsInUse();
    for (const WayIn& way : kWaysIn) {
        sha1UseEntryPoints(*way.row);
        spyCompressions = 0;
        spyHmacs = 0;
        way.call();
        sha1UseEntryPoints(before);
        EXPECT_EQ(spyCompressions, way.compressions) << way.name << ": calls of the row's compress";
        EXPECT_EQ(spyHmacs, way.hmacs) << way.name << ": calls of the row's hmacShort";
    }
}

// A system whose ABI lets the stack be misaligned: 32-bit Windows. The test
// takes inline assembly (GCC or clang).
#if defined(WPAPSK_SHA1_X86) && defined(_WIN32) && !defined(_WIN64) && defined(__GNUC__)

// One block compressed, or one HMAC of the key derivation's shape, by one
// entry point.
struct Work {
    Compress compress;
    HmacShort hmacShort;
    Sha1Context ctx;
    std::uint8_t key[16];
    std::uint8_t message[20];
    std::uint8_t out[kSha1DigestSize];
};

Work workFor(Compress compress, HmacShort hmacShort) {
    Work work;
    std::memset(&work, 0, sizeof work);
    work.compress = compress;
    work.hmacShort = hmacShort;
    matrixSha1Init(&work.ctx);
    for (std::size_t i = 0; i < sizeof work.ctx.block; ++i) work.ctx.block[i] = static_cast<std::uint8_t>(3 * i + 1);
    for (std::size_t i = 0; i < sizeof work.key; ++i) work.key[i] = static_cast<std::uint8_t>(0x41 + i);
    for (std::size_t i = 0; i < sizeof work.message; ++i) work.message[i] = static_cast<std::uint8_t>(7 * i);
    return work;
}

void runWork(void* argument) {
    Work& work = *static_cast<Work*>(argument);
    if (work.compress != nullptr) work.compress(&work.ctx);
    if (work.hmacShort != nullptr) work.hmacShort(work.key, sizeof work.key, work.message, sizeof work.message, work.out);
}

// What a compression (the state) or an HMAC (`out`) gave.
std::string resultHex(const Work& work) {
    return toHex(reinterpret_cast<const std::uint8_t*>(work.ctx.state), sizeof work.ctx.state) + " " +
           toHex(work.out, sizeof work.out);
}

// Calls `call(argument)` with the stack pointer `offset` bytes below a
// 16-byte boundary at the call (0: aligned as GCC assumes; 4, 8, 12: what
// 32-bit Windows allows, whose ABI promises only 4 bytes). The callee keeps
// ESI, which holds the stack pointer to return to.
__attribute__((noinline)) void callWithStackOffset(void (*call)(void*), void* argument, std::uint32_t offset) {
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl %%edx, %%esp\n\t"
        "subl $12, %%esp\n\t"
        "pushl %%ecx\n\t"
        "call *%%eax\n\t"
        "movl %%esi, %%esp\n\t"
        : "+a"(call), "+c"(argument), "+d"(offset)
        :
        : "esi", "memory", "cc");
}

// A JVM's threads, and any thread CreateThread starts, may enter the library
// with the stack 4-byte aligned, while GCC keeps vectors in stack slots it
// takes to be 16-byte aligned; so each vector entry point realigns the stack
// itself (WPAPSK_ALIGN_STACK). Called at every 4-byte offset, each entry point
// of every row must give what it gives on an aligned stack; without the
// realignment the first aligned access to a misplaced slot faults and the
// program dies (which cmake/wine-run reports as a failure). (GCC 12 gives the
// two AVX2 entry points no such access, as VEX operands need no alignment; the
// test holds them to the rule all the same.)
TEST(CompressionEntry, EachEntryPointRunsOnAStackOfAny4ByteAlignment) {
    for (const ExpectedRow& expected : kExpectedRows) {
        if (!processorHas(expected.compression)) continue;
        const Sha1EntryPoints& row = sha1EntryPointsOf(expected.compression);
        const struct {
            const char* name;
            Compress compress;
            HmacShort hmacShort;
        } entries[] = {{expected.compressName, row.compress, nullptr}, {expected.hmacShortName, nullptr, row.hmacShort}};
        for (const auto& entry : entries) {
            if (entry.compress == nullptr && entry.hmacShort == nullptr) continue;
            Work aligned = workFor(entry.compress, entry.hmacShort);
            callWithStackOffset(runWork, &aligned, 0);
            for (std::uint32_t offset : {4u, 8u, 12u}) {
                Work misaligned = workFor(entry.compress, entry.hmacShort);
                callWithStackOffset(runWork, &misaligned, offset);
                EXPECT_EQ(resultHex(misaligned), resultHex(aligned))
                    << entry.name << ", stack " << offset << " bytes below a 16-byte boundary";
            }
        }
    }
}

#endif

}  // namespace
