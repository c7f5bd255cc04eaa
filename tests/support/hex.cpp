// SPDX-License-Identifier: Apache-2.0
#include "hex.h"

// Each byte becomes two digits, high nibble first, the order fromHex reads them back in: 0x4b
// gives "4b".
std::string toHex(const std::uint8_t* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::vector<std::uint8_t> fromHex(const std::string& hex) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        // Takes whatever the two tests above let through, so callers must pass only hex digits.
        return c - 'A' + 10;
    };
    std::vector<std::uint8_t> bytes;
    // Adding to i, not subtracting from size(), avoids unsigned wrap on an empty string; an
    // unpaired last digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    }
    return bytes;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string patternText(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Keeps the low byte: i = 9 gives 286, stored as 30. Since 31 is odd, values repeat only
        // after 256 bytes.
        text += static_cast<char>((i * 31 + 7) & 0xff);
    }
    return text;
}
