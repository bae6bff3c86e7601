// A stored word of the body, and the rules of the addresses that the body treats apart: which
// words have a body line, and where an ORG line stands.
#pragma once

#include <cstdint>

#include "word_lookup.h"
#include "device_list.h"

namespace hitaki {

// A stored word of the body: enough to write both of its lines again, in 12 bytes (the largest
// image stores 262,128 of them). The Instruction is packed: its kind and row in one byte, its bank,
// core and the ORG mark in another.
class ListingEntry {
 public:
  // `orgBefore`: an ORG line stands before it (OrgRule, followed once by the word step).
  ListingEntry(std::uint16_t address, std::uint16_t bits, Instruction instruction, bool orgBefore)
      : address(address),
        bits(bits),
        target_(instruction.target),
        what_(static_cast<std::uint8_t>(instruction.kind == WordKind::Instruction
                                            ? instruction.row
                                            : kNotARow + static_cast<unsigned>(instruction.kind))),
        flags_(static_cast<std::uint8_t>((instruction.bank & kBankBits) |
                                         (static_cast<unsigned>(instruction.core) << kCoreShift) |
                                         (orgBefore ? kOrgBefore : 0))) {}

  std::uint16_t address;
  std::uint16_t bits;
  Instruction instruction() const {
    Instruction i;
    i.kind = what_ < kNotARow ? WordKind::Instruction : static_cast<WordKind>(what_ - kNotARow);
    i.row = what_ < kNotARow ? what_ : 0;
    i.bank = static_cast<std::uint8_t>(flags_ & kBankBits);
    i.core = static_cast<Core>((flags_ >> kCoreShift) & 3);
    i.target = target_;
    return i;
  }
  // The kind and row in one byte: with the bank and target, what the text depends on besides the
  // bits (BodyTexts' key).
  std::uint8_t what() const { return what_; }
  std::uint8_t bank() const { return static_cast<std::uint8_t>(flags_ & kBankBits); }
  std::uint16_t target() const { return target_; }
  bool orgBefore() const { return (flags_ & kOrgBefore) != 0; }
  // The reference of its kept text (BodyTexts); 0, none, until the texts are kept.
  std::uint32_t text = 0;

 private:
  static constexpr unsigned kNotARow = DecodingTable::kMaxRows + 1;  // what_ from here on: a WordKind
  static constexpr std::uint8_t kBankBits = 31;  // banks 0-31 of the enhanced core
  static constexpr unsigned kCoreShift = 5;      // two bits of Core
  static constexpr std::uint8_t kOrgBefore = 128;
  std::uint16_t target_;
  std::uint8_t what_;
  std::uint8_t flags_;
};
static_assert(sizeof(ListingEntry) == 12);

// The addresses that the body treats apart, which depend on the core.
struct CoreAddresses {
  Core core;
  // ORG lines stand always before 0000, before the interrupt vector 0004 of the 14-bit cores, and
  // on the mid-range core before 2000 and 2100. The baseline core has no interrupt vector: its word
  // at 0004 runs right after 0003, so an ORG line there (which forgets the page bits) stands only
  // where the addresses jump.
  bool IsFixedOrg(std::uint16_t a) const {
    return a == 0x0000 || (a == 0x0004 && core != Core::Baseline) ||
           (core == Core::MidRange && (a == 0x2100 || a == 0x2000));
  }
  // The mid-range words at FF80-FF87 are only a comment in the listing: no ORG line, and no
  // previous entry. On the enhanced core (and beyond byte address FFFF) they are data words.
  bool IsComment(std::uint16_t a) const { return core == Core::MidRange && a >= 0xFF80 && a <= 0xFF87; }
  // The listing leaves stored mid-range words at 2008 out (a second configuration word of the
  // devices of the device list, which their assembler would refuse); on the enhanced core 2008 is
  // program memory.
  bool IsLeftOut(std::uint16_t a) const { return core == Core::MidRange && a == 0x2008; }
  // The configuration word of the mid-range core, which is never a body line.
  bool IsConfig(std::uint16_t a) const { return core == Core::MidRange && a == 0x2007; }
  // Whether a stored word at `a` is written as a body line: all but the comment, the word left out
  // and the configuration word, which all lie from 2000 up, so one test passes a program's words.
  bool InBody(std::uint16_t a, bool beyond16Bits) const {
    return a < 0x2000 || (!(IsComment(a) && !beyond16Bits) && !IsLeftOut(a) && !IsConfig(a));
  }
};

// Where the body writes an ORG line, so that every word is assembled at its own address: before
// the first entry written and before every entry whose address is not the one after the previous
// entry's (a gap, a table at 0200H, a bootloader, the EEPROM at 2100H or F000H), and always before
// the core's fixed addresses. Continuity goes by the image's addresses: the two words that a TRIS
// rewrite adds on purpose do not count. An entry that assembles to no word (the empty text of the
// first 0001 word) gets its ORG line by the same test but is not the previous entry of the next
// one. The run's word step follows the rule, where a new block also makes PCLATH unknown, and
// marks the entries that the body then writes an ORG line before.
class OrgRule {
 public:
  explicit OrgRule(CoreAddresses addresses) : addresses_(addresses) {}
  bool NeedsOrg(std::uint16_t a) const { return a != next_ || addresses_.IsFixedOrg(a); }
  void Written(std::uint16_t a) { next_ = std::uint32_t{a} + 1; }

 private:
  CoreAddresses addresses_;
  std::uint32_t next_ = kNone;  // the address after the last entry written; past FFFF none follows
  static constexpr std::uint32_t kNone = 0x10000;  // before the first entry, and after FFFF
};

}  // namespace hitaki
