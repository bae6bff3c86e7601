// The input file as program words: INHX8M, INHX16 or the PICEE word dump.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "device_list.h"
#include "hex_text.h"
#include "large_buffer.h"
#include "text_codec.h"

namespace hitaki {

enum class Layout { Inhx8m, Inhx16, Picee };

// The layout of a run: a ticked PICEE box always reads high byte first.
inline Layout LayoutOf(int fileType, bool picee) {
  if (picee) return Layout::Picee;
  return fileType == 1 ? Layout::Inhx16 : Layout::Inhx8m;
}

enum class WalkResult { Completed, RecordMark, FileType, Checksum, AddressRange };

// What the walk knows of the device's memory.
struct AddressRules {
  // The ID and configuration words, whose unused high bits assemblers write as ones: taken as
  // their low 14 bits, without the plausibility test. 2000-2008 on the mid-range core.
  std::uint16_t lowBitsFirst = 0x2000;
  std::uint16_t lowBitsLast = 0x2008;
  // Words that extended address records put beyond byte address FFFF, where the mid-range core has
  // no memory (the enhanced core's ID, configuration and EEPROM words of an image read under a
  // mid-range name): taken as their low 14 bits too, and handed over as such.
  bool lowBitsBeyond16Bits = true;
};

inline AddressRules AddressRulesFor(Core core) {
  if (core == Core::Enhanced) return {0x8000, 0x800B, false};
  // The baseline configuration word at 0FFF; a program word above 0FFF is an undefined word.
  if (core == Core::Baseline) return {0x0FFF, 0x0FFF, true};
  return {};
}

// The highest address that extended address records may reach: byte 1FFFF in INHX8M (word FFFF,
// the enhanced core's data EEPROM), word FFFF in INHX16.
inline constexpr std::int64_t kHighestExtendedByte = 0x1FFFF;

// The title and text of the message box of a failed walk.
struct FailureText {
  const char* title;
  const char* text;
};
FailureText WalkFailureText(WalkResult result);

// The most lines a run takes from its input.
inline constexpr std::size_t kMaxInputLines = 32767;

class InputText;

// Reads the whole input file into lines (code page 932; a line ends at CR LF, CR or LF). False,
// with the reason in `error`, when it cannot be read or holds more than kMaxInputLines lines.
bool ReadInput(const std::string& path, InputText& input, std::string& error);

// Lines of ASCII text held as the file's own bytes, split as SplitLines splits: a line ends at
// CR LF, a lone CR or a lone LF. Code page 932 keeps ASCII as it is, so these are the characters
// that decoding would give, one byte each.
class ByteLines {
 public:
  std::size_t size() const { return count_; }
  std::size_t characters() const { return starts_ ? starts_[count_] : 0; }
  std::string_view line(std::size_t i) const {
    const char* const text = buffer_.data();
    const std::size_t start = starts_[i];
    std::size_t end = starts_[i + 1];
    // The line end is whatever CR and LF stand before the next line's start (none after the last
    // line when the file does not end with one).
    if (end > start && text[end - 1] == '\n') --end;
    if (end > start && text[end - 1] == '\r') --end;
    return {text + start, end - start};
  }

 private:
  friend bool ReadInput(const std::string& path, InputText& input, std::string& error);
  LargeBuffer buffer_;  // the file's bytes, then the start of every line and the end of the text
  const std::size_t* starts_ = nullptr;
  std::size_t count_ = 0;
};

// The input file's text. A HEX or PICEE file is ASCII, so it is walked as its bytes; a file with any
// other byte is decoded from code page 932 into UTF-16 lines.
class InputText {
 public:
  bool ascii() const { return ascii_; }
  const ByteLines& bytes() const { return bytes_; }
  const TextLines& decoded() const { return decoded_; }
  std::size_t size() const { return ascii_ ? bytes_.size() : decoded_.size(); }
  std::size_t characters() const { return ascii_ ? bytes_.characters() : decoded_.text.size(); }

