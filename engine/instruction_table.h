// Decoding as data: the instruction tables of the three cores, and the one printer that makes the
// text of a decoded word from its row and operands, whichever table the row comes from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hitaki {

// How a row's operand is written.
enum class Form : std::uint8_t {
  Bare,           // the mnemonic alone
  Literal,        // the 8-bit literal: "0", two hex digits, "H"
  Literal7,       // the low 7 bits as a literal (MOVLP k)
  Literal5,       // the low 5 bits as a literal (MOVLB k, the enhanced TRIS f)
  Literal3,       // the low 3 bits as a literal (the baseline MOVLB k)
  Label,          // "LBL" and the 4 hex digits of the label target (CALL, GOTO and BRA)
  Register,       // a register operand (CLRF, MOVWF)
  RegisterDest,   // a register operand and ",W" or ",F"
  RegisterBit,    // a register operand, "," and the bit number
  TrisPort,       // the TRIS rewrite's "MOVWF TRISB" (tris_rewrite.h)
  FsrOffset,      // ADDFSR: "FSRn," and a signed 6-bit literal ("FSR1,-020H")
  IndexedOffset,  // MOVIW/MOVWI k[FSRn]: a signed 6-bit literal and "[FSRn]"
  IndexedMode,    // MOVIW/MOVWI with ++FSRn, --FSRn, FSRn++ or FSRn--
  // The baseline core's register operands (kBaselineFields).
  FileRegister,      // a register operand (CLRF, MOVWF)
  FileRegisterDest,  // a register operand and ",W" or ",F"
  FileRegisterBit,   // a register operand, "," and the bit number
  TrisRegister,      // TRIS as it stands, the port register's name ("TRIS GPIO")
};

// What a row's instruction does that the run keeps track of; the Form says only how its text is
// written. Plain rows do nothing beyond naming the register of their form (if any); every other
// operation is named, so that the tracker and the listing know a row by what it is, never by its
// bit pattern or its place in the table.
enum class Op : std::uint8_t {
  Plain,
  Call,         // labels its target; PCLATH survives it
  Goto,         // labels its target; the words after it are reached from elsewhere
  Bra,          // labels its target relative to its own address; as Goto otherwise
  Return,       // RETURN, RETFIE, RETLW, BRW, RESET: the words after it are reached from elsewhere
  Movlw,        // its literal may go on to PCLATH or BSR by the next word
  Movwf,        // writes W to a register: PCLATH or BSR after MOVLW become known
  Clrf,         // clears a register: PCLATH or BSR become 0
  Clrw,         // clears W; gpasm and the chip maker's assembler write it as different words
  Bcf,          // clears a bit: of PCLATH, or STATUS's bank bits
  Bsf,          // sets a bit: of PCLATH, or STATUS's bank bits
  Movlb,        // sets the bank
  Movlp,        // sets PCLATH
  FirstOne,     // the mid-range 0001 word: an empty text the first time in a run (LookUpWord)
  TrisRewrite,  // the mid-range TRIS, rewritten as MOVWF TRISx between bank lines
};

// One row of a decoding chain: the word matches when (bits AND mask) = match.
struct Row {
  std::uint16_t mask;
  std::uint16_t match;
  std::string_view mnemonic;
  Form form;
  Op op = Op::Plain;
};

// What decoding a word of a row does besides naming it, worked out once per row from its form
// and operation: the run's tracking of labels, PCLATH and banks reads these flags, so that a word
// costs no comparison of rows (a program's words come in no order that would let such tests be
// predicted).
enum RowEffect : std::uint16_t {
  kNamesRegister = 1 << 0,  // Register, RegisterDest, RegisterBit: a register named in the current bank
  kLabelsTarget = 1 << 1,   // CALL, GOTO and BRA: a label at the target
  kBranches = 1 << 2,       // BRA: the target is relative to the word's address
  kForgetsPages = 1 << 3,   // GOTO, BRA, RETLW, RETURN, RETFIE, BRW, RESET: what PCLATH holds is forgotten
  kLoadsW = 1 << 4,         // MOVLW: its literal may go on to PCLATH or BSR
  kWritesBit = 1 << 5,      // BCF and BSF
  kSetsBit = 1 << 6,        // BSF
  kOwnStep = 1 << 7,        // FirstOne, TrisRewrite, Movlb, Movlp: a step of its own
  kRereadRow = 1 << 8,      // FirstOne, Bra: the lookup reads the word again with what the run has seen
  kWritesRegister = 1 << 9,  // CLRF, MOVWF: the register operand is written
  kWritesByDest = 1 << 10,   // the ",W"/",F" forms: the register operand is written when d is 1
};

// The `width` bits of `word` from bit `low` up: an instruction's field.
constexpr unsigned FieldOf(unsigned word, unsigned low, unsigned width) {
  return (word >> low) & ((1u << width) - 1);
}

