// SPDX-License-Identifier: Apache-2.0
// Native benchmarks, each beside the same work done by OpenSSL's libcrypto in
// the same run: one compression against SHA-1 of long messages and against a
// SHA-1 of one block, one key against PKCS5_PBKDF2_HMAC_SHA1. Run with
// OPENSSL_ia32cap set to hold OpenSSL to one kind of code (see run-benchmarks).
// SHA1_Init, SHA1_Update and SHA1_Final, OpenSSL's own calls for one digest
// at a time, are deprecated since OpenSSL 3.0 but still there: they measure
// its compression with the least work around it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "digest/sha1.h"
#include "digest/sha1_compress.h"
#include "psk/psk.h"

namespace {

// One compression after another on the same record, each depending on the
// last, as in a key.
template <void (*Compress)(Sha1Context*)>
void compressPerBlock(benchmark::State& state) {
    Sha1Context ctx;
    matrixSha1Init(&ctx);
    for (int i = 0; i < 64; ++i) ctx.block[i] = static_cast<std::uint8_t>(i * 7);
    for (auto _ : state) {
        Compress(&ctx);
        benchmark::DoNotOptimize(ctx.state);
    }
    state.counters["ns_per_block"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_sha1Compress_portable(benchmark::State& state) { compressPerBlock<sha1CompressPortable>(state); }
BENCHMARK(BM_sha1Compress_portable);

void BM_sha1Compress_shaExtensions(benchmark::State& state) {
#if defined(WPAPSK_SHA1_X86)
    if (sha1ProcessorHas(sha1ReadProcessorFacts(), Sha1Compression::shaExtensions)) {
        compressPerBlock<sha1CompressShaExtensions>(state);
        return;
    }
#endif
    state.SkipWithError("this processor has no SHA extensions");
}
BENCHMARK(BM_sha1Compress_shaExtensions);

void BM_sha1Compress_avx2(benchmark::State& state) {
#if defined(WPAPSK_SHA1_X86)
    if (sha1ProcessorHas(sha1ReadProcessorFacts(), Sha1Compression::avx2)) {
        compressPerBlock<sha1CompressAvx2>(state);
        return;
    }
#endif
    state.SkipWithError("this processor has no AVX2");
}
BENCHMARK(BM_sha1Compress_avx2);

void BM_sha1Compress_ssse3(benchmark::State& state) {
#if defined(WPAPSK_SHA1_X86)
    if (sha1ProcessorHas(sha1ReadProcessorFacts(), Sha1Compression::ssse3)) {
        compressPerBlock<sha1CompressSsse3>(state);
        return;
    }
#endif
    state.SkipWithError("this processor has no SSSE3");
}
BENCHMARK(BM_sha1Compress_ssse3);

const char* chosenName() {
    switch (sha1ChosenCompression()) {
        case Sha1Compression::shaExtensions:
            return "sha-extensions";
        case Sha1Compression::avx2:
            return "avx2";
        case Sha1Compression::ssse3:
            return "ssse3";
        case Sha1Compression::armv8:
            return "armv8";
        default:
            return "portable";
    }
}

// What sha1Compress chose in this process (WPAPSK_SHA1 decides).
void BM_sha1Compress(benchmark::State& state) {
    compressPerBlock<sha1Compress>(state);
    state.SetLabel(chosenName());
}
BENCHMARK(BM_sha1Compress);

// OpenSSL's SHA-1 over a 64 KiB message: its per-block cost, overheads spread thin.
void BM_openssl_sha1_per_block(benchmark::State& state) {
    std::vector<unsigned char> message(64 * 1024, 0x5a);
    unsigned char digest[20];
    for (auto _ : state) {
        SHA1(message.data(), message.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.counters["ns_per_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1024,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_openssl_sha1_per_block);

// A SHA-1 of a one-block message, each message the last digest, through
// OpenSSL's low-level calls: one compression with its call around it, the
// counterpart of a lone compression here (BM_sha1Compress), and a third of the
// floor of an HMAC whose three compressions depend on each other.
void BM_openssl_sha1_one_block(benchmark::State& state) {
    unsigned char digest[SHA_DIGEST_LENGTH] = {1, 2, 3};
    SHA_CTX ctx;
    for (auto _ : state) {
        SHA1_Init(&ctx);
        SHA1_Update(&ctx, digest, sizeof digest);
        SHA1_Final(digest, &ctx);
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_openssl_sha1_one_block);

void BM_matrixHmacSha1_20_bytes(benchmark::State& state) {
    const std::uint8_t key[] = "a pass-phrase of some length";
    std::uint8_t message[20] = {1, 2, 3};
    for (auto _ : state) {
        matrixHmacSha1(key, sizeof key - 1, message, 20, message);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_matrixHmacSha1_20_bytes);

void BM_openssl_hmac_20_bytes(benchmark::State& state) {
    const unsigned char key[] = "a pass-phrase of some length";
    unsigned char message[20] = {1, 2, 3};
    unsigned int length = 0;
    for (auto _ : state) {
        HMAC(EVP_sha1(), key, sizeof key - 1, message, 20, message, &length);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_openssl_hmac_20_bytes);

// The trace lines go to /dev/null, as a JVM's stdout would be a file or pipe.
void BM_passphraseToPsk(benchmark::State& state) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::uint8_t psk[kPskResultSize];
    for (auto _ : state) {
        passphraseToPsk("ThisIsAPassword", "ThisIsASSID", 11, psk);
        benchmark::DoNotOptimize(psk);
    }
    state.SetLabel(chosenName());
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
}
BENCHMARK(BM_passphraseToPsk)->Unit(benchmark::kMillisecond);

// The same key with the portable code, in the same process as the key above,
// so that the two may be compared as a ratio taken at the same moment.
void BM_passphraseToPsk_portable(benchmark::State& state) {
    const Sha1Compression before = sha1ChosenCompression();
    sha1UseCompression(Sha1Compression::portable);
    BM_passphraseToPsk(state);
    sha1UseCompression(before);
}
BENCHMARK(BM_passphraseToPsk_portable)->Unit(benchmark::kMillisecond);

void BM_openssl_pbkdf2_key(benchmark::State& state) {
    unsigned char key[32];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC_SHA1("ThisIsAPassword", 15, reinterpret_cast<const unsigned char*>("ThisIsASSID"), 11, 4096,
                               sizeof key, key);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_openssl_pbkdf2_key)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
