// Tests on ASCII bytes, one character or eight at a time: the one home of the program's byte
// tricks. Each test is first stated for one character; the eight-at-a-time forms give the same
// answers for eight bytes at once (SWAR: the lanes of one 64-bit word, none carrying into the next).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace hitaki::ascii {

// The value of a hexadecimal digit, either case; -1 for any other character.
inline constexpr auto kHexDigitValues = [] {
  std::array<std::int8_t, 128> table{};
  for (int c = 0; c < 128; ++c) {
    table[c] = -1;
    if (c >= '0' && c <= '9') table[c] = static_cast<std::int8_t>(c - '0');
    if (c >= 'A' && c <= 'F') table[c] = static_cast<std::int8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') table[c] = static_cast<std::int8_t>(c - 'a' + 10);
  }
  return table;
}();
inline int HexDigit(char16_t c) { return c < 128 ? kHexDigitValues[c] : -1; }
inline int HexDigit(char c) { return HexDigit(static_cast<char16_t>(static_cast<unsigned char>(c))); }

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;  // a byte beyond ASCII has its bit set

// Eight bytes from `p`, the first in the lowest lane.
inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// True when one of the eight bytes is beyond ASCII.
inline bool AnyBeyondAscii8(std::uint64_t x) { return (x & kHighBits) != 0; }

// The lanes whose byte is below `below` (at most 80H), for bytes all within ASCII: the lowest
// flagged lane is the first such byte (the flags above it may be false).
inline std::uint64_t LanesBelow8(std::uint64_t x, unsigned below) { return (x - below * kOnes) & ~x & kHighBits; }

// True when all eight bytes are hexadecimal digits of either case. For an ASCII byte c,
// c + (80 - lo) has its high bit set exactly when c >= lo.
inline bool AllHex8(std::uint64_t x) {
  if (AnyBeyondAscii8(x)) return false;
  const std::uint64_t digit = (x + 0x50 * kOnes) & ~(x + 0x46 * kOnes);  // 30 to 39
  const std::uint64_t y = x | 0x20 * kOnes;                                // A-F as a-f
  const std::uint64_t letter = (y + 0x1F * kOnes) & ~(y + 0x19 * kOnes);   // 61 to 66
  return ((digit | letter) & kHighBits) == kHighBits;
}

// The sum of the four bytes that eight hexadecimal digits spell, the first digit of each pair the
// high one.
inline unsigned PairSum8(std::uint64_t x) {
  // A digit's value: its low four bits, and 9 more for a letter (bit 6 set).
  const std::uint64_t nibbles = (x & 0x0F * kOnes) + ((x >> 6) & kOnes) * 9;
  const std::uint64_t pairs = ((nibbles << 4) & 0x00F000F000F000F0u) | ((nibbles >> 8) & 0x000F000F000F000Fu);
  return static_cast<unsigned>((pairs * 0x0001000100010001u) >> 48);
}

// The two bytes that four hexadecimal digits spell: the first pair's in the low byte, the
// second's in the high byte.
inline unsigned PairBytes4(const char* p) {
  std::uint32_t x;
  std::memcpy(&x, p, 4);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap32(x);
  // The four digits' values, the first in the lowest byte; then each pair's byte.
  const std::uint32_t n = (x & 0x0F0F0F0Fu) + ((x >> 6) & 0x01010101u) * 9;
  const std::uint32_t pairs = ((n << 4) | (n >> 8)) & 0x00FF00FFu;
  return (pairs & 0xFF) | ((pairs >> 16) << 8);
}

// True when every byte of `s` is ASCII (below 80H). Eight at a time, the last eight overlapping
// the ones before, without a test per byte.
inline bool IsAscii(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n < 8) {
    unsigned any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
  }
  std::uint64_t any = 0;
  for (std::size_t i = 0; i + 8 < n; i += 8) any |= Load8(p + i);
  return !AnyBeyondAscii8(any | Load8(p + n - 8));
}

// The end of the run of ASCII bytes that begins at `pos`.
inline std::size_t AsciiRunEnd(std::string_view s, std::size_t pos) {
  while (pos + 8 <= s.size() && !AnyBeyondAscii8(Load8(s.data() + pos))) pos += 8;
  while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
  return pos;
}

}  // namespace hitaki::ascii