// Where a register instruction keeps its operands: the file address in its low bits (7 on the
// 14-bit cores, 5 on the baseline core), and just above them either d, the destination (1: the
// register, ",F"; 0: W, ",W"), or the 3-bit number of the bit it tests or writes.
struct RegisterFields {
  unsigned fileBits;
  constexpr unsigned File(unsigned word) const { return FieldOf(word, 0, fileBits); }
  constexpr bool ToRegister(unsigned word) const { return FieldOf(word, fileBits, 1) != 0; }
  constexpr unsigned BitNumber(unsigned word) const { return FieldOf(word, fileBits, 3); }
};
inline constexpr RegisterFields kWideFields{7};      // the mid-range and enhanced cores
inline constexpr RegisterFields kBaselineFields{5};  // the baseline core

// Whether a word of a row with the RowEffect flags `effects` writes its register operand: CLRF and
// MOVWF always, BCF and BSF one bit of it, the ",F" forms when their d bit is 1.
constexpr bool WritesItsRegister(unsigned effects, unsigned word, RegisterFields fields) {
  return (effects & (kWritesRegister | kWritesBit)) || ((effects & kWritesByDest) && fields.ToRegister(word));
}

// The letter of the port at file address `file`: PORTA, PORTB and PORTC stand at 05H, 06H and 07H,
// where a TRIS instruction names their direction registers. Empty for any other address.
constexpr std::string_view PortLetter(unsigned file) {
  constexpr unsigned kPortA = 0x05;
  constexpr std::string_view kLetters = "ABC";
  return file >= kPortA && file - kPortA < kLetters.size() ? kLetters.substr(file - kPortA, 1) : std::string_view{};
}

// A decoding chain: its rows in the order they are tried, the first matching one deciding, and the
// first matching row of every 14-bit value worked out once, so a word costs one lookup.
class DecodingTable {
 public:
  DecodingTable(const Row* rows, std::uint8_t count);

  // The first row at or after `from` that takes `bits`; size() when none does.
  std::uint8_t MatchFrom(std::uint16_t bits, std::uint8_t from) const;
  std::uint8_t FirstRow(std::uint16_t bits) const { return first_[bits & 0x3FFF]; }
  const Row& row(std::uint8_t index) const { return rows_[index]; }
  // The RowEffect flags of a row; none for size(), which no row takes.
  unsigned effects(std::uint8_t index) const { return effects_[index]; }
  std::uint8_t size() const { return count_; }

  static constexpr std::size_t kMaxRows = 63;  // and one more entry of effects_, for size()

 private:
  const Row* rows_;
  std::uint8_t count_;
  std::array<std::uint16_t, kMaxRows + 1> effects_;
  std::array<std::uint8_t, 0x4000> first_;
};

namespace detail {
const DecodingTable& MakeMidRangeTable();
const DecodingTable& MakeEnhancedTable();
const DecodingTable& MakeBaselineTable(bool bankSelect);
}  // namespace detail

// The mid-range core: the decoding chain's tests 4 to 41 in the order they run; rows overlap and
// the order settles each overlap. Prefix n of the 14 bits is a mask of the top n bits. The table is
// made at its first use; the getters are inline, since the decoder asks for every word.
inline const DecodingTable& MidRangeTable() {
  static const DecodingTable& table = detail::MakeMidRangeTable();
  return table;
}

// The enhanced mid-range core's 49 instructions and OPTION and TRIS. Each word that the chip runs
// has one row; rows do not overlap, so their order is the instruction set reference's.
inline const DecodingTable& EnhancedTable() {
  static const DecodingTable& table = detail::MakeEnhancedTable();
  return table;
}

// The baseline core's 33 instructions, and with `bankSelect` after them MOVLB, RETURN and RETFIE
// of the parts with a bank select register; the rows they share have the same places in both
// tables. Each row takes exactly the words of its instruction, so a word above 0FFF, or a 12-bit
// word no instruction has, is undefined.
inline const DecodingTable& BaselineTable(bool bankSelect = true) {
  static const DecodingTable& with = detail::MakeBaselineTable(true);
  static const DecodingTable& without = detail::MakeBaselineTable(false);
  return bankSelect ? with : without;
}

// What the printer reads of a decoded word besides its row.
struct Operands {
  std::uint16_t bits = 0;
  std::string_view registerName;  // the name of a register operand
  std::uint16_t target = 0;       // the label target of a jump or a branch
};

// Appends the text of a row and its operands: the mnemonic, left-aligned in a 25-character field
// when an operand follows, then the operand.
void AppendRowText(std::string& out, const Row& row, const Operands& operands);

// True when both assemblers write the word back from the row's text: every bit of the word is
// either the row's own or part of the operand. Not so for ignored bits (3FFF as ADDLW, 0020 as
// NOP, 37xx as RETLW on the mid-range core), for CLRW (written 0103 by gpasm and 0100 by the chip
// maker's assembler), for the TRIS rewrite and the empty text of the first 0001 word (which the
// row's operation tells).
bool WritesBackExactly(const Row& row, std::uint16_t bits);

// `prefix`, the low `digits` hexadecimal digits of `value` in upper case, then `suffix`.
void AppendHex(std::string& out, std::string_view prefix, unsigned value, int digits, std::string_view suffix);

// The value of a 6-bit (ADDFSR, MOVIW k) or 9-bit (BRA) two's-complement field.
constexpr int SignedField(unsigned value, int width) {
  const int v = static_cast<int>(value & ((1u << width) - 1));
  return v >= (1 << (width - 1)) ? v - (1 << width) : v;
}

}  // namespace hitaki
