// The input file as program words: INHX8M, INHX16 or the PICEE word dump. The walk's contract is
// this first screen; its definition follows below, the fields of a line it reads are in
// hex_record_fields.h and the input's lines in input_text.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "device_list.h"
#include "hex_record_fields.h"
#include "hex_text.h"
#include "input_text.h"

namespace hitaki {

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
                          std::size_t* failedLine = nullptr);

// The walk itself.
template <typename Lines, typename WordStep>
WalkResult WalkHexRecords(const Lines& lines, Layout layout, WordStep&& wordStep, const AddressRules& rules,
                          std::size_t* failedLine) {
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
    bool badCount = false;  // the count does not fit the record's type (see below)
    if (hex) {
      if (line.empty() || line[0] != CharT(':')) return fail(r, WalkResult::RecordMark);
      hexOnly = detail::AllHexDigits(line, 1);
      std::int64_t byteCount;
      std::int64_t address;
      std::int64_t recordType;
      if (hexOnly && line.size() >= 10) {
        byteCount = detail::HexField(line, 1, 2);
        address = detail::HexField(line, 3, 4);  // unsigned: byte 8000 is word 4000, not C000
        recordType = detail::HexField(line, 7, 2);
      } else {
        byteCount = ReadAsHex(detail::Mid(line, 2, 2));
        address = ReadAsHex(detail::Mid(line, 4, 4)) & 0xFFFF;
        recordType = ReadAsHex(detail::Mid(line, 8, 2));
      }
      // An extended address record holds one 16-bit value: two bytes (INHX16: one word). Another
      // count would read the checksum's digits into the address. A data record of an odd number
      // of bytes ends in half a word. Either line's data does not fit its layout: the line fails
      // as data that does not match its checksum does, after the whole words it holds.
      const bool extended = recordType == 4 || recordType == 2;
      badCount = layout == Layout::Inhx16
                                ? extended && byteCount != 1 && !(byteCount == 2 && line.size() == 15)
                                : (extended && byteCount != 2) || (recordType == 0 && byteCount % 2 != 0);
      if (badCount && extended) return fail(r, WalkResult::Checksum);
      if (extended) {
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
      wordCount = badCount ? byteCount / 2 : HalfRoundedToEven(byteCount);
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

    if (hex && (badCount || !(hexOnly ? detail::HexOnlyChecksumPasses(line) : detail::ChecksumPasses(line)))) {
      return fail(r, WalkResult::Checksum);
    }
  }
  return WalkResult::Completed;
}

}  // namespace hitaki
