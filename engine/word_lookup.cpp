#include "word_lookup.h"

namespace hitaki {
namespace {

// The mid-range words from 2000 to 7FFF whose bits 13 to 8 are 0 are data bytes (the data
// EEPROM at 2100, and the ID words' low bytes). From 8000 up a word of an image read under a
// mid-range name goes to the table as a program word does; such addresses are no memory of the
// core, and the rule has always stopped at 7FFF.
constexpr std::uint16_t kMidRangeDataFirst = 0x2000;
constexpr std::uint16_t kMidRangeDataLast = 0x7FFF;

// Whether a mid-range word is a data byte (kMidRangeDataFirst): its address in the range and its
// high six bits clear. One test of the three, not a chain of branches: the word's bits come in no
// predictable order.
bool IsMidRangeDataByte(std::uint16_t address, std::uint16_t bits) {
  const bool inRange = static_cast<unsigned>(address - kMidRangeDataFirst) <= kMidRangeDataLast - kMidRangeDataFirst;
  return inRange & ((bits & 0x3F00) == 0) & (address != 0x2008);
}

// The mid-range words that the address decides. Beyond the 16-bit byte addresses (an enhanced
// image's ID and configuration words read under a mid-range name) a word is no instruction of this
// core: it keeps its address and its bits. FF80-FF87 are a comment. 2007 is always the
// configuration word, also when its bits 13 to 8 are 0 (full code protection on a PIC16F84), and so
// is 2008 outside the device list. Then the data bytes (IsMidRangeDataByte). False when the word
// goes on to the table.
bool MidRangeAddressKind(std::string_view deviceName, WordPlace place, std::uint16_t bits, Instruction& word) {
  const std::uint16_t address = place.address;
  if (place.beyond16Bits) {
    word.kind = WordKind::DataWord;
    return true;
  }
  if (address >= 0xFF80 && address <= 0xFF87) {
    word.kind = WordKind::ConfigComment;
    return true;
  }
  if (address == 0x2007 || (address == 0x2008 && !IsListedDevice(deviceName))) {
    word.kind = WordKind::ConfigWord;
    return true;
  }
  if (IsMidRangeDataByte(address, bits)) {
    word.kind = WordKind::DataByte;
    return true;
  }
  return false;
}

// The words of the enhanced core above its program memory (0000-7FFF): ID words at 8000-8003,
// configuration words at 8007-800B, data EEPROM at F000-F0FF. EEPROM bytes are "DE" lines; every
// other word keeps its 14 bits as a "DW" line.
bool EnhancedAddressKind(WordPlace place, std::uint16_t bits, Instruction& word) {
  const std::uint16_t address = place.address;
  if (address < 0x8000) return false;
  if (address >= 0x8007 && address <= 0x800B) {
    word.kind = WordKind::ConfigWord;
    return true;
  }
  const bool eepromByte = address >= 0xF000 && address <= 0xF0FF && bits <= 0xFF;
  word.kind = eepromByte ? WordKind::DataByte : WordKind::DataWord;
  return true;
}

// The words of a baseline part beyond its program memory that the address decides: the
// configuration word at 0FFF, the 4 ID words, the data flash (a byte there is "DE"). False when the
// word goes on to the table, as any other word does (the image is read as it stands).
bool BaselineAddressKind(const BaselineDevice& device, WordPlace place, std::uint16_t bits, Instruction& word) {
  const std::uint16_t address = place.address;
  if (place.beyond16Bits) {
    word.kind = WordKind::DataWord;
    return true;
  }
  if (address < device.programWords) return false;
  if (address == kBaselineConfigAddress) {
    word.kind = WordKind::ConfigWord;
    return true;
  }
  if (address >= device.idFirst && address < device.idFirst + 4u) {
    word.kind = WordKind::DataWord;
    return true;
  }
  if (device.dataFlashLast != 0 && address >= device.dataFlashFirst && address <= device.dataFlashLast) {
    word.kind = bits <= 0xFF ? WordKind::DataByte : WordKind::DataWord;
    return true;
  }
  return false;
}

// A word of a baseline part: its table has MOVLB, RETURN and RETFIE where the part has them.
Instruction LookUpBaselineWord(std::string_view deviceName, WordPlace place, std::uint16_t bits) {
  Instruction word;
  word.core = Core::Baseline;
  const BaselineDevice& device = *FindBaselineDevice(deviceName);
  if (BaselineAddressKind(device, place, bits, word)) return word;
  const DecodingTable& table = BaselineTable(device.movlb);
  word.row = table.FirstRow(bits);
  if (word.row == table.size()) word.kind = WordKind::Undefined;
  return word;
}

// The enhanced core's program counter has 15 bits: it wraps from 7FFF to 0000 and back.
constexpr int kEnhancedProgramEnd = 0x7FFF;

// The address a BRA at `address` reaches: the address after it plus the signed 9-bit offset,
// before the program counter wraps.
int BranchReach(std::uint16_t address, std::uint16_t bits) { return address + 1 + SignedField(bits, 9); }

// The rows whose reading depends on more than the bits (kRereadRow), all rare in a program. Only
// the first 0001 word of a mid-range run is blank; a later one goes on down the chain, and is
// undefined when no later row takes it. A BRA whose target lies beyond either end of the 15-bit
// program counter, which wraps around there (from 0000 back to a boot loader at the top of memory,
// or from the top on to 0000): an assembler checks a label's offset without the wrap and refuses
// it, so the branch is written relative to its own address, which gives the word back, and has no
// label.
[[gnu::noinline]] void ReadInContext(const DecodingTable& table, WordPlace place, std::uint16_t bits,
                                     SeenBefore seen, Instruction& word) {
  const Op op = table.row(word.row).op;
  if (op == Op::FirstOne && seen.firstOne) {
    word.row = table.MatchFrom(bits, static_cast<std::uint8_t>(word.row + 1));
    if (word.row == table.size()) word.kind = WordKind::Undefined;
  } else if (op == Op::Bra) {
    const int reached = BranchReach(place.address, bits);
    if (reached < 0 || reached > kEnhancedProgramEnd) word.kind = WordKind::BranchAround;
  }
}

}  // namespace

Instruction LookUpWord(Core core, std::string_view deviceName, WordPlace place, std::uint16_t bits,
                       SeenBefore seen) {
  if (core == Core::Baseline) return LookUpBaselineWord(deviceName, place, bits);
  Instruction word;
  word.core = core;
  const bool enhanced = core == Core::Enhanced;
  // Below 2000 (8000 on the enhanced core) the address decides nothing: one test sends nearly
  // every word of a program straight to the table.
  const bool addressMayDecide = place.OutsideProgram(core);
  if (addressMayDecide && (enhanced ? EnhancedAddressKind(place, bits, word)
                                    : MidRangeAddressKind(deviceName, place, bits, word))) {
    return word;
  }
  const DecodingTable& table = TableOf(core);
  word.row = table.FirstRow(bits);
  if (word.row == table.size()) word.kind = WordKind::Undefined;
  if (table.effects(word.row) & kRereadRow) [[unlikely]] ReadInContext(table, place, bits, seen, word);
  return word;
}

}  // namespace hitaki
