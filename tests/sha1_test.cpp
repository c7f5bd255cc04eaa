// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "digest/sha1.h"
#include "support/hex.h"
#include "support/stdout_capture.h"

namespace {

// Checks the SHA-1 interface from two sides. The known-answer suite hashes each vector whole, byte
// by byte, at chosen splits and in random pieces, and expects the same digest each time. The
// record tests look inside the context instead: they set its counters by hand, then check the
// carries, the fill count and what a refused finish leaves behind. Both follow the order init,
// updates, finish.
struct Sha1Vector {
    const char* name;
    std::string message;
    const char* digest;
};
// GoogleTest finds this overload by argument lookup and prints the name in place of the whole
// vector, whose message can be a million bytes long.
void PrintTo(const Sha1Vector& c, std::ostream* os) { *os << c.name; }

std::string sha1Hex(const std::string& message) {
    Sha1Context ctx;
    std::uint8_t out[kSha1DigestSize];
    matrixSha1Init(&ctx);
    matrixSha1Update(&ctx, reinterpret_cast<const std::uint8_t*>(message.data()),
                     static_cast<std::uint32_t>(message.size()));
    // A successful finish returns the digest length. EXPECT is used because ASSERT needs a
    // function returning void.
    EXPECT_EQ(matrixSha1Final(&ctx, out), 20);
    return toHex(out, sizeof out);
}

// Feeds the message in pieces whose sizes come from `nextPiece`, which may
// return 0.
template <typename NextPiece>
std::string sha1HexInPieces(const std::string& message, NextPiece nextPiece) {
    Sha1Context ctx;
    std::uint8_t out[kSha1DigestSize];
    matrixSha1Init(&ctx);
    const auto* data = reinterpret_cast<const std::uint8_t*>(message.data());
    std::size_t done = 0;
    while (done < message.size()) {
        // The last piece is cut to what is left: with 20 bytes to go, a piece of 150 becomes 20. A
        // piece of 0 makes an empty update and no progress, so nextPiece must give a positive size
        // sooner or later or the loop does not end.
        std::size_t n = std::min(static_cast<std::size_t>(nextPiece()), message.size() - done);
        matrixSha1Update(&ctx, data + done, static_cast<std::uint32_t>(n));
        done += n;
    }
    matrixSha1Final(&ctx, out);
    return toHex(out, sizeof out);
}

const Sha1Vector kVectors[] = {
    {"fips_abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"fips_448_bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"fips_million_a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    // 55 bytes finish in one block; 56 and 63 need a second; 64 are compressed
    // by the update; 65 leave one byte for the finish.
    {"length_0", patternText(0), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"length_55", patternText(55), "749bbefb28edc4638b28b2b9a9e03ab9a4032b90"},
    {"length_56", patternText(56), "a5b6e9c29d201c774753ff8e7fb64931656f5e63"},
    {"length_63", patternText(63), "d1a454409359fc372b4d22b3cea6488d6ba1be00"},
    {"length_64", patternText(64), "39a0d8b645ad85f1f976731ed112ac9455e28b78"},
    {"length_65", patternText(65), "d0c96e18890114a14716e9686528d2e3fdba8d9e"},
};

class Sha1KnownAnswer : public testing::TestWithParam<Sha1Vector> {};

TEST_P(Sha1KnownAnswer, WholeMessage) { EXPECT_EQ(sha1Hex(GetParam().message), GetParam().digest); }

TEST_P(Sha1KnownAnswer, ByteByByteAndAtEverySplit) {
    const Sha1Vector& v = GetParam();
    EXPECT_EQ(sha1HexInPieces(v.message, [] { return 1; }), v.digest);
    // Every split of a short message; the first and last 130 of a long one.
    const std::size_t size = v.message.size();
    // For the million-byte message the splits run from 0 to 130, then from 999870 to 1000000. The
    // size must be above 260 for the jump: at exactly 260 it would land on 130 again and loop for
    // ever.
    for (std::size_t split = 0; split <= size; split = (split == 130 && size > 260) ? size - 130 : split + 1) {
        bool first = true;
        EXPECT_EQ(sha1HexInPieces(v.message,
                                  [&] {
                                      // The first call gives the part before the split and the
                                      // next one the rest. A split of 0 starts with an empty
                                      // update; a split equal to the size needs no second call.
                                      std::size_t n = first ? split : size - split;
                                      first = false;
                                      return n;
                                  }),
                  v.digest)
            << "split at " << split;
    }
}

TEST_P(Sha1KnownAnswer, RandomPiecesWithEmptyOnes) {
    const Sha1Vector& v = GetParam();
    // Made once outside the loop, so the three rounds cut the message differently, yet the same
    // way on every run.
    std::mt19937 random(12345);
    // The range covers empty pieces, parts of a 64-byte block, and pieces longer than two blocks
    // (128 bytes).
    std::uniform_int_distribution<int> pieceSize(0, 150);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(sha1HexInPieces(v.message, [&] { return pieceSize(random); }), v.digest) << "round " << round;
    }
}

// The vector's name becomes part of the test name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, Sha1KnownAnswer, testing::ValuesIn(kVectors),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Sha1Record, EmptyMessageEndsWithFillCount56) {
    Sha1Context ctx;
    std::uint8_t out[kSha1DigestSize];
    matrixSha1Init(&ctx);
    matrixSha1Update(&ctx, nullptr, 0);  // a zero-length update reads nothing
    ASSERT_EQ(matrixSha1Final(&ctx, out), 20);
    EXPECT_EQ(toHex(out, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // The padding stops at byte 56, where the 8-byte bit count starts and fills the block up to
    // 64.
    EXPECT_EQ(ctx.fillCount, 56u);
    EXPECT_EQ(ctx.bitCountHigh, 0u);
    EXPECT_EQ(ctx.bitCountLow, 0u);
}

TEST(Sha1Record, BitCountCarriesWhenAnUpdateCompresses) {
    Sha1Context ctx;
    matrixSha1Init(&ctx);
    // Adding the 512 bits of one block gives 0x100000100, so the high word becomes 1 and the low
    // word 0x100.
    ctx.bitCountLow = 0xFFFFFF00u;  // within 512 of 2^32
    const std::string block = patternText(64);
    matrixSha1Update(&ctx, reinterpret_cast<const std::uint8_t*>(block.data()), 64);
    EXPECT_EQ(ctx.bitCountHigh, 1u);
    EXPECT_EQ(ctx.bitCountLow, 0x100u);
    // The block was full, so the update compressed it and no bytes wait.
    EXPECT_EQ(ctx.fillCount, 0u);
}

TEST(Sha1Record, BitCountCarriesWhenTheFinishAddsWaitingBytes) {
    Sha1Context ctx;
    std::uint8_t out[kSha1DigestSize];
    matrixSha1Init(&ctx);
    ctx.bitCountHigh = 0x01020304u;
    // Eight bits short of 2^32: the single byte below brings the low word to 0 and carries one
    // into the high word.
    ctx.bitCountLow = 0xFFFFFFF8u;
    const std::uint8_t oneByte = 0x61;
    matrixSha1Update(&ctx, &oneByte, 1);
    ASSERT_EQ(matrixSha1Final(&ctx, out), 20);
    EXPECT_EQ(ctx.bitCountHigh, 0x01020305u);
    EXPECT_EQ(ctx.bitCountLow, 0u);
    // The last block compressed carries the count, high word first.
    EXPECT_EQ(toHex(ctx.block + 56, 8), "0102030500000000");
}

TEST(Sha1Record, NullOutIsRefusedOnceAndChangesNothing) {
    const std::string message = patternText(70);
    // Zeroed first, so block bytes that no call has written have known values when the whole
    // record is compared.
    Sha1Context ctx{};
    matrixSha1Init(&ctx);
    // 70 bytes are one full block and 6 waiting bytes, so the refused finish has both a state and
    // a part-filled block to preserve.
    matrixSha1Update(&ctx, reinterpret_cast<const std::uint8_t*>(message.data()), 70);
    const Sha1Context before = ctx;

    // Neither -1 nor 20, so the check below also shows that the captured call ran.
    std::int16_t result = 0;
    const std::string printed = captureStdout([&] { result = matrixSha1Final(&ctx, nullptr); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(printed, "ERROR: matrixSha1Final!\r\n");
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);

    std::uint8_t out[kSha1DigestSize];
    // The refusal did not use the record up: a finish with a real buffer still gives the digest of
    // the same 70 bytes.
    EXPECT_EQ(matrixSha1Final(&ctx, out), 20);
    EXPECT_EQ(toHex(out, 20), sha1Hex(message));
}

TEST(Sha1Record, FillCountOf64IsRefusedAndOutUntouched) {
    Sha1Context ctx{};
    matrixSha1Init(&ctx);
    // A 64-byte block can have 0 to 63 bytes waiting; 64 is the first value out of range.
    ctx.fillCount = 64;
    const Sha1Context before = ctx;
    std::uint8_t out[kSha1DigestSize];
    // A known pattern, so any byte written in spite of the refusal shows in the comparison at the
    // end.
    std::memset(out, 0xA5, sizeof out);

    std::int16_t result = 0;
    const std::string printed = captureStdout([&] { result = matrixSha1Final(&ctx, out); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(printed, "ERROR: matrixSha1Final!\r\n");
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
    EXPECT_EQ(toHex(out, 20), "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5");
}

TEST(Sha1Record, SuccessfulHashingPrintsNothing) {
    // 1000 bytes take the path through 15 full blocks and 40 waiting bytes.
    EXPECT_EQ(captureStdout([] { sha1Hex(patternText(1000)); }), "");
}

}  // namespace
