// The input file as program words: INHX8M, INHX16 or the PICEE word dump. The walk's contract is
// this first screen; its definition follows below, the fields of a line it reads are in
// hex_record_fields.h and the input's lines in input_text.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The record types the walk knows.
inline constexpr std::int64_t kData = 0x00;
inline constexpr std::int64_t kEndOfFile = 0x01;
inline constexpr std::int64_t kExtendedSegmentAddress = 0x02;
inline constexpr std::int64_t kExtendedLinearAddress = 0x04;

// The highest address that extended address records may reach: byte 1FFFF in INHX8M (word FFFF,
// the enhanced core's data EEPROM), word FFFF in INHX16.
inline constexpr std::int64_t kHighestExtendedByte = 0x1FFFF;

// The title and text of the message box of a failed walk, in the user's language.
struct FailureText {
  std::string title;
  std::string text;
};
FailureText WalkFailureText(WalkResult result);

// Walks the lines in order and hands every word to `wordStep(address, bits)`, or to
// `wordStep(address, bits, beyond16Bits)` where the step takes the third argument, or with a fourth,
// the word's whole 16 bits (which an ID or configuration word may have beyond its 14), which returns before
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

namespace detail {

// An extended address record whose count says 2 in INHX16, where the count is in words: some
// writers count its value's bytes. Such a line holds the one 16-bit value and its checksum, and
// is as long as this: ':', count, address, type, 4 digits, checksum.
inline constexpr std::size_t kExtendedRecordOfTwoBytes = 15;

// What one line gives the walk: where its words start and how many there are, or the failure that
// stops the walk before them.
struct RecordWords {
  std::int64_t start = 0;      // the address of the first word
  std::int64_t count = 0;      // how many words the line holds
  std::size_t dataColumn = 1;  // the column (from 1) of the first word's characters
  bool beyond16Bits = false;   // the record's address came from an extended address record (INHX8M)
  // The count does not fit the record's type: the line fails as a bad checksum does, after the
  // whole words it holds.
  bool badCount = false;
  bool endOfFile = false;  // the end-of-file record (type 01)
  WalkResult failure = WalkResult::Completed;  // a failure before any word of the line
};

// Reads one HEX record's fields in the record's order (count, address, type, and an extended
// address record's value) and what they make of its words. `base` is the extended address that
// records before it set (-1 while none has); an extended address record sets it here.
template <typename Line>
RecordWords ReadHexRecord(Line line, bool hexOnly, Layout layout, std::int64_t& base) {
  RecordWords words;
  const std::int64_t count = RecordField(line, kCountAt, 2, hexOnly);
  std::int64_t address = RecordField(line, kAddressAt, 4, hexOnly);  // unsigned: byte 8000 is word 4000
  const std::int64_t type = RecordField(line, kTypeAt, 2, hexOnly);
  // An extended address record holds one 16-bit value: two bytes (INHX16: one word). Another
  // count would read the checksum's digits into the address. A data record of an odd number of
  // bytes ends in half a word. Either line's data does not fit its layout.
  const bool extended = type == kExtendedLinearAddress || type == kExtendedSegmentAddress;
  if (layout == Layout::Inhx16) {
    words.badCount = extended && count != 1 && !(count == 2 && line.size() == kExtendedRecordOfTwoBytes);
  } else {
    words.badCount = (extended && count != 2) || (type == kData && count % 2 != 0);
  }
  if (words.badCount && extended) {
    words.failure = WalkResult::Checksum;
    return words;
  }
  if (extended) {
    const std::int64_t value = RecordField(line, kDataAt, 4, hexOnly);
    base = type == kExtendedLinearAddress ? value << 16 : value << 4;
  }
  if (base >= 0 && type == kData && count > 0) {
    address = base + (address & 0xFFFF);
    // The count is still the count field: bytes in INHX8M, words in INHX16.
    const std::int64_t highest = layout == Layout::Inhx16 ? kHighestExtendedByte / 2 : kHighestExtendedByte;
    if (address + count - 1 > highest) {
      words.failure = WalkResult::AddressRange;
      return words;
    }
    words.beyond16Bits = layout == Layout::Inhx8m;  // for the words of the record from byte 10000 on
  }
  const std::int64_t bytes = layout == Layout::Inhx16 ? count * 2 : count;
  words.start = layout == Layout::Inhx16 ? address : HalfRoundedToEven(address);
  words.endOfFile = type == kEndOfFile;
  words.count = type != kData ? 0 : words.badCount ? bytes / 2 : HalfRoundedToEven(bytes);
  words.dataColumn = kDataAt + 1;
  return words;
}

// A PICEE line: the words of program address `r` on, four characters each from the first column.
template <typename Line>
RecordWords ReadPiceeLine(Line line, std::size_t r) {
  RecordWords words;
  words.start = static_cast<std::int64_t>(r);
  words.count = QuarterRoundedToEven(static_cast<std::int64_t>(line.size()));
  return words;
}

// Hands the line's words to `wordStep` in order; false at a word that fails the plausibility test
// (its high digit above 3 where the address takes no such word), which is not handed over.
template <typename Line, typename WordStep>
bool HandOverWords(Line line, bool hexOnly, const RecordWords& words, Layout layout, const AddressRules& rules,
                   WordStep& wordStep) {
  // On a line of digits only that holds all its words, each word is its four digits.
  const bool wholeWords = hexOnly && words.count > 0 &&
                          static_cast<std::int64_t>(line.size()) >=
                              static_cast<std::int64_t>(words.dataColumn) - 1 + 4 * words.count;
  for (std::int64_t k = 1; k <= words.count; ++k) {
    const auto address = static_cast<std::uint16_t>((words.start + k - 1) & 0xFFFF);
    WordReading reading;
    if (wholeWords) {
      reading = ReadHexOnlyWord(Line(line.data() + words.dataColumn - 1 + 4 * (k - 1), 4), layout);
    } else {
      const Line word = WordCharacters(line, words.dataColumn, static_cast<std::size_t>(k));
      reading = hexOnly && word.size() == 4 ? ReadHexOnlyWord(word, layout) : ReadWord(word, layout);
    }
    // FF80 to FF87 hold configuration settings and are never tested. The ID and configuration
    // words of the core are taken as their low 14 bits: compilers fill the unused high bits with
    // ones (E738 at 2007, FFE4 at 8007).
    const bool beyond = words.beyond16Bits && words.start + k - 1 > 0x7FFF;
    const bool lowBits = (address >= rules.lowBitsFirst && address <= rules.lowBitsLast) ||
                         (beyond && rules.lowBitsBeyond16Bits);
    if (reading.highDigit > 3 && (address < 0xFF80 || address > 0xFF87) && !lowBits) return false;
    if constexpr (std::is_invocable_v<WordStep&, std::uint16_t, std::uint16_t, bool, std::uint16_t>) {
      // A step that keeps a configuration word whole (--exact-words) takes all 16 bits beside.
      wordStep(address, static_cast<std::uint16_t>(reading.value & 0x3FFF), beyond,
               static_cast<std::uint16_t>(reading.value & 0xFFFF));
    } else if constexpr (std::is_invocable_v<WordStep&, std::uint16_t, std::uint16_t, bool>) {
      wordStep(address, static_cast<std::uint16_t>(reading.value & 0x3FFF), beyond);
    } else {
      wordStep(address, static_cast<std::uint16_t>(reading.value & 0x3FFF));
    }
  }
  return true;
}

}  // namespace detail

