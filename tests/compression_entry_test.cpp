// SPDX-License-Identifier: Apache-2.0
// The compressions' entry points: the dispatch reaches the one it names, and
// on 32-bit Windows each one that keeps vectors on the stack runs from a
// stack of any alignment the system may give it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "digest/sha1_compress.h"
#include "support/compressions.h"
#include "support/hex.h"

namespace {

// Only x86 has more than one build of a compression to tell apart, and a
// system whose ABI lets the stack be misaligned; both tests take inline
// assembly (GCC or clang), as `ranVexCode` does.
#if defined(WPAPSK_TEST_VEX_TRACE)

// One block compressed, or one HMAC of the key derivation's shape, in a
// record a test runs through an entry point.
struct Work {
    Sha1Compression compression;
    Sha1Context ctx;
    std::uint8_t key[16];
    std::uint8_t message[20];
    std::uint8_t out[kSha1DigestSize];
};

Work workFor(Sha1Compression compression) {
    Work work;
    std::memset(&work, 0, sizeof work);
    work.compression = compression;
    matrixSha1Init(&work.ctx);
    for (std::size_t i = 0; i < sizeof work.ctx.block; ++i) work.ctx.block[i] = static_cast<std::uint8_t>(3 * i + 1);
    for (std::size_t i = 0; i < sizeof work.key; ++i) work.key[i] = static_cast<std::uint8_t>(0x41 + i);
    for (std::size_t i = 0; i < sizeof work.message; ++i) work.message[i] = static_cast<std::uint8_t>(7 * i);
    return work;
}

Work& workOf(void* argument) { return *static_cast<Work*>(argument); }

// The ways into a compression: the shared dispatch by name, the library's own
// calls through the chosen one, and each entry point called directly.
void compressWith(void* w) { sha1CompressWith(workOf(w).compression, &workOf(w).ctx); }
void compressChosen(void* w) { sha1Compress(&workOf(w).ctx); }
void hmacChosen(void* w) {
    Work& work = workOf(w);
    matrixHmacSha1(work.key, sizeof work.key, work.message, sizeof work.message, work.out);
}

void shaExtensionsCompress(void* w) { sha1CompressShaExtensions(&workOf(w).ctx); }
void avx2Compress(void* w) { sha1CompressAvx2(&workOf(w).ctx); }
void ssse3Compress(void* w) { sha1CompressSsse3(&workOf(w).ctx); }
template <void (*Hmac)(const std::uint8_t*, std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint8_t*)>
void hmacShort(void* w) {
    Work& work = workOf(w);
    Hmac(work.key, sizeof work.key, work.message, sizeof work.message, work.out);
}

// Each entry point of a vector compression or register HMAC, and the
// compression the processor must have for it.
struct EntryPoint {
    const char* name;
    Sha1Compression compression;
    void (*call)(void*);
};

const EntryPoint kVectorEntryPoints[] = {
    {"sha1CompressAvx2", Sha1Compression::avx2, avx2Compress},
    {"hmacSha1ShortAvx2", Sha1Compression::avx2, hmacShort<hmacSha1ShortAvx2>},
    {"sha1CompressSsse3", Sha1Compression::ssse3, ssse3Compress},
    {"hmacSha1ShortSsse3", Sha1Compression::ssse3, hmacShort<hmacSha1ShortSsse3>},
    {"sha1CompressShaExtensions", Sha1Compression::shaExtensions, shaExtensionsCompress},
    {"hmacSha1ShortShaExtensions", Sha1Compression::shaExtensions, hmacShort<hmacSha1ShortShaExtensions>},
};

// The SSSE3 and the AVX2 builds of the vector schedule are one source, with
// the same results and the same bytes left behind, so no result shows which
// of them ran, and a dispatch that swapped them would pass every other test.
// What differs is the code: the AVX2 build is VEX code, and only it clears
// the upper halves of the YMM registers it writes (`ranVexCode`). So each way
// into the compressions runs under that trace, and must show VEX code exactly
// when the compression it goes to is the AVX2 build. The direct calls of the
// entry points come first: they show that the trace tells the builds apart
// in this build of the tests, and that nothing else on the way leaves it.
TEST(CompressionEntry, EachWayInRunsTheBuildItNames) {
    if (!processorHas(Sha1Compression::avx2)) {
        GTEST_SKIP() << "NOT TESTED: which vector build runs; this processor has no AVX2";
    }
    for (const EntryPoint& entry : kVectorEntryPoints) {
        if (!processorHas(entry.compression)) continue;
        Work work = workFor(entry.compression);
        ASSERT_EQ(ranVexCode(entry.call, &work), entry.compression == Sha1Compression::avx2)
            << entry.name << " called directly";
    }
    Work portable = workFor(Sha1Compression::portable);
    ASSERT_FALSE(ranVexCode([](void* w) { sha1CompressPortable(&workOf(w).ctx); }, &portable))
        << "sha1CompressPortable called directly";

    const Sha1Compression before = sha1ChosenCompression();
    for (Sha1Compression compression : availableCompressions()) {
        const bool vex = compression == Sha1Compression::avx2;
        const std::string name = compressionName(compression);
        Work work = workFor(compression);
        EXPECT_EQ(ranVexCode(compressWith, &work), vex) << "sha1CompressWith(" << name << ")";
        sha1UseCompression(compression);
        EXPECT_EQ(ranVexCode(compressChosen, &work), vex) << "sha1Compress with " << name << " chosen";
        // With the portable code the HMAC goes through the record, and the C
        // library's memcpy, which may be VEX code of its own.
        if (compression != Sha1Compression::portable) {
            EXPECT_EQ(ranVexCode(hmacChosen, &work), vex) << "matrixHmacSha1 with " << name << " chosen";
        }
    }
    sha1UseCompression(before);
}

#if defined(_WIN32) && !defined(_WIN64)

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
// itself (WPAPSK_ALIGN_STACK). Called at every 4-byte offset, each must give
// what it gives on an aligned stack; without the realignment the first
// aligned access to a misplaced slot faults and the program dies. (GCC 12
// gives the two AVX2 entry points no such access, as VEX operands need no
// alignment; the test holds them to the rule all the same.)
TEST(CompressionEntry, EachEntryPointRunsOnAStackOfAny4ByteAlignment) {
    int run = 0;
    for (const EntryPoint& entry : kVectorEntryPoints) {
        if (!processorHas(entry.compression)) continue;
        ++run;
        Work aligned = workFor(entry.compression);
        callWithStackOffset(entry.call, &aligned, 0);
        for (std::uint32_t offset : {4u, 8u, 12u}) {
            Work misaligned = workFor(entry.compression);
            callWithStackOffset(entry.call, &misaligned, offset);
            EXPECT_EQ(resultHex(misaligned), resultHex(aligned))
                << entry.name << ", stack " << offset << " bytes below a 16-byte boundary";
        }
    }
    if (run == 0) GTEST_SKIP() << "NOT TESTED: this processor has none of the vector compressions";
}

#endif

#endif

}  // namespace
