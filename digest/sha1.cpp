// SPDX-License-Identifier: Apache-2.0
#include "digest/sha1.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "digest/bytes.h"
#include "digest/sha1_compress.h"
#include "digest/stdout_text.h"

std::uint32_t sha1Schedule[80];

namespace {

constexpr std::uint32_t kInitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// Advances the bit count by one compressed block.
inline void countBlock(Sha1Context* ctx) {
    ctx->bitCountLow += 512u;
    if (ctx->bitCountLow < 512u) {
        ++ctx->bitCountHigh;
    }
}

// Block bytes are written in whole words where they can be: the SHA
// extensions' compression reads the block a word at a time, and a load is
// served from the store buffer only when one earlier store covers it. A
// 16-byte copy or a byte store under a word would make every compression wait
// for its block to reach the cache.
inline void copyIntoBlock(std::uint8_t* to, const std::uint8_t* from, std::uint32_t n) {
    std::uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        std::memcpy(to + i, from + i, 4);
    }
    for (; i < n; ++i) {
        to[i] = from[i];
    }
}

// Zeros block bytes [from, to): bytes up to a word boundary, then words.
inline void zeroBlock(std::uint8_t* block, std::uint32_t from, std::uint32_t to) {
    for (; from < to && (from & 3u) != 0; ++from) {
        block[from] = 0;
    }
    for (; from < to; from += 4) {
        storeBe32(block + from, 0);
    }
}

// Every compression this build has, and the functions each way in calls: the
// only place that names them. The portable code first, the row of any value
// without one of its own.
constexpr Sha1EntryPoints kEntryPoints[] = {
    {Sha1Compression::portable, sha1CompressPortable, nullptr},
#if defined(WPAPSK_SHA1_X86)
    {Sha1Compression::shaExtensions, sha1CompressShaExtensions, hmacSha1ShortShaExtensions},
    {Sha1Compression::avx2, sha1CompressAvx2, hmacSha1ShortAvx2},
    {Sha1Compression::ssse3, sha1CompressSsse3, hmacSha1ShortSsse3},
#endif
#if defined(WPAPSK_SHA1_ARMV8)
    {Sha1Compression::armv8, sha1CompressArmv8, nullptr},
#endif
};

// Null until the first compression has chosen; a row of kEntryPoints after
// that. Racing first callers each store the same row.
std::atomic<const Sha1EntryPoints*> entryPointsInUse{nullptr};

// True when `text` without its leading and trailing white space is `word`,
// letters compared without regard to case (ASCII only, as the words are).
bool settingIs(const char* text, const char* word) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    while (isSpace(*text)) ++text;
    for (; *word != '\0'; ++word, ++text) {
        if (lower(*text) != *word) return false;
    }
    while (isSpace(*text)) ++text;
    return *text == '\0';
}

Sha1Compression chooseCompression() {
#if defined(_MSC_VER)
#pragma warning(suppress : 4996)  // getenv: read once, nothing kept
#endif
    return sha1CompressionFor(sha1ReadProcessorFacts(), std::getenv("WPAPSK_SHA1"));
}

bool hasAll(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }

// The first of `candidates` that a processor with `facts` runs, else the
// portable code.
Sha1Compression firstItHas(const Sha1ProcessorFacts& facts, std::initializer_list<Sha1Compression> candidates) {
    for (Sha1Compression candidate : candidates) {
        if (sha1ProcessorHas(facts, candidate)) return candidate;
    }
    return Sha1Compression::portable;
}

}  // namespace

Sha1ProcessorFacts sha1ReadProcessorFacts() {
#if defined(WPAPSK_SHA1_X86)
    return sha1ReadCpuid();
#elif defined(WPAPSK_SHA1_ARMV8)
    return {0, 0, 0, sha1Armv8Supported()};
#else
    return {0, 0, 0, false};
#endif
}

bool sha1ProcessorHas(const Sha1ProcessorFacts& facts, Sha1Compression compression) {
    switch (compression) {
        case Sha1Compression::shaExtensions:
            return hasAll(facts.cpuidLeaf1Ecx, kCpuidSsse3 | kCpuidSse41) && hasAll(facts.cpuidLeaf7Ebx, kCpuidSha);
        case Sha1Compression::avx2:
            // Without OSXSAVE there is no XGETBV, and no XCR0 worth reading.
            return hasAll(facts.cpuidLeaf1Ecx, kCpuidSsse3 | kCpuidOsxsave | kCpuidAvx) &&
                   hasAll(facts.cpuidLeaf7Ebx, kCpuidAvx2 | kCpuidBmi1 | kCpuidBmi2) &&
                   hasAll(facts.xcr0, kXcr0XmmAndYmm);
        case Sha1Compression::ssse3:
            return hasAll(facts.cpuidLeaf1Ecx, kCpuidSsse3);
        case Sha1Compression::armv8:
            return facts.armv8Sha1;
        case Sha1Compression::portable:
            return true;
    }
    return false;
}

