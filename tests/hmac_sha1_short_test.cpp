// SPDX-License-Identifier: Apache-2.0
// The one-shot HMACs that keep their state in registers (with the SHA
// extensions, and with each vector schedule) against the record path they
// stand in for: the same result and the same bytes left in
// `hmacScratchContext` and `sha1Schedule`, for every key and message length it
// takes, and through whole PBKDF2 blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "digest/sha1_compress.h"
#include "support/compressions.h"
#include "support/hex.h"

namespace {

#if defined(WPAPSK_SHA1_X86)

// What a call leaves for anyone to see.
struct Observed {
    std::string out;
    std::string context;
    std::string schedule;
};

Observed observe(const std::uint8_t out[kSha1DigestSize]) {
    return {toHex(out, kSha1DigestSize), toHex(reinterpret_cast<const std::uint8_t*>(&hmacScratchContext),
                                               sizeof hmacScratchContext),
            toHex(reinterpret_cast<const std::uint8_t*>(sha1Schedule), sizeof sha1Schedule)};
}

void expectSame(const Observed& fused, const Observed& record, const std::string& where) {
    EXPECT_EQ(fused.out, record.out) << where;
    EXPECT_EQ(fused.context, record.context) << "hmacScratchContext, " << where;
    EXPECT_EQ(fused.schedule, record.schedule) << "sha1Schedule, " << where;
}

// matrixHmacSha1's record path: key set-up, update, finish, over the
// compression in use.
void recordHmac(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data, std::uint32_t dataLength,
                std::uint8_t out[kSha1DigestSize]) {
    matrixHmacSha1Init(&hmacScratchContext, key, static_cast<std::int32_t>(keyLength));
    matrixHmacSha1Update(&hmacScratchContext, data, dataLength);
    matrixHmacSha1Final(&hmacScratchContext, out);
}

// The same leftovers before each path, different for every case, so that a
// byte one path writes and the other does not shows.
void scribble(std::mt19937& random, std::uint8_t out[kSha1DigestSize]) {
    auto* context = reinterpret_cast<std::uint8_t*>(&hmacScratchContext);
    for (std::size_t i = 0; i < sizeof hmacScratchContext; ++i) context[i] = static_cast<std::uint8_t>(random());
    for (auto& word : sha1Schedule) word = static_cast<std::uint32_t>(random());
    for (std::size_t i = 0; i < kSha1DigestSize; ++i) out[i] = static_cast<std::uint8_t>(random());
}

// Runs the record path, then `other` (which writes `out`), each over the same
// leftovers drawn from a copy of `leftovers`, and expects both to leave the
// same bytes.
template <typename Other>
void expectSameAsRecord(const std::mt19937& leftovers, const std::uint8_t* key, std::uint32_t keyLength,
                        const std::uint8_t* data, std::uint32_t dataLength, Other other) {
    std::uint8_t out[kSha1DigestSize];
    std::mt19937 same = leftovers;
    scribble(same, out);
    recordHmac(key, keyLength, data, dataLength, out);
    const Observed record = observe(out);

    same = leftovers;
    scribble(same, out);
    other(out);
    expectSame(observe(out), record,
               "key " + std::to_string(keyLength) + " bytes, message " + std::to_string(dataLength) + " bytes");
}

using Hmac = void (*)(const std::uint8_t*, std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint8_t*);

// A register HMAC and the compression it goes with.
struct RegisterHmac {
    Sha1Compression compression;
    Hmac hmac;
};

const RegisterHmac kRegisterHmacs[] = {
    {Sha1Compression::shaExtensions, hmacSha1ShortShaExtensions},
    {Sha1Compression::avx2, hmacSha1ShortAvx2},
    {Sha1Compression::ssse3, hmacSha1ShortSsse3},
};

// Runs with `sha1Compress` switched to the HMAC's compression, so that
// matrixHmacSha1 takes it.
class ShortHmac : public testing::TestWithParam<RegisterHmac> {
protected:
    void SetUp() override {
        if (!processorHas(GetParam().compression)) {
            GTEST_SKIP() << "NOT TESTED: the one-shot HMAC with " << compressionName(GetParam().compression)
                         << "; this processor lacks it";
        }
        before_ = sha1ChosenCompression();
        sha1UseCompression(GetParam().compression);
    }
    void TearDown() override {
        if (processorHas(GetParam().compression)) sha1UseCompression(before_);
    }
    static Hmac hmac() { return GetParam().hmac; }

private:
    Sha1Compression before_{};
};

INSTANTIATE_TEST_SUITE_P(EveryOne, ShortHmac, testing::ValuesIn(kRegisterHmacs),
                         [](const testing::TestParamInfo<RegisterHmac>& param) {
                             std::string name = compressionName(param.param.compression);
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

TEST_P(ShortHmac, LeavesWhatTheRecordPathLeavesForEveryKeyAndMessageLength) {
    std::mt19937 random(2104);
    std::uint8_t key[kShortHmacMaxKey];
    std::uint8_t data[kShortHmacMaxData];
    for (std::uint32_t keyLength = 0; keyLength <= kShortHmacMaxKey; ++keyLength) {
        for (std::uint32_t dataLength = 0; dataLength <= kShortHmacMaxData; ++dataLength) {
            for (auto& byte : key) byte = static_cast<std::uint8_t>(random());
            for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
            const std::mt19937 leftovers = random;
            random.discard(500);
            expectSameAsRecord(leftovers, key, keyLength, data, dataLength, [&](std::uint8_t* out) {
                hmac()(key, keyLength, data, dataLength, out);
            });
            if (::testing::Test::HasFailure()) return;  // one case's report is enough
        }
    }
}

TEST_P(ShortHmac, MatrixHmacSha1TakesItWhereItApplies) {
    // The same result and leftovers through the public one-shot, at its
    // limits and just beyond them (the record path then).
    std::mt19937 random(55);
    const std::uint32_t keyLengths[] = {0, 8, 63, 64, 65};
    const std::uint32_t dataLengths[] = {0, 20, 36, 55, 56};
    std::uint8_t key[65];
    std::uint8_t data[56];
    for (auto& byte : key) byte = static_cast<std::uint8_t>(random());
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    for (std::uint32_t keyLength : keyLengths) {
        for (std::uint32_t dataLength : dataLengths) {
            expectSameAsRecord(random, key, keyLength, data, dataLength, [&](std::uint8_t* out) {
                EXPECT_EQ(matrixHmacSha1(key, static_cast<std::int32_t>(keyLength), data, dataLength, out), 20);
            });
            random.discard(500);
        }
    }
}

TEST_P(ShortHmac, OutMayBeTheMessage) {
    // PBKDF2 chains each output into the next message; a caller may pass the
    // same buffer for both.
    const std::vector<std::uint8_t> key = bytesOf("a pass-phrase of some length");
    std::uint8_t chained[kSha1DigestSize] = {1, 2, 3};
    std::uint8_t separate[kSha1DigestSize] = {1, 2, 3};
    for (int i = 0; i < 100; ++i) {
        std::uint8_t message[kSha1DigestSize];
        std::memcpy(message, separate, sizeof message);
        recordHmac(key.data(), static_cast<std::uint32_t>(key.size()), message, kSha1DigestSize, separate);
        hmac()(key.data(), static_cast<std::uint32_t>(key.size()), chained, kSha1DigestSize, chained);
        ASSERT_EQ(toHex(chained, 20), toHex(separate, 20)) << "HMAC " << i;
    }
}

// One PBKDF2-HMAC-SHA1 block of 4096 iterations as the key derivation runs
// it, through `hmac`; what the HMACs leave is kept at every 512th and at the
// last.
std::vector<Observed> pbkdf2BlockThrough(Hmac hmac, const std::string& passphrase, const std::string& ssid,
                                         std::uint32_t blockIndex, std::string* block) {
    std::vector<Observed> seen;
    const auto* key = reinterpret_cast<const std::uint8_t*>(passphrase.data());
    const auto keyLength = static_cast<std::uint32_t>(passphrase.size());
    std::uint8_t salt[36];
    std::memcpy(salt, ssid.data(), ssid.size());
    for (std::size_t i = 0; i < 4; ++i) salt[ssid.size() + i] = static_cast<std::uint8_t>(blockIndex >> (24 - 8 * i));
    std::uint8_t u[kSha1DigestSize];
    std::uint8_t t[kSha1DigestSize];
    hmac(key, keyLength, salt, static_cast<std::uint32_t>(ssid.size() + 4), u);
    std::memcpy(t, u, sizeof t);
    for (int j = 2; j <= 4096; ++j) {
        std::uint8_t next[kSha1DigestSize];
        hmac(key, keyLength, u, kSha1DigestSize, next);
        std::memcpy(u, next, sizeof u);
        for (std::size_t i = 0; i < sizeof t; ++i) t[i] ^= u[i];
        if (j % 512 == 1 || j == 4096) seen.push_back(observe(u));
    }
    *block = toHex(t, sizeof t);
    return seen;
}

TEST_P(ShortHmac, WholeBlocksLeaveWhatTheRecordPathLeavesAtEvery512thHmac) {
    const std::string passphrases[] = {"password", "ThisIsAPassword", std::string(63, '~'), "12345678"};
    const std::string ssids[] = {"IEEE", "ThisIsASSID", std::string(32, 'Z'), ""};
    for (int pair = 0; pair < 4; ++pair) {
        for (std::uint32_t blockIndex = 1; blockIndex <= 2; ++blockIndex) {
            std::string recordBlock;
            std::string fusedBlock;
            const std::vector<Observed> record =
                pbkdf2BlockThrough(recordHmac, passphrases[pair], ssids[pair], blockIndex, &recordBlock);
            const std::vector<Observed> fused =
                pbkdf2BlockThrough(hmac(), passphrases[pair], ssids[pair], blockIndex, &fusedBlock);
            const std::string where = "pair " + std::to_string(pair) + ", block " + std::to_string(blockIndex);
            ASSERT_EQ(fused.size(), record.size());
            EXPECT_EQ(fusedBlock, recordBlock) << where;
            for (std::size_t i = 0; i < record.size(); ++i) {
                expectSame(fused[i], record[i], where + ", observation " + std::to_string(i));
            }
        }
    }
}

#else

TEST(ShortHmac, NotOnThisArchitecture) { GTEST_SKIP() << "NOT TESTED: no x86 SHA extensions on this architecture"; }

#endif

}  // namespace
