#include "instruction_text.h"

#include <string_view>

#include "hex_text.h"
#include "instruction_table.h"
#include "tracker.h"
#include "tris_rewrite.h"

namespace hitaki {
namespace {

constexpr const char* kConfigComment = ";MPASMにはない拡張命令です．多分ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの設定です．";

// "DW", its field, the 14 bits as "0" and 4 digits and "H", then "  ;" and the comment if any.
void AppendDw(std::string& out, std::uint16_t bits, std::string_view comment) {
  AppendHex(out, "DW                       0", bits & 0x3FFFu, 4, "H");
  if (comment.empty()) return;
  out += "  ;";
  out += comment;
}

// The text of a word that is no instruction.
[[gnu::noinline]] void AppendKindText(std::string& out, Instruction instruction, std::uint16_t bits) {
  switch (instruction.kind) {
    case WordKind::Undefined:
      AppendDw(out, bits, "Undefined Instruction");
      return;
    case WordKind::ConfigComment:
      out += kConfigComment;
      return;
    case WordKind::DataByte:
      AppendHex(out, "DE                       0", bits, 2, "H");
      return;
    case WordKind::DataWord:
      AppendDw(out, bits, {});
      return;
    case WordKind::BranchAround: {
      // "$" is the word's own address, and BRA goes to the address after it plus the offset.
      const int distance = 1 + SignedField(bits, 9);
      const unsigned magnitude = static_cast<unsigned>(distance < 0 ? -distance : distance);
      AppendHex(out, distance < 0 ? "BRA                      $-0" : "BRA                      $+0", magnitude,
                magnitude > 0xFF ? 3 : 2, "H");
      return;
    }
    case WordKind::ConfigWord:  // its line is in the header
    case WordKind::Instruction:
      return;
  }
}

// The text of a decoded word, whose row is `row` (RowOf).
void AppendOwnText(std::string& out, Instruction instruction, const Row* row, std::uint16_t bits,
                   const RegisterTables& registers) {
  if (!row) {
    AppendKindText(out, instruction, bits);
    return;
  }
  Operands operands;
  operands.bits = bits;
  operands.target = instruction.target;
  operands.registerName = row->op == Op::TrisRewrite ? TrisRegisterName(bits, registers)
                                                      : registers.RegisterNameTable[RegisterAddressOf(instruction, bits)];
  AppendRowText(out, *row, operands);
}

// With exact words, a word that the assemblers would not both write back from its text: the word
// itself, and its text as a comment (a TRIS word's as it stands, not its rewrite).
[[gnu::noinline]] void AppendExactWord(std::string& out, Instruction instruction, const Row* row, std::uint16_t bits,
                                       const RegisterTables& registers) {
  std::string text;
  if (row->op == Op::TrisRewrite) {
    AppendTrisAsItStands(text, bits);
  } else {
    AppendOwnText(text, instruction, row, bits, registers);
  }
  AppendDw(out, bits, text);
}

}  // namespace

void AppendInstructionText(std::string& out, Instruction instruction, std::uint16_t bits,
                           const RegisterTables& registers, bool exactWords) {
  const Row* row = RowOf(instruction);
  // A TRIS word of no port the device has is written as exact words write it (tris_rewrite.h).
  const bool trisKept = row && row->op == Op::TrisRewrite && !IsTrisRewritten(instruction, bits, registers, exactWords);
  if (!trisKept && (!exactWords || !row || WritesBackExactly(*row, bits))) {
    AppendOwnText(out, instruction, row, bits, registers);
  } else {
    AppendExactWord(out, instruction, row, bits, registers);
  }
}

std::string InstructionText(Instruction instruction, std::uint16_t bits,
                            const RegisterTables& registers, bool exactWords) {
  std::string out;
  AppendInstructionText(out, instruction, bits, registers, exactWords);
  return out;
}

}  // namespace hitaki
