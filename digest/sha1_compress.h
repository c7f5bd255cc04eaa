// SPDX-License-Identifier: Apache-2.0
// The SHA-1 compressions behind `sha1Compress`, and the choice between them.
// Internal to digest/ and its tests.
//
// Each applies the FIPS 180-1 compression to `ctx->block`, adds the result to
// `ctx->state` and leaves W0..W79 of the block in `sha1Schedule`; they change
// nothing else, allocate nothing and take no lock.
#ifndef WPAPSK_DIGEST_SHA1_COMPRESS_H
#define WPAPSK_DIGEST_SHA1_COMPRESS_H

#include "digest/sha1.h"

// Integer code for every processor: five steps written out at a time, each
// group of 20 steps a loop of four passes.
void sha1CompressPortable(Sha1Context* ctx);

enum class Sha1Compression : unsigned char { portable = 1, shaExtensions = 2, armv8 = 3, ssse3 = 4, avx2 = 5 };

// The longest key and message of a register HMAC (`Sha1EntryPoints::hmacShort`):
// the key fits the pad, the message and its padding one block.
constexpr std::uint32_t kShortHmacMaxKey = kSha1BlockSize;
constexpr std::uint32_t kShortHmacMaxData = kSha1BlockSize - 9;

// What the choice of compression knows of the processor: on x86 the words
// CPUID and XGETBV report, on 64-bit Arm whether it has the SHA-1
// instructions. `sha1ReadProcessorFacts` leaves another architecture's
// fields 0 (false).
struct Sha1ProcessorFacts {
    std::uint32_t cpuidLeaf1Ecx;  // CPUID leaf 1, ECX
    std::uint32_t cpuidLeaf7Ebx;  // CPUID leaf 7 (subleaf 0), EBX
    std::uint32_t xcr0;           // XCR0 (XGETBV 0), low word; counts only with OSXSAVE
    bool armv8Sha1;               // the Armv8 SHA-1 instructions
};
static_assert(offsetof(Sha1ProcessorFacts, xcr0) == 8);
static_assert(sizeof(Sha1ProcessorFacts) == 16);

// The bits of those words that the x86 compressions need.
constexpr std::uint32_t kCpuidSsse3 = 1u << 9;     // leaf 1 ECX
constexpr std::uint32_t kCpuidSse41 = 1u << 19;    // leaf 1 ECX
constexpr std::uint32_t kCpuidOsxsave = 1u << 27;  // leaf 1 ECX: XGETBV is there, XCR0 set by the system
constexpr std::uint32_t kCpuidAvx = 1u << 28;      // leaf 1 ECX
constexpr std::uint32_t kCpuidBmi1 = 1u << 3;      // leaf 7 EBX
constexpr std::uint32_t kCpuidAvx2 = 1u << 5;      // leaf 7 EBX
constexpr std::uint32_t kCpuidBmi2 = 1u << 8;      // leaf 7 EBX
constexpr std::uint32_t kCpuidSha = 1u << 29;      // leaf 7 EBX
constexpr std::uint32_t kXcr0XmmAndYmm = 0x6u;     // the system saves the XMM and YMM registers

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
#define WPAPSK_SHA1_X86 1

// The x86 SHA extensions (sha1rnds4, sha1nexte, sha1msg1, sha1msg2) with SSSE3
// for the byte order. Only to be called where the processor has them
// (`sha1ProcessorHas`).
void sha1CompressShaExtensions(Sha1Context* ctx);

// The one-shot HMAC-SHA1 of `matrixHmacSha1` for a key of at most 64 bytes, a
// message of at most 55 and a non-null `out`, with the SHA extensions and the
// state in registers from the first compression to the last. Leaves `out`,
// `hmacScratchContext` and `sha1Schedule` exactly as the record path does.
// Only to be called where the processor has the SHA extensions.
void hmacSha1ShortShaExtensions(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                                std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);

// For x86 without the SHA extensions (sha1_x86_vector.cpp): the message
// schedule four words at a time in vector registers, the steps in integer
// registers. `sha1CompressSsse3` only where the processor has SSSE3,
// `sha1CompressAvx2` (the same design in VEX code, with BMI's rorx) only where
// it has what `sha1ProcessorHas` asks of the AVX2 build.
void sha1CompressSsse3(Sha1Context* ctx);
void sha1CompressAvx2(Sha1Context* ctx);

// `hmacSha1ShortShaExtensions` for processors without the SHA extensions
// (hmac_sha1_x86_vector.cpp): the same calls, the same bytes left behind,
// with these compressions. Each only where the processor has its compression.
void hmacSha1ShortSsse3(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                        std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);
void hmacSha1ShortAvx2(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                       std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);

