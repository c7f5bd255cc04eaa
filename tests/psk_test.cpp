// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "psk/psk.h"
#include "support/expected_output.h"
#include "support/hex.h"
#include "support/stdout_capture.h"

namespace {

// Printable ASCII text of `length` bytes; `seed` keeps pass-phrase and SSID apart.
std::string asciiText(std::size_t length, int seed) {
    std::string text;
    // The result stays within 33 to 126, so it holds no space and no NUL that would cut c_str()
    // short. With seed 1 the first bytes are 34 and 41; at i = 14, 99 % 94 = 5 gives 38. As 7 and
    // 94 share no factor, a byte value first repeats after 94 positions.
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(33 + (static_cast<int>(i) * 7 + seed) % 94);
    return text;
}

// What one call left behind: its return value, its output buffer and its stdout text.
struct Derivation {
    bool accepted;
    std::string psk;  // hex of all 40 bytes of pskOut
    std::string printed;
};

// Runs one derivation under capture. The buffer is filled with 0xA5 first, so bytes the call does
// not write show up as a5 in psk instead of as stack leftovers.
Derivation derive(const std::string& passphrase, const std::string& ssid) {
    std::uint8_t pskOut[kPskResultSize];
    std::memset(pskOut, 0xA5, sizeof pskOut);
    Derivation d{};
    d.printed = captureStdout([&] {
        d.accepted = passphraseToPsk(passphrase.c_str(), ssid.c_str(), static_cast<std::uint32_t>(ssid.size()), pskOut);
    });
    d.psk = toHex(pskOut, sizeof pskOut);
    return d;
}

// --- Accepted inputs: all 40 bytes against PBKDF2-HMAC-SHA1 (4096 iterations,
// 40 bytes), and exactly two trace lines.

struct AcceptedCase {
    // Also the suffix of the generated test's name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    std::string passphrase;
    std::string ssid;
    const char* expected40;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

const AcceptedCase kAccepted[] = {
    // IEEE 802.11i pass-phrase to PSK vectors; the first 32 bytes are the key.
    {"ieee_1", "password", "IEEE",
     "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e4888f197a3680415"},
    {"ieee_2", "ThisIsAPassword", "ThisIsASSID",
     "0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721afcac2806de3fd47a8"},
    {"ieee_3", std::string(32, 'a'), std::string(32, 'Z'),
     "becb93866bb8c3832cb777c2f559807c8c59afcb6eae734885001300a981cc621d20bd880f552cbb"},
    // Length boundaries that are accepted.
    {"passphrase_8_empty_ssid", asciiText(8, 1), "",
     "f9ac73ce7ce44db17392b041ef73379dd04c328fd35576887a264bd2383bd7eb259a7a8a270d568a"},
    {"passphrase_63_ssid_32", asciiText(63, 1), asciiText(32, 2),
     "bfbd7e7340f0b93fcd9ecee57c0077ac87dd5f8c667644cccdf8d7706c0ca7b50b9362489e2281f0"},
    {"passphrase_8_ssid_32", asciiText(8, 1), asciiText(32, 2),
     "75961a1ec2d614a29ec95a9bf56b42e0d2213182bfd7dbdc73a63b428384004b5bcd9ae463c448a3"},
};

// Adds nothing to the base class; it exists to carry the parameter type and to name the suite for
// TEST_P.
class PskAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(PskAccepted, WritesBothBlocksAfterOneTraceLineEach) {
    const AcceptedCase& c = GetParam();
    const Derivation d = derive(c.passphrase, c.ssid);
    EXPECT_TRUE(d.accepted);
    EXPECT_EQ(d.psk, c.expected40);
    // The trace depends on the SSID and the block number, so no pass-phrase is needed to build the
    // expected text.
    EXPECT_EQ(d.printed, traceLines(c.ssid));
}

INSTANTIATE_TEST_SUITE_P(Vectors, PskAccepted, testing::ValuesIn(kAccepted),
                         [](const auto& p) { return std::string(p.param.name); });

// A plain TEST can use this suite name because the parameterised tests are registered as
// Vectors/PskAccepted.
TEST(PskAccepted, EmptySsidTracesOnlyTheBlockNumbers) {
    // With no SSID the salt is just the block number as four big-endian bytes, so eight hex digits
    // follow each prefix.
    EXPECT_EQ(derive(asciiText(8, 1), "").printed,
              std::string(kTracePrefix) + "00000001\r\n" + kTracePrefix + "00000002\r\n");
}

// The salt and chain blocks are globals that outlive a call. Running longer, refused and
// empty-SSID calls in between shows whether anything they leave there leaks into a later result.
TEST(PskAccepted, SameInputsGiveTheSame40BytesWhateverRanBefore) {
    const std::string passphrase = asciiText(20, 1);
    const std::string ssid = asciiText(17, 2);
    const char* expected = "e62fec1ff7e40e9bfba77a10faafc991e9f2f07800cde3d74f5135671df3ad757d9819fea35b2adc";
    EXPECT_EQ(derive(passphrase, ssid).psk, expected);
    derive(asciiText(63, 5), asciiText(32, 6));  // a longer SSID fills more of the salt block
    derive("short", asciiText(32, 6));           // refused
    EXPECT_EQ(derive(passphrase, ssid).psk, expected);
    derive(asciiText(9, 7), "");
    EXPECT_EQ(derive(passphrase, ssid).psk, expected);
}

// --- Refused inputs: one message, in the order too long, too short, SSID; no
// line ending, no trace, and nothing written anywhere.

struct RefusedCase {
    const char* name;
    std::size_t passphraseLength;
    // The length passed to the call, which may be larger than the text the test really supplies.
    std::uint32_t ssidLength;
    const char* message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The rows with two bad lengths fix the order of the checks: 64 with 33 must report the
// pass-phrase as too long, and 7 with 33 as too short, not the SSID.
const RefusedCase kRefused[] = {
    {"passphrase_0", 0, 4, kTooShort},
    {"passphrase_7", 7, 4, kTooShort},
    {"passphrase_64", 64, 4, kTooLong},
    {"passphrase_1000", 1000, 4, kTooLong},
    {"ssid_33", 8, 33, kSsidTooLong},
    {"ssid_33_passphrase_63", 63, 33, kSsidTooLong},
    {"ssid_length_max_reads_no_ssid_byte", 8, UINT32_MAX, kSsidTooLong},
    {"too_long_wins_over_ssid", 64, 33, kTooLong},
    {"too_short_wins_over_ssid", 7, 33, kTooShort},
};

class PskRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(PskRefused, WritesOnlyTheFirstFailingMessageAndTouchesNothing) {
    const RefusedCase& c = GetParam();
    const std::string passphrase = asciiText(c.passphraseLength, 1);
    // Capped at 40 bytes so that the UINT32_MAX row does not build a 4 GiB string; the 33-byte
    // rows still get all their bytes. The uncapped length is what the call receives.
    const std::string ssid = asciiText(c.ssidLength > 40 ? 40 : c.ssidLength, 2);

