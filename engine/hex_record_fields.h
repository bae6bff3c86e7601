// How the walk reads the fields of one line: the layouts, the words, the checksum. Each reading
// has the general form, which follows "read as hexadecimal" character by character, and a fast
// form for a line of digits only, which a test holds to the general one.
#pragma once

#include <cstdint>
#include <string_view>

#include "ascii_bytes.h"
#include "hex_text.h"

namespace hitaki {

enum class Layout { Inhx8m, Inhx16, Picee };

// The layout of a run: a ticked PICEE box always reads high byte first.
inline Layout LayoutOf(int fileType, bool picee) {
  if (picee) return Layout::Picee;
  return fileType == 1 ? Layout::Inhx16 : Layout::Inhx8m;
}

// The words of one line's data: the k-th word (k from 1) and its 4 characters or fewer.
template <typename CharT>
std::basic_string_view<CharT> WordCharacters(std::basic_string_view<CharT> line, std::size_t dataColumn,
                                             std::size_t k) {
  const std::size_t start = (k - 1) * 4 + dataColumn - 1;
  if (start >= line.size()) return {};
  return line.substr(start, 4);
}

namespace detail {

using ascii::HexDigit;

template <typename CharT>
std::basic_string_view<CharT> Mid(std::basic_string_view<CharT> s, std::size_t first, std::size_t count) {
  if (first - 1 >= s.size()) return {};
  return s.substr(first - 1, count);
}

// The checksum test of one HEX line; see WalkHexRecords.
template <typename CharT>
bool ChecksumPasses(std::basic_string_view<CharT> line) {
  const auto length = static_cast<std::int64_t>(line.size());
  const std::int64_t pairs = HalfRoundedToEven(length - 2);
  unsigned sum = 0;
  for (std::int64_t j = 1; j <= pairs; ++j) {
    sum += static_cast<unsigned>(ReadAsHex(Mid(line, static_cast<std::size_t>(2 * j), 2)));
  }
  const unsigned expected = (256 - (sum & 0xFF)) & 0xFF;
  const auto found = static_cast<unsigned>(ReadAsHex(Mid(line, static_cast<std::size_t>(2 * pairs + 2), 2)));
  return found == expected;
}

// True when every character of `line` from index `first` on is a hexadecimal digit. On such a
// line every field reads as its digits stand, with no blank to drop and no early end, which lets
// the walk read words and checksum straight from the characters: the common case, and the fast one.
// A line held as bytes is tested eight characters at a time.
template <typename CharT>
bool AllHexDigits(std::basic_string_view<CharT> line, std::size_t first) {
  std::size_t i = first;
  if constexpr (sizeof(CharT) == 1) {
    for (; i + 8 <= line.size(); i += 8) {
      if (!ascii::AllHex8(ascii::Load8(line.data() + i))) return false;
    }
  }
  for (; i < line.size(); ++i) {
    if (HexDigit(line[i]) < 0) return false;
  }
  return true;
}

// The value of `count` hexadecimal digits from index `first`, all of them known to be digits.
template <typename CharT>
std::int64_t HexField(std::basic_string_view<CharT> line, std::size_t first, std::size_t count) {
  std::int64_t value = 0;
  for (std::size_t i = first; i < first + count; ++i) value = value * 16 + HexDigit(line[i]);
  return value;
}

// The columns (from 0, the record mark's) of a HEX record's fields, in the record's order.
inline constexpr std::size_t kCountAt = 1;
inline constexpr std::size_t kAddressAt = 3;
inline constexpr std::size_t kTypeAt = 7;
inline constexpr std::size_t kDataAt = 9;  // the data; an extended address record's value

// A field of a HEX record, `digits` digits from column `at`, as an unsigned value. On a line of
// digits only that holds the whole field, the digits as they stand; otherwise what "read as
// hexadecimal" makes of the characters there (blanks dropped, up to the first other character or
// the line's end).
template <typename CharT>
std::int64_t RecordField(std::basic_string_view<CharT> line, std::size_t at, std::size_t digits, bool hexOnly) {
  if (hexOnly && line.size() >= at + digits) return HexField(line, at, digits);
  if (at >= line.size()) return 0;
  return static_cast<std::uint16_t>(ReadAsHex(line.substr(at, digits)));
}

// A word as the walk reads it: its value (INHX8M after the byte swap) and the digit that the
// plausibility test reads, the word's high digit.
struct WordReading {
  std::int32_t value;
  std::int32_t highDigit;
};

template <typename CharT>
WordReading ReadWord(std::basic_string_view<CharT> word, Layout layout) {
  const std::int32_t high = ReadAsHex(Mid(word, layout == Layout::Inhx8m ? 3 : 1, 1));
  if (layout != Layout::Inhx8m) return {ReadAsHex(word), high};
  // Low byte first: the last two characters, then the first two (they overlap in a short word).
  CharT swapped[4];
  const std::basic_string_view<CharT> last = word.substr(word.size() >= 2 ? word.size() - 2 : 0);
  const std::basic_string_view<CharT> first = word.substr(0, 2);
  std::size_t n = 0;
  for (const CharT c : last) swapped[n++] = c;
  for (const CharT c : first) swapped[n++] = c;
  return {ReadAsHex(std::basic_string_view<CharT>(swapped, n)), high};
}

// ReadWord for a word of exactly four hexadecimal digits: two bytes, the first pair's and the
// second's (INHX8M puts the low byte first). Bytes are read as two pairs in a few steps.
template <typename CharT>
WordReading ReadHexOnlyWord(std::basic_string_view<CharT> word, Layout layout) {
  unsigned first;
  unsigned second;
  if constexpr (sizeof(CharT) == 1) {
    const unsigned pairs = ascii::PairBytes4(word.data());
    first = pairs & 0xFF;
    second = pairs >> 8;
  } else {
    first = static_cast<unsigned>(HexDigit(word[0]) * 16 + HexDigit(word[1]));
    second = static_cast<unsigned>(HexDigit(word[2]) * 16 + HexDigit(word[3]));
  }
  const bool lowFirst = layout == Layout::Inhx8m;
  auto value = static_cast<std::int32_t>(lowFirst ? (second << 8 | first) : (first << 8 | second));
  if (value >= 0x8000) value -= 0x10000;  // four digits from 8000 up read as negative
  return {value, static_cast<std::int32_t>((lowFirst ? second : first) >> 4)};
}

// The checksum test's end, given the sum of the line's `pairs` pairs: the pair after them is a
// byte, a single digit or absent (0), and must be the two's complement of the sum's low byte.
template <typename CharT>
bool ChecksumPairMatches(std::basic_string_view<CharT> line, std::size_t pairs, unsigned sum) {
  const std::size_t length = line.size();
  const unsigned expected = (256 - (sum & 0xFF)) & 0xFF;
  unsigned found = 0;
  const std::size_t at = 2 * pairs + 1;
  if (at + 1 < length) {
    found = static_cast<unsigned>(HexDigit(line[at]) * 16 + HexDigit(line[at + 1]));
  } else if (at < length) {
    found = static_cast<unsigned>(HexDigit(line[at]));
  }
  return found == expected;
}

// ChecksumPasses for a line whose characters after the record mark are all hexadecimal digits:
// the pairs are bytes, and the pair after them is a byte, a single digit or absent (0). A line held
// as bytes is summed eight characters at a time.
template <typename CharT>
bool HexOnlyChecksumPasses(std::basic_string_view<CharT> line) {
  const std::size_t length = line.size();
  const auto pairs = static_cast<std::size_t>(HalfRoundedToEven(static_cast<std::int64_t>(length) - 2));
  unsigned sum = 0;
  std::size_t i = 1;
  if constexpr (sizeof(CharT) == 1) {
    for (; i + 8 <= 2 * pairs + 1; i += 8) sum += ascii::PairSum8(ascii::Load8(line.data() + i));
  }
  for (; i < 2 * pairs; i += 2) sum += static_cast<unsigned>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
  return ChecksumPairMatches(line, pairs, sum);
}

// Length / 4 rounded half to even.
inline std::int64_t QuarterRoundedToEven(std::int64_t n) {
  const std::int64_t q = n / 4;
  const std::int64_t r = n % 4;
  if (r < 2) return q;
  if (r > 2) return q + 1;
  return (q % 2 == 0) ? q : q + 1;
}

}  // namespace detail

}  // namespace hitaki