// CPUID leaf 1 ECX, leaf 7 EBX and, only where leaf 1 reports OSXSAVE (else
// the instruction faults), XCR0 from XGETBV; a leaf the processor lacks (or,
// a 32-bit one, CPUID itself) reads as 0. Runs them each time it is called.
Sha1ProcessorFacts sha1ReadCpuid();
#endif

#if (defined(__aarch64__) || defined(_M_ARM64)) && (defined(__linux__) || defined(_WIN32))
#define WPAPSK_SHA1_ARMV8 1

// The Armv8 SHA-1 instructions (sha1c, sha1p, sha1m, sha1h, sha1su0,
// sha1su1) through <arm_neon.h>. Only to be called where `sha1Armv8Supported()`.
void sha1CompressArmv8(Sha1Context* ctx);

// True when the system reports the SHA-1 instructions: on Linux
// getauxval(AT_HWCAP) has HWCAP_SHA1, on Windows IsProcessorFeaturePresent
// says PF_ARM_V8_CRYPTO_INSTRUCTIONS_AVAILABLE. Asks each time it is called.
bool sha1Armv8Supported();
#endif

// This processor's facts: on x86 `sha1ReadCpuid()`, on 64-bit Arm
// `sha1Armv8Supported()`, elsewhere none. Reads them each time it is called.
Sha1ProcessorFacts sha1ReadProcessorFacts();

// True when a processor with `facts` runs `compression`: the SHA extensions
// with SHA, SSSE3 and SSE4.1; the AVX2 build with AVX2, BMI1, BMI2, SSSE3, AVX
// and OSXSAVE, and XCR0 showing the XMM and YMM registers saved; the SSSE3
// build with SSSE3; the Armv8 one with `armv8Sha1`; the portable code always.
bool sha1ProcessorHas(const Sha1ProcessorFacts& facts, Sha1Compression compression);

// What the value `setting` of the environment variable WPAPSK_SHA1 chooses on
// a processor with `facts` (`setting` null: the variable is unset), from what
// `sha1ProcessorHas` says. Unset, empty or "auto": the best it has, the SHA
// extensions, else the AVX2 vector schedule, else the SSSE3 one, else the
// Armv8 instructions, else the portable code. "avx2": the AVX2 schedule, else
// the SSSE3 one, else the portable code; "ssse3": the SSSE3 schedule, else the
// portable code; "armv8": the Armv8 instructions, else the portable code;
// "portable", and every other value: the portable code (so a misspelt word
// still escapes an instruction the processor lacks). So a word for another
// architecture's variant is the portable code. Letters in any case, leading
// and trailing white space ignored. Reads nothing but its arguments.
Sha1Compression sha1CompressionFor(const Sha1ProcessorFacts& facts, const char* setting);

// The code of one compression: the functions every way into it calls. Each
// compression this build has is one row of a constant table in sha1.cpp, the
// only place that names its functions; `sha1Compress` and `matrixHmacSha1`
// reach the compressions only through the row in use, and tests that compare
// the compressions call `sha1EntryPointsOf(compression).compress`. So a test
// that reads the rows sees which function each way in runs, whatever else
// runs in the process. A new variant is one more row; a new way into the
// compressions is one more field, which its caller reads from
// `sha1EntryPointsInUse()`.
struct Sha1EntryPoints {
    Sha1Compression compression;
    // What `sha1Compress` runs.
    void (*compress)(Sha1Context* ctx);
    // What `matrixHmacSha1` runs for a key of at most `kShortHmacMaxKey` bytes,
    // a message of at most `kShortHmacMaxData` and a non-null `out` (see
    // `hmacSha1ShortShaExtensions`); null: it goes through the record, with
    // `compress`.
    void (*hmacShort)(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                      std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);
};

// The row of `compression`; the portable code's row for a value this build
// has no compression for. Only the functions of a row whose compression the
// processor has (`sha1ProcessorHas`) may be called.
const Sha1EntryPoints& sha1EntryPointsOf(Sha1Compression compression);

// The row `sha1Compress` and `matrixHmacSha1` call through: chosen at the
// first call of either from WPAPSK_SHA1 at that moment and this processor's
// facts (`sha1CompressionFor(sha1ReadProcessorFacts(), ...)`) and kept for the
// life of the process, or the one `sha1UseCompression` set. Callers that race
// on the first choice all reach the same row.
const Sha1EntryPoints& sha1EntryPointsInUse();

// The compression of `sha1EntryPointsInUse()`.
Sha1Compression sha1ChosenCompression();

// For tests and benchmarks that run several compressions in one process: from
// now on `sha1EntryPointsInUse()` is the row of `compression`, which the
// processor must have. Not to be called while a compression may be running.
void sha1UseCompression(Sha1Compression compression);

// As `sha1UseCompression`, with any row, which must outlive its use: for the
// tests that show which of a row's functions each way in calls.
void sha1UseEntryPoints(const Sha1EntryPoints& row);

#endif
