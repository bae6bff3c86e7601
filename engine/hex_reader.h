// The input file as program words: INHX8M, INHX16 or the PICEE word dump.
#pragma once

#include <cstdint>
#include <string>

#include "hex_text.h"
#include "text_codec.h"

namespace hitaki {

enum class Layout { Inhx8m, Inhx16, Picee };

// The layout of a run: a ticked PICEE box always reads high byte first.
inline Layout LayoutOf(int fileType, bool picee) {
  if (picee) return Layout::Picee;
  return fileType == 1 ? Layout::Inhx16 : Layout::Inhx8m;
}

enum class WalkResult { Completed, RecordMark, FileType, Checksum };

// The title and text of the message box of a failed walk.
struct FailureText {
  const char* title;
  const char* text;
};
FailureText WalkFailureText(WalkResult result);

// The most lines a run takes from its input.
inline constexpr std::size_t kMaxInputLines = 32767;

// Reads the whole input file into lines (code page 932; a line ends at CR LF, CR or LF). False,
// with the reason in `error`, when it cannot be read or holds more than kMaxInputLines lines.
bool ReadInputLines(const std::string& path, TextLines& lines, std::string& error);

// The words of one line's data: the k-th word (k from 1) and its 4 characters or fewer.
inline std::u16string_view WordCharacters(std::u16string_view line, std::size_t dataColumn,
                                          std::size_t k) {
  const std::size_t start = (k - 1) * 4 + dataColumn - 1;
  if (start >= line.size()) return {};
  return line.substr(start, 4);
}

namespace detail {

inline std::u16string_view Mid(std::u16string_view s, std::size_t first, std::size_t count) {
  if (first - 1 >= s.size()) return {};
  return s.substr(first - 1, count);
}

// The checksum test of one HEX line; see WalkHexRecords.
inline bool ChecksumPasses(std::u16string_view line) {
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

// Length / 4 rounded half to even.
inline std::int64_t QuarterRoundedToEven(std::int64_t n) {
  const std::int64_t q = n / 4;
  const std::int64_t r = n % 4;
  if (r < 2) return q;
  if (r > 2) return q + 1;
  return (q % 2 == 0) ? q : q + 1;
}

}  // namespace detail

// Walks the lines in order and hands every word to `wordStep(address, bits)`, which returns before
// the next word is taken. Stops at the first failed check. The checksum is tested after the line's
// words are handed over, so a bad line's words are already decoded when the failure is reported.
// A HEX record of a type other than 00 gives no word; its record mark and checksum are still tested.
template <typename WordStep>
WalkResult WalkHexRecords(const TextLines& lines, Layout layout, WordStep&& wordStep) {
  const bool hex = layout != Layout::Picee;
  const int fileType = layout == Layout::Inhx8m ? 0 : 1;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const std::u16string_view line = lines.line(r);
    std::int64_t start;
    std::int64_t wordCount;
    std::size_t dataColumn;
    if (hex) {
      if (line.empty() || line[0] != u':') return WalkResult::RecordMark;
      std::int64_t byteCount = ReadAsHex(detail::Mid(line, 2, 2));
      const std::int64_t address = ReadAsHex(detail::Mid(line, 4, 4));
      if (layout == Layout::Inhx16) {
        byteCount *= 2;
        start = address;
      } else {
        start = HalfRoundedToEven(address);
      }
      wordCount = HalfRoundedToEven(byteCount);
      if (ReadAsHex(detail::Mid(line, 8, 2)) != 0) wordCount = 0;
      dataColumn = 10;
    } else {
      start = static_cast<std::int64_t>(r);
      wordCount = detail::QuarterRoundedToEven(static_cast<std::int64_t>(line.size()));
      dataColumn = 1;
    }

    for (std::int64_t k = 1; k <= wordCount; ++k) {
      const std::u16string_view word = WordCharacters(line, dataColumn, static_cast<std::size_t>(k));
      const auto address = static_cast<std::uint16_t>((start + k - 1) & 0xFFFF);
      // FF80 to FF87 hold configuration settings and are never tested.
      if (address < 0xFF80 || address > 0xFF87) {
        const std::u16string_view high = detail::Mid(word, fileType == 1 ? 1 : 3, 1);
        if (ReadAsHex(high) > 3) return WalkResult::FileType;
      }
      std::int32_t value;
      if (layout == Layout::Inhx8m) {
        // Low byte first: the last two characters, then the first two.
        std::u16string swapped(word.substr(word.size() >= 2 ? word.size() - 2 : 0));
        swapped += word.substr(0, 2);
        value = ReadAsHex(std::u16string_view(swapped));
      } else {
        value = ReadAsHex(word);
      }
      wordStep(address, static_cast<std::uint16_t>(value & 0x3FFF));
    }

    if (hex && !detail::ChecksumPasses(line)) return WalkResult::Checksum;
  }
  return WalkResult::Completed;
}

}  // namespace hitaki
