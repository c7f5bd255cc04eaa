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

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
#define WPAPSK_SHA1_X86 1

// The x86 SHA extensions (sha1rnds4, sha1nexte, sha1msg1, sha1msg2) with SSSE3
// for the byte order. Only to be called where `sha1ExtensionsSupported()`.
void sha1CompressShaExtensions(Sha1Context* ctx);

// The one-shot HMAC-SHA1 of `matrixHmacSha1` for a key of at most 64 bytes, a
// message of at most 55 and a non-null `out`, with the SHA extensions and the
// state in registers from the first compression to the last. Leaves `out`,
// `hmacScratchContext` and `sha1Schedule` exactly as the record path does.
// Only to be called where `sha1ExtensionsSupported()`.
void hmacSha1ShortShaExtensions(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                                std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);
constexpr std::uint32_t kShortHmacMaxKey = kSha1BlockSize;
constexpr std::uint32_t kShortHmacMaxData = kSha1BlockSize - 9;

// True when CPUID reports SHA (leaf 7 EBX bit 29), SSSE3 (leaf 1 ECX bit 9)
// and SSE4.1 (leaf 1 ECX bit 19). Runs CPUID each time it is called.
bool sha1ExtensionsSupported();

// For x86 without the SHA extensions (sha1_x86_vector.cpp): the message
// schedule four words at a time in vector registers, the steps in integer
// registers. `sha1CompressSsse3` only where `sha1Ssse3Supported()`,
// `sha1CompressAvx2` (the same design in VEX code, with BMI's rorx) only where
// `sha1Avx2Supported()`.
void sha1CompressSsse3(Sha1Context* ctx);
void sha1CompressAvx2(Sha1Context* ctx);

// `hmacSha1ShortShaExtensions` for processors without the SHA extensions: the
// same calls, the same bytes left behind, with these compressions. Only
// where `sha1Ssse3Supported()`, or `sha1Avx2Supported()` for the second.
void hmacSha1ShortSsse3(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                        std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);
void hmacSha1ShortAvx2(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data,
                       std::uint32_t dataLength, std::uint8_t out[kSha1DigestSize]);

// True when CPUID reports SSSE3 (leaf 1 ECX bit 9). Runs CPUID each call.
bool sha1Ssse3Supported();

// True when CPUID reports AVX2, BMI1 and BMI2 (leaf 7 EBX bits 5, 3 and 8) and
// AVX and OSXSAVE (leaf 1 ECX bits 28 and 27), and XGETBV shows the system
// saves the XMM and YMM registers (XCR0 bits 1 and 2). Runs them each call.
bool sha1Avx2Supported();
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

// The best compression this processor's feature test allows: the SHA
// extensions where CPUID reports them, else on x86 the AVX2 vector schedule,
// else the SSSE3 one; the Armv8 SHA-1 instructions where the system reports
// those; else the portable code. Runs the feature test each time it is called.
Sha1Compression sha1BestCompression();

// What a value of the environment variable WPAPSK_SHA1 chooses (`setting` is
// null when the variable is unset). Unset or "auto": `sha1BestCompression()`;
// "avx2": the AVX2 vector schedule, or where the processor lacks it the SSSE3
// one, or where it lacks that too the portable code; "ssse3": the SSSE3 one,
// else the portable code; "portable", and every other value: the portable
// code. Letters in any case, leading and trailing white space ignored. Runs
// the feature tests the value needs; reads nothing else.
Sha1Compression sha1CompressionForSetting(const char* setting);

// The compression `sha1Compress` uses, chosen at its first call from
// WPAPSK_SHA1 at that moment (`sha1CompressionForSetting`) and kept for the
// life of the process. Callers that race on the first choice all reach the
// same answer.
Sha1Compression sha1ChosenCompression();

// Runs `compression` over `ctx` as `sha1Compress` runs the chosen one
// (`compression` must be one this processor has; any other value takes the
// portable code). For tests that compare the compressions in one process.
void sha1CompressWith(Sha1Compression compression, Sha1Context* ctx);

// For tests and benchmarks that run both compressions in one process: from now
// on `sha1Compress` uses `compression`, which the processor must have. Not to
// be called while a compression may be running.
void sha1UseCompression(Sha1Compression compression);

#endif