Sha1Compression sha1CompressionFor(const Sha1ProcessorFacts& facts, const char* setting) {
    using C = Sha1Compression;
    // Empty (or only white space) as unset: how shells and container files
    // write a variable they mean to leave unset.
    if (setting == nullptr || settingIs(setting, "") || settingIs(setting, "auto")) {
        return firstItHas(facts, {C::shaExtensions, C::avx2, C::ssse3, C::armv8});
    }
    // A variant the processor lacks: the best it has below it.
    if (settingIs(setting, "avx2")) return firstItHas(facts, {C::avx2, C::ssse3});
    if (settingIs(setting, "ssse3")) return firstItHas(facts, {C::ssse3});
    if (settingIs(setting, "armv8")) return firstItHas(facts, {C::armv8});
    // "portable", and anything unrecognised: a misspelt setting made to
    // escape an instruction the processor (or its hypervisor) lacks still
    // escapes it.
    return C::portable;
}

const Sha1EntryPoints& sha1EntryPointsOf(Sha1Compression compression) {
    for (const Sha1EntryPoints& row : kEntryPoints) {
        if (row.compression == compression) return row;
    }
    return kEntryPoints[0];
}

const Sha1EntryPoints& sha1EntryPointsInUse() {
    const Sha1EntryPoints* row = entryPointsInUse.load(std::memory_order_relaxed);
    if (row == nullptr) {
        row = &sha1EntryPointsOf(chooseCompression());
        entryPointsInUse.store(row, std::memory_order_relaxed);
    }
    return *row;
}

Sha1Compression sha1ChosenCompression() { return sha1EntryPointsInUse().compression; }

void sha1UseCompression(Sha1Compression compression) { sha1UseEntryPoints(sha1EntryPointsOf(compression)); }

void sha1UseEntryPoints(const Sha1EntryPoints& row) { entryPointsInUse.store(&row, std::memory_order_relaxed); }

void sha1Compress(Sha1Context* ctx) { sha1EntryPointsInUse().compress(ctx); }

void matrixSha1Init(Sha1Context* ctx) {
    std::memcpy(ctx->state, kInitialState, sizeof kInitialState);
    ctx->fillCount = 0;
    ctx->bitCountHigh = 0;
    ctx->bitCountLow = 0;
}

void matrixSha1Update(Sha1Context* ctx, const std::uint8_t* data, std::uint32_t length) {
    while (length != 0) {
        const std::uint32_t room = kSha1BlockSize - ctx->fillCount;
        const std::uint32_t n = length < room ? length : room;
        copyIntoBlock(ctx->block + ctx->fillCount, data, n);
        ctx->fillCount += n;
        data += n;
        length -= n;
        if (ctx->fillCount == kSha1BlockSize) {
            sha1Compress(ctx);
            countBlock(ctx);
            ctx->fillCount = 0;
        }
    }
}

std::int16_t matrixSha1Final(Sha1Context* ctx, std::uint8_t out[kSha1DigestSize]) {
    if (ctx->fillCount >= kSha1BlockSize || out == nullptr) {
        writeStdout("ERROR: matrixSha1Final!\r\n");
        return -1;
    }

    // Add the waiting bytes as a 64-bit count of bits.
    const std::uint32_t waitingBits = ctx->fillCount << 3;
    ctx->bitCountLow += waitingBits;
    if (ctx->bitCountLow < waitingBits) {
        ++ctx->bitCountHigh;
    }
    ctx->bitCountHigh += ctx->fillCount >> 29;

    // The 0x80 byte, and with it the rest of its word where the message ends
    // on a word boundary (as every message of the key derivation but its
    // first does).
    std::uint32_t zeroFrom = ctx->fillCount + 1;
    if ((ctx->fillCount & 3u) == 0) {
        storeBe32(ctx->block + ctx->fillCount, 0x80000000u);
        zeroFrom = ctx->fillCount + 4;
    } else {
        ctx->block[ctx->fillCount] = 0x80;
    }
    ctx->fillCount += 1;
    if (ctx->fillCount > kSha1BlockSize - 8) {
        zeroBlock(ctx->block, zeroFrom, kSha1BlockSize);
        sha1Compress(ctx);
        ctx->fillCount = 0;
        zeroFrom = 0;
    }
    zeroBlock(ctx->block, zeroFrom, kSha1BlockSize - 8);
    ctx->fillCount = kSha1BlockSize - 8;
    storeBe32(ctx->block + 56, ctx->bitCountHigh);
    storeBe32(ctx->block + 60, ctx->bitCountLow);
    sha1Compress(ctx);

    for (int i = 0; i < 5; ++i) {
        storeBe32(out + 4 * i, ctx->state[i]);
    }
    return static_cast<std::int16_t>(kSha1DigestSize);
}
