// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "digest/sha1.h"
#include "support/hex.h"
#include "support/stdout_capture.h"

namespace {

// Checks HMAC-SHA1 against fixed answers, both in one call and streamed through a context, and
// then the edges of the interface: a negative key length, a null result pointer and state left by
// earlier calls. The vector table drives the two parameterised tests, while the plain tests reuse
// some of its answers. Digests are compared as hex text, so a failure shows both values.
struct HmacVector {
    const char* name;
    std::vector<std::uint8_t> key;
    std::string message;
    const char* mac;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const HmacVector& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> repeated(std::uint8_t byte, std::size_t count) { return std::vector<std::uint8_t>(count, byte); }

// counting(0x01, 25) gives 0x01 to 0x19; the cast would wrap a value past 0xff to 0x00.
std::vector<std::uint8_t> counting(std::uint8_t first, std::size_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
    return bytes;
}

// The 64-byte and 65-byte keys share their first 64 bytes. HMAC uses the first as it is but hashes
// the second down to 20 bytes, so the pair pins the comparison at the block size.
const HmacVector kVectors[] = {
    // RFC 2202, section 3.
    {"rfc2202_1", repeated(0x0b, 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
    {"rfc2202_2", bytesOf("Jefe"), "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {"rfc2202_3", repeated(0xaa, 20), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
    {"rfc2202_4", counting(0x01, 25), std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
    {"rfc2202_5", repeated(0x0c, 20), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
    {"rfc2202_6", repeated(0xaa, 80), "Test Using Larger Than Block-Size Key - Hash Key First",
     "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {"rfc2202_7", repeated(0xaa, 80), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
     "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    // The pad's two edges: no key byte at all, and key bytes filling it.
    {"key_0_bytes", {}, "what do ya want for nothing?", "22e999c60f94d0f2d635ca4cf1b174e5cb514d38"},
    {"key_64_bytes", counting(0x00, 64), "what do ya want for nothing?", "879dc82ca50b25b0f7bb9057993904f55678535b"},
    {"key_65_bytes", counting(0x00, 65), "what do ya want for nothing?", "e2c46fe6034444ba84368b8e6953f3c2d731d082"},
};

const std::uint8_t* dataOf(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

class HmacSha1KnownAnswer : public testing::TestWithParam<HmacVector> {};

TEST_P(HmacSha1KnownAnswer, OneShot) {
    const HmacVector& v = GetParam();
    std::uint8_t out[kSha1DigestSize];
    // An assertion, not an expectation: if the call were refused, out would be uninitialised and
    // not worth comparing.
    ASSERT_EQ(matrixHmacSha1(v.key.data(), static_cast<std::int32_t>(v.key.size()), dataOf(v.message),
                             static_cast<std::uint32_t>(v.message.size()), out),
              20);
    EXPECT_EQ(toHex(out, 20), v.mac);
}

TEST_P(HmacSha1KnownAnswer, StreamedAtEverySplitAndPadZeroedAfter) {
    const HmacVector& v = GetParam();
    // The bound is inclusive, so the first and last rounds make one of the two updates empty. "Hi
    // There" has 8 bytes and runs 9 splits, each with a newly keyed context because finishing uses
    // the old one up.
    for (std::size_t split = 0; split <= v.message.size(); ++split) {
        HmacSha1Context ctx;
        std::uint8_t out[kSha1DigestSize];
        matrixHmacSha1Init(&ctx, v.key.data(), static_cast<std::int32_t>(v.key.size()));
        matrixHmacSha1Update(&ctx, dataOf(v.message), static_cast<std::uint32_t>(split));
        matrixHmacSha1Update(&ctx, dataOf(v.message) + split, static_cast<std::uint32_t>(v.message.size() - split));
        ASSERT_EQ(matrixHmacSha1Final(&ctx, out), 20);
        EXPECT_EQ(toHex(out, 20), v.mac) << "split at " << split;
        EXPECT_EQ(toHex(ctx.pad, 64), std::string(128, '0'));
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, HmacSha1KnownAnswer, testing::ValuesIn(kVectors),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HmacSha1, NegativeKeyLengthReadsNoKeyAndActsAsEmptyKey) {
    std::uint8_t out[kSha1DigestSize];
    const std::string message = "what do ya want for nothing?";
    // The null key pointer would fault if the length were taken as anything but zero. The expected
    // digest is the one listed for key_0_bytes.
    matrixHmacSha1(nullptr, -5, dataOf(message), static_cast<std::uint32_t>(message.size()), out);
    EXPECT_EQ(toHex(out, 20), "22e999c60f94d0f2d635ca4cf1b174e5cb514d38");
}

TEST(HmacSha1, NullOutIsRefusedSilentlyAndKeepsTheOuterKeyBlock) {
    const std::vector<std::uint8_t> key = bytesOf("Jefe");
    const std::string message = "what do ya want for nothing?";
    HmacSha1Context ctx{};
    matrixHmacSha1Init(&ctx, key.data(), 4);
    matrixHmacSha1Update(&ctx, dataOf(message), static_cast<std::uint32_t>(message.size()));
    // Taken after the update, so the comparison below covers the keyed pad and the message
    // progress together.
    const HmacSha1Context before = ctx;

    std::int32_t result = 0;
    EXPECT_EQ(captureStdout([&] { result = matrixHmacSha1Final(&ctx, nullptr); }), "");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
    // The outer pad is the key XOR 0x5c: 'J' is 0x4a, giving 0x16. The 4-byte key is padded with
    // zeros, so byte 63 is plain 0x5c.
    EXPECT_EQ(ctx.pad[0], 'J' ^ 0x5c);
    EXPECT_EQ(ctx.pad[63], 0x5c);

    std::uint8_t out[kSha1DigestSize];
    // The refused finish must not have used up the context: a second finish with a real buffer
    // still yields the rfc2202_2 answer.
    EXPECT_EQ(matrixHmacSha1Final(&ctx, out), 20);
    EXPECT_EQ(toHex(out, 20), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

TEST(HmacSha1, OneShotWithNullOutReturnsMinusOne) {
    const std::uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The same 8 bytes serve as key and message; only the return value and the silence matter
    // here.
    EXPECT_EQ(captureStdout([&] { EXPECT_EQ(matrixHmacSha1(key, 8, key, 8, nullptr), -1); }), "");
}

TEST(HmacSha1, OneShotDoesNotDependOnEarlierCalls) {
    const std::vector<std::uint8_t> key = bytesOf("password");
    const std::string message = "salt";
    std::uint8_t first[kSha1DigestSize];
    std::uint8_t again[kSha1DigestSize];
    matrixHmacSha1(key.data(), 8, dataOf(message), 4, first);

    // Leave the scratch record keyed (refused finish), then used with other
    // key and message lengths.
    const std::vector<std::uint8_t> otherKey = repeated(0x77, 63);
    const std::string otherMessage = patternText(150);
    matrixHmacSha1(otherKey.data(), 63, dataOf(otherMessage), 150, nullptr);
    std::uint8_t scratch[kSha1DigestSize];
    matrixHmacSha1(otherKey.data(), 30, dataOf(otherMessage), 100, scratch);

    // This 8-byte key and 4-byte message are shorter than those used in between, so stale key or
    // message bytes reaching the hash would change the digest.
    matrixHmacSha1(key.data(), 8, dataOf(message), 4, again);
    EXPECT_EQ(toHex(again, 20), toHex(first, 20));
}

}  // namespace
