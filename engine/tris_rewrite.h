// The mid-range TRIS rewrite, whole. A TRIS word (00 0000 011f ffff), which the chip maker's
// assembler no longer takes on these parts, is written as MOVWF of the port's direction register,
// which stands in bank 1: between a line that selects bank 1 and one that selects bank 0 again,
// with a note under it. The register is the one the device itself names at the port's bank 1
// address (TRISB, or TRISIO where the port is GPIO). A TRIS word whose file field names no port,
// or whose port has no such register on the device, and every TRIS word with exact words, is a
// DW line with its TRIS as the comment, and no lines stand around it. The tracker counts every
// TRIS word as a message.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "instruction_table.h"
#include "register_table.h"
#include "tracker.h"
#include "word_lookup.h"

namespace hitaki {

// The listing lines that stand before and after a word's own line: none but around a TRIS rewrite.
struct LinesAround {
  std::span<const std::string_view> before;
  std::span<const std::string_view> after;
};

inline constexpr std::string_view kBank1Line = "                         BSF                      STATUS,RP0";
inline constexpr std::string_view kBank0Line = "                         BCF                      STATUS,RP0";
inline constexpr std::string_view kTrisNote = "  ;tris命令の使用を避けるために変更しました．";

// Whether `instruction` is a word of the TRIS row (Op::TrisRewrite).
inline bool IsTrisWord(Instruction instruction) { return OpOf(instruction) == Op::TrisRewrite; }

// The direction register of a TRIS word's port, as the device names it at the port's bank 1
// address; empty where the word's 5-bit file field names no port (5 to 7) or the device's own
// section names no register there (the default name of the address is no register of the
// device's: gpasm would not know it).
inline std::string_view TrisRegisterName(std::uint16_t bits, const RegisterTables& registers) {
  const unsigned port = FieldOf(bits, 0, 5);
  if (PortLetter(port).empty()) return {};
  const unsigned address = MidRangeRegisterAddress(1, static_cast<std::uint16_t>(port));
  const std::string& name = registers.RegisterNameTable[address];
  if (name.empty() || name == DefaultRegisterName(address)) return {};
  return name;
}

// Whether a word is written as the TRIS rewrite: a TRIS word of a port the device has, without
// exact words.
inline bool IsTrisRewritten(Instruction instruction, std::uint16_t bits, const RegisterTables& registers,
                            bool exactWords) {
  return !exactWords && IsTrisWord(instruction) && !TrisRegisterName(bits, registers).empty();
}

// The lines around the word's own line: the bank lines and the note around a TRIS rewrite, none
// for any other word.
inline LinesAround LinesAroundWord(Instruction instruction, std::uint16_t bits, const RegisterTables& registers,
                                   bool exactWords) {
  static constexpr std::array<std::string_view, 1> kBefore{kBank1Line};
  static constexpr std::array<std::string_view, 2> kAfter{kTrisNote, kBank0Line};
  if (!IsTrisRewritten(instruction, bits, registers, exactWords)) return {};
  return {kBefore, kAfter};
}

// The rewritten text of a TRIS word: MOVWF in its field, and the port's direction register
// (TrisRegisterName).
inline void AppendTrisRewrite(std::string& out, std::string_view trisRegister) {
  out += "MOVWF                    ";
  out += trisRegister;
}

// The TRIS word as the chip reads it, for the comment of its exact-words DW line: "TRIS" and the
// port ("PORTB") of its 5-bit file address, or the address as a literal where no port stands (the
// rewrite's "MOVWF TRISB" would read as another word, 0086H, beside the DW of this one).
inline void AppendTrisAsItStands(std::string& out, std::uint16_t bits) {
  const unsigned port = FieldOf(bits, 0, 5);
  if (!PortLetter(port).empty()) {
    out += "TRIS                     PORT";
    out += PortLetter(port);
  } else {
    AppendHex(out, "TRIS                     0", port, 2, "H");
  }
}

}  // namespace hitaki
