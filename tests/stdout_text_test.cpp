// SPDX-License-Identifier: Apache-2.0
// The library's hex text, against the C library's "%02x" and "%02X", for every
// byte value. (What it writes with it is checked byte for byte by the suites
// of the trace lines, the messages and the key.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "digest/stdout_text.h"

namespace {

struct HexCase {
    const char* name;
    HexLetters letters;
    const char* format;
};
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }
const HexCase kHexCases[] = {{"lower", HexLetters::lower, "%02x"}, {"upper", HexLetters::upper, "%02X"}};

class PutHex : public testing::TestWithParam<HexCase> {};

TEST_P(PutHex, EveryByteValueAsTheCLibraryFormatsIt) {
    const HexCase& c = GetParam();
    std::uint8_t bytes[256];
    std::string expected;
    for (int value = 0; value < 256; ++value) {
        bytes[value] = static_cast<std::uint8_t>(value);
        char digits[3];
        std::snprintf(digits, sizeof digits, c.format, static_cast<unsigned>(value));
        expected += digits;
    }
    char text[2 * 256 + 1];
    text[2 * 256] = '#';  // must stay: no NUL or digit past the end
    char* end = putHex(text, bytes, 256, c.letters);
    EXPECT_EQ(end, text + 2 * 256);
    EXPECT_EQ(std::string(text, 2 * 256), expected);
    EXPECT_EQ(text[2 * 256], '#');
    EXPECT_EQ(putHex(text, bytes, 0, c.letters), text);  // nothing for no bytes
}

INSTANTIATE_TEST_SUITE_P(Cases, PutHex, testing::ValuesIn(kHexCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