    // Earlier work leaves the buffers non-zero; a refusal must keep them so.
    derive(asciiText(12, 3), asciiText(30, 4));
    // Copies of the global blocks, taken after the earlier derivation and before the refused call,
    // to be compared once it returns.
    std::uint8_t saltBefore[sizeof pbkdf2SaltBlock];
    std::uint8_t chainBefore[sizeof pbkdf2ChainBlock];
    std::memcpy(saltBefore, pbkdf2SaltBlock, sizeof saltBefore);
    std::memcpy(chainBefore, pbkdf2ChainBlock, sizeof chainBefore);

    std::uint8_t pskOut[kPskResultSize];
    std::memset(pskOut, 0xA5, sizeof pskOut);
    // Starts as true so that the false expected below can only come from the call.
    bool accepted = true;
    const std::string printed =
        captureStdout([&] { accepted = passphraseToPsk(passphrase.c_str(), ssid.c_str(), c.ssidLength, pskOut); });

    EXPECT_FALSE(accepted);
    // Equality with the whole captured text also rules out a line ending, a trace line or a second
    // message.
    EXPECT_EQ(printed, c.message);
    std::uint8_t untouched[kPskResultSize];
    std::memset(untouched, 0xA5, sizeof untouched);
    EXPECT_EQ(toHex(pskOut, sizeof pskOut), toHex(untouched, sizeof untouched));
    EXPECT_EQ(std::memcmp(saltBefore, pbkdf2SaltBlock, sizeof saltBefore), 0);
    EXPECT_EQ(std::memcmp(chainBefore, pbkdf2ChainBlock, sizeof chainBefore), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PskRefused, testing::ValuesIn(kRefused),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PskRefused, CountsBytesNotCharacters) {
    // Four two-byte characters make 8 bytes: accepted although only 4 characters.
    EXPECT_TRUE(derive("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "x").accepted);
    // 22 three-byte characters make 66 bytes: refused although only 22 characters.
    std::string euros;
    // Each pass appends three bytes, and 22 * 3 = 66 is over the limit of 63.
    for (int i = 0; i < 22; ++i) euros += "\xe2\x82\xac";
    EXPECT_EQ(derive(euros, "x").printed, kTooLong);
}

// --- One PBKDF2 block: RFC 6070's vectors that fit the block function's
// ranges, and a second block.

struct BlockCase {
    const char* name;
    // Sixteen signed bits hold 4096 but not RFC 6070's count of 16777216, so that vector has no
    // row.
    std::int16_t iterations;
    std::int32_t blockIndex;
    const char* expected;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

const BlockCase kBlocks[] = {
    {"rfc6070_c1", 1, 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
    {"rfc6070_c2", 2, 1, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
    {"rfc6070_c4096", 4096, 1, "4b007901b765489abead49d926f721d065a429c1"},
    {"block_2_c2", 2, 2, "cae93136266537a8d7bf4b76c51094cc1ae010b1"},
};

class Pbkdf2BlockKnownAnswer : public testing::TestWithParam<BlockCase> {};

TEST_P(Pbkdf2BlockKnownAnswer, PasswordSalt) {
    const BlockCase& c = GetParam();
    std::uint8_t out[20];
    std::memset(out, 0xFF, sizeof out);  // overwritten, not combined
    const std::string printed = captureStdout([&] {
        // The salt goes in as a pointer and the length 4, so its terminating NUL is not part of
        // it.
        pbkdf2Block("password", reinterpret_cast<const std::uint8_t*>("salt"), 4, c.iterations, c.blockIndex, out);
    });
    EXPECT_EQ(toHex(out, 20), c.expected);
    // One line is expected whatever the iteration count, 4096 included: the hex of "salt", then
    // the block number. The choice between the two endings covers only blocks 1 and 2, so a row
    // with another index needs its own.
    EXPECT_EQ(printed, std::string(kTracePrefix) + "73616c74" + (c.blockIndex == 1 ? "00000001" : "00000002") + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Vectors, Pbkdf2BlockKnownAnswer, testing::ValuesIn(kBlocks),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