 private:
  friend bool ReadInput(const std::string& path, InputText& input, std::string& error);
  bool ascii_ = true;
  ByteLines bytes_;
  TextLines decoded_;
};

// The words of one line's data: the k-th word (k from 1) and its 4 characters or fewer.
template <typename CharT>
std::basic_string_view<CharT> WordCharacters(std::basic_string_view<CharT> line, std::size_t dataColumn,
                                             std::size_t k) {
  const std::size_t start = (k - 1) * 4 + dataColumn - 1;
  if (start >= line.size()) return {};
  return line.substr(start, 4);
}

namespace detail {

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

// True when every character of `line` from index `first` on is a hexadecimal digit. On such a
// line every field reads as its digits stand, with no blank to drop and no early end, which lets
// the walk read words and checksum straight from the characters: the common case, and the fast one.
template <typename CharT>
bool AllHexDigits(std::basic_string_view<CharT> line, std::size_t first) {
  for (std::size_t i = first; i < line.size(); ++i) {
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

// ReadWord for a word of exactly four hexadecimal digits.
template <typename CharT>
WordReading ReadHexOnlyWord(std::basic_string_view<CharT> word, Layout layout) {
  const std::int32_t d0 = HexDigit(word[0]), d1 = HexDigit(word[1]);
  const std::int32_t d2 = HexDigit(word[2]), d3 = HexDigit(word[3]);
  std::int32_t value = layout == Layout::Inhx8m ? (d2 << 12 | d3 << 8 | d0 << 4 | d1)
                                                : (d0 << 12 | d1 << 8 | d2 << 4 | d3);
  if (value >= 0x8000) value -= 0x10000;  // four digits from 8000 up read as negative
  return {value, layout == Layout::Inhx8m ? d2 : d0};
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
// the pairs are bytes, and the pair after them is a byte, a single digit or absent (0).
template <typename CharT>
bool HexOnlyChecksumPasses(std::basic_string_view<CharT> line) {
  const std::size_t length = line.size();
  const auto pairs = static_cast<std::size_t>(HalfRoundedToEven(static_cast<std::int64_t>(length) - 2));
  unsigned sum = 0;
  for (std::size_t i = 1; i < 2 * pairs; i += 2) {
    sum += static_cast<unsigned>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
  }
  return ChecksumPairMatches(line, pairs, sum);
}

// The same tests on a line held as bytes, eight characters at a time (SWAR: the lanes of one
// 64-bit word). For an ASCII byte c, c + (80 - lo) has its high bit set exactly when c >= lo, and no
// lane carries into the next.
namespace swar {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;

inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// True when all eight bytes are hexadecimal digits of either case.
inline bool AllHex8(std::uint64_t x) {
  if (x & kHigh) return false;
  const std::uint64_t digit = (x + 0x50 * kOnes) & ~(x + 0x46 * kOnes);  // 30 to 39
  const std::uint64_t y = x | 0x20 * kOnes;                                // A-F as a-f
  const std::uint64_t letter = (y + 0x1F * kOnes) & ~(y + 0x19 * kOnes);   // 61 to 66
  return ((digit | letter) & kHigh) == kHigh;
}

// The sum of the four bytes that eight hexadecimal digits spell, the first digit of each pair
// the high one.
inline unsigned PairSum8(std::uint64_t x) {
  // A digit's value: its low four bits, and 9 more for a letter (bit 6 set).
  const std::uint64_t nibbles = (x & 0x0F * kOnes) + ((x >> 6) & kOnes) * 9;
  const std::uint64_t pairs = ((nibbles << 4) & 0x00F000F000F000F0u) | ((nibbles >> 8) & 0x000F000F000F000Fu);
  return static_cast<unsigned>((pairs * 0x0001000100010001u) >> 48);
}

}  // namespace swar

inline bool AllHexDigits(std::string_view line, std::size_t first) {
  std::size_t i = first;
  for (; i + 8 <= line.size(); i += 8) {
    if (!swar::AllHex8(swar::Load8(line.data() + i))) return false;
  }
  for (; i < line.size(); ++i) {
    if (HexDigit(line[i]) < 0) return false;
  }
  return true;
}

inline WordReading ReadHexOnlyWord(std::string_view word, Layout layout) {
  std::uint32_t x;
  std::memcpy(&x, word.data(), 4);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap32(x);
  // The four digits' values, the first in the lowest byte; then each pair's byte, the first pair's
  // in the lowest byte and the second's in the third.
  const std::uint32_t n = (x & 0x0F0F0F0Fu) + ((x >> 6) & 0x01010101u) * 9;
  const std::uint32_t pairs = ((n << 4) | (n >> 8)) & 0x00FF00FFu;
  const std::uint32_t first = pairs & 0xFF, second = pairs >> 16;
  const bool lowFirst = layout == Layout::Inhx8m;
  std::int32_t value = static_cast<std::int32_t>(lowFirst ? (second << 8 | first) : (first << 8 | second));
  if (value >= 0x8000) value -= 0x10000;  // four digits from 8000 up read as negative
  return {value, static_cast<std::int32_t>((lowFirst ? second : first) >> 4)};
}

inline bool HexOnlyChecksumPasses(std::string_view line) {
  const std::size_t length = line.size();
  const auto pairs = static_cast<std::size_t>(HalfRoundedToEven(static_cast<std::int64_t>(length) - 2));
  unsigned sum = 0;
  std::size_t i = 1;
  for (; i + 8 <= 2 * pairs + 1; i += 8) sum += swar::PairSum8(swar::Load8(line.data() + i));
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

// Walks the lines in order and hands every word to `wordStep(address, bits)`, or to
// `wordStep(address, bits, beyond16Bits)` where the step takes the third argument, which returns before
// the next word is taken. Stops at the first failed check. The checksum is tested after the line's
// words are handed over, so a bad line's words are already decoded when the failure is reported.
// A HEX record of a type other than 00 gives no word; its record mark and checksum are still tested.
// An extended linear address record (type 04) sets the upper 16 bits of the address, an extended
// segment address record (type 02) a base of its value times 16; either makes the record addresses
// after it unsigned. An image without them reads its 16-bit addresses as it always has. A record
// beyond kHighestExtendedByte stops the walk with AddressRange before its words are taken; the words
// of a record beyond byte address FFFF are handed over with beyond16Bits set.
// The end-of-file record (type 01) is the last line read. On a failure `failedLine`, when given,
// gets the number of the line that failed (from 1). `lines` is a TextLines or a ByteLines.
template <typename Lines, typename WordStep>
WalkResult WalkHexRecords(const Lines& lines, Layout layout, WordStep&& wordStep, const AddressRules& rules = {},
                          std::size_t* failedLine = nullptr) {
  using Line = decltype(lines.line(0));
  using CharT = typename Line::value_type;
  const auto fail = [&](std::size_t r, WalkResult result) {
    if (failedLine) *failedLine = r + 1;
    return result;
  };
  const bool hex = layout != Layout::Picee;
  std::int64_t base = -1;     // the extended address, once a record has set it
  bool beyond16Bits = false;  // the record's address came from an extended address record (INHX8M)
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const Line line = lines.line(r);
    std::int64_t start;
    std::int64_t wordCount;
    std::size_t dataColumn;
    bool hexOnly;
    if (hex) {
      if (line.empty() || line[0] != CharT(':')) return fail(r, WalkResult::RecordMark);
      hexOnly = detail::AllHexDigits(line, 1);
      std::int64_t byteCount;
      std::int64_t address;
      std::int64_t recordType;
      if (hexOnly && line.size() >= 10) {
        byteCount = detail::HexField(line, 1, 2);
        address = detail::HexField(line, 3, 4);
        if (address >= 0x8000) address -= 0x10000;  // four digits from 8000 up read as negative
        recordType = detail::HexField(line, 7, 2);
      } else {
        byteCount = ReadAsHex(detail::Mid(line, 2, 2));
        address = ReadAsHex(detail::Mid(line, 4, 4));
        recordType = ReadAsHex(detail::Mid(line, 8, 2));
      }
      if ((recordType == 4 || recordType == 2) && byteCount >= 1) {
        const std::int64_t value = hexOnly && line.size() >= 13 ? detail::HexField(line, 9, 4)
                                                                : ReadAsHex(detail::Mid(line, 10, 4));
        base = recordType == 4 ? value << 16 : value << 4;
      }
      beyond16Bits = false;
      if (base >= 0 && recordType == 0 && byteCount > 0) {
        address = base + (address & 0xFFFF);
        // byteCount is still the count field: bytes in INHX8M, words in INHX16.
        const std::int64_t highest = layout == Layout::Inhx16 ? kHighestExtendedByte / 2 : kHighestExtendedByte;
        if (address + byteCount - 1 > highest) return fail(r, WalkResult::AddressRange);
        beyond16Bits = layout == Layout::Inhx8m;  // for the words of the record from byte 10000 on
      }
      if (layout == Layout::Inhx16) {
        byteCount *= 2;
        start = address;
      } else {
        start = HalfRoundedToEven(address);
      }
      // The end-of-file record ends the walk once its own checksum has passed: what follows it
      // (a compiler's trailing ";PIC16F690" line) is no record.
      if (recordType == 1) {
        if (!(hexOnly ? detail::HexOnlyChecksumPasses(line) : detail::ChecksumPasses(line))) {
          return fail(r, WalkResult::Checksum);
        }
        return WalkResult::Completed;
      }
      wordCount = HalfRoundedToEven(byteCount);
      if (recordType != 0) wordCount = 0;
      dataColumn = 10;
    } else {
      hexOnly = detail::AllHexDigits(line, 0);
      start = static_cast<std::int64_t>(r);
      wordCount = detail::QuarterRoundedToEven(static_cast<std::int64_t>(line.size()));
      dataColumn = 1;
    }

    // On a line of digits only that holds all its words, each word is its four digits.
    const bool wholeWords =
        hexOnly && wordCount > 0 && static_cast<std::int64_t>(line.size()) >= static_cast<std::int64_t>(dataColumn) - 1 + 4 * wordCount;
    for (std::int64_t k = 1; k <= wordCount; ++k) {
      const auto address = static_cast<std::uint16_t>((start + k - 1) & 0xFFFF);
      detail::WordReading reading;
      if (wholeWords) {
        reading = detail::ReadHexOnlyWord(Line(line.data() + dataColumn - 1 + 4 * (k - 1), 4), layout);
      } else {
        const Line word = WordCharacters(line, dataColumn, static_cast<std::size_t>(k));
        reading = hexOnly && word.size() == 4 ? detail::ReadHexOnlyWord(word, layout) : detail::ReadWord(word, layout);
      }
      // FF80 to FF87 hold configuration settings and are never tested. The ID and configuration
      // words of the core are taken as their low 14 bits: compilers fill the unused high bits with
      // ones (E738 at 2007, FFE4 at 8007).
      const bool beyond = beyond16Bits && start + k - 1 > 0x7FFF;
      const bool lowBits = (address >= rules.lowBitsFirst && address <= rules.lowBitsLast) ||
                           (beyond && rules.lowBitsBeyond16Bits);
      if (reading.highDigit > 3 && (address < 0xFF80 || address > 0xFF87) && !lowBits) {
        return fail(r, WalkResult::FileType);
      }
      if constexpr (std::is_invocable_v<WordStep&, std::uint16_t, std::uint16_t, bool>) {
        wordStep(address, static_cast<std::uint16_t>(reading.value & 0x3FFF), beyond);
      } else {
        wordStep(address, static_cast<std::uint16_t>(reading.value & 0x3FFF));
      }
    }

    if (hex && !(hexOnly ? detail::HexOnlyChecksumPasses(line) : detail::ChecksumPasses(line))) {
      return fail(r, WalkResult::Checksum);
    }
  }
  return WalkResult::Completed;
}

}  // namespace hitaki