// The walk itself: each line read (ReadHexRecord, ReadPiceeLine), its words handed over, its
// checksum tested.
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
  std::int64_t base = -1;  // the extended address, once a record has set it
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const Line line = lines.line(r);
    if (!hex) {
      const bool hexOnly = detail::AllHexDigits(line, 0);
      if (!detail::HandOverWords(line, hexOnly, detail::ReadPiceeLine(line, r), layout, rules, wordStep)) {
        return fail(r, WalkResult::FileType);
      }
      continue;
    }
    if (line.empty() || line[0] != CharT(':')) return fail(r, WalkResult::RecordMark);
    const bool hexOnly = detail::AllHexDigits(line, 1);
    const auto checksumPasses = [&] {
      return hexOnly ? detail::HexOnlyChecksumPasses(line) : detail::ChecksumPasses(line);
    };
    const detail::RecordWords words = detail::ReadHexRecord(line, hexOnly, layout, base);
    if (words.failure != WalkResult::Completed) return fail(r, words.failure);
    // The end-of-file record ends the walk once its own checksum has passed: what follows it
    // (a compiler's trailing ";PIC16F690" line) is no record.
    if (words.endOfFile) return checksumPasses() ? WalkResult::Completed : fail(r, WalkResult::Checksum);
    if (!detail::HandOverWords(line, hexOnly, words, layout, rules, wordStep)) return fail(r, WalkResult::FileType);
    if (words.badCount || !checksumPasses()) return fail(r, WalkResult::Checksum);
  }
  return WalkResult::Completed;
}

}  // namespace hitaki
