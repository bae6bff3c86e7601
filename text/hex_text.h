// Reading numbers out of text the way every file of the program is read.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace hitaki {

// "Read as hexadecimal": blanks (spaces and TABs) are dropped, then the leading hexadecimal digits
// (either case) up to the first other character are taken; no digit gives 0. Four digits from 8000
// to FFFF read as a negative 16-bit number (FF80 gives -128).
template <typename CharT>
std::int32_t ReadAsHex(std::basic_string_view<CharT> text) {
  std::int64_t value = 0;
  int digits = 0;
  for (const CharT c : text) {
    if (c == CharT(' ') || c == CharT('\t')) continue;
    int d;
    if (c >= CharT('0') && c <= CharT('9')) {
      d = static_cast<int>(c - CharT('0'));
    } else if (c >= CharT('A') && c <= CharT('F')) {
      d = static_cast<int>(c - CharT('A')) + 10;
    } else if (c >= CharT('a') && c <= CharT('f')) {
      d = static_cast<int>(c - CharT('a')) + 10;
    } else {
      break;
    }
    // Past eight digits the value no longer fits; no field of the program is that long.
    if (digits < 8) value = value * 16 + d;
    ++digits;
  }
  if (digits <= 4 && value >= 0x8000) value -= 0x10000;
  return static_cast<std::int32_t>(value);
}

inline std::int32_t ReadAsHex(std::string_view text) { return ReadAsHex<char>(text); }
inline std::int32_t ReadAsHex(std::u16string_view text) { return ReadAsHex<char16_t>(text); }

// "Written in uppercase hexadecimal", the one way the program writes hexadecimal digits: the low
// `digits` digits of `value` appended to `out`, or with `digits` 0 all of them without leading
// zeros ("0" for 0). A negative number comes as its two's complement, cut to `digits`.
inline void AppendHexDigits(std::string& out, std::uint32_t value, int digits = 0) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  if (digits == 0) {
    digits = 1;
    while (digits < 8 && (value >> (digits * 4)) != 0) ++digits;
  }
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// The two digits of every byte, for PutHex4.
inline constexpr auto kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> table{};
  for (unsigned v = 0; v < 256; ++v) table[v] = {kDigits[v >> 4], kDigits[v & 0xF]};
  return table;
}();

// The four digits of `value` written into out[0] to out[3], for the body's fixed columns.
inline void PutHex4(char* out, std::uint16_t value) {
  std::memcpy(out, kHexPairs[value >> 8].data(), 2);
  std::memcpy(out + 2, kHexPairs[value & 0xFF].data(), 2);
}

// n / 2 rounded half to even (1 gives 0, 3 gives 2, 5 gives 2, -1 gives 0).
constexpr std::int64_t HalfRoundedToEven(std::int64_t n) {
  if (n % 2 == 0) return n / 2;
  const std::int64_t down = (n - 1) / 2;  // n - 1 is even, so this is floor(n / 2)
  return (down % 2 == 0) ? down : down + 1;
}

}  // namespace hitaki
