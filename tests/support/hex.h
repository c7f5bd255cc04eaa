// SPDX-License-Identifier: Apache-2.0
// Hex text for test expectations and failure messages.
#ifndef WPAPSK_TESTS_HEX_H
#define WPAPSK_TESTS_HEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lowercase hex of `length` bytes.
std::string toHex(const std::uint8_t* bytes, std::size_t length);

// Bytes of an even-length hex string (either case).
std::vector<std::uint8_t> fromHex(const std::string& hex);

// The bytes of a string, without its NUL.
std::vector<std::uint8_t> bytesOf(const std::string& text);

// `length` bytes of a fixed, non-repeating-looking pattern.
std::string patternText(std::size_t length);

#endif
