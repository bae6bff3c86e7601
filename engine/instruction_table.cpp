#include "instruction_table.h"

#include <algorithm>
#include <cstring>

#include "hex_text.h"
#include "tris_rewrite.h"

namespace hitaki {
namespace {

// The mid-range core, in the order the chain runs; the first matching row decides. A word that no
// row takes is undefined.
constexpr Row kMidRangeChain[] = {
    {0x3FFF, 0x0062, "OPTION", Form::Bare},          // 00 0000 0110 0010
    {0x3E00, 0x3E00, "ADDLW", Form::Literal},        // 11 111x kkkk kkkk
    {0x3F00, 0x3900, "ANDLW", Form::Literal},        // 11 1001 kkkk kkkk
    {0x3F00, 0x3800, "IORLW", Form::Literal},        // 11 1000 kkkk kkkk
    {0x3C00, 0x3000, "MOVLW", Form::Literal, Op::Movlw},        // 11 00xx kkkk kkkk
    {0x3C00, 0x3400, "RETLW", Form::Literal, Op::Return},       // 11 01xx kkkk kkkk
    {0x3E00, 0x3C00, "SUBLW", Form::Literal},        // 11 110x kkkk kkkk
    {0x3F00, 0x3A00, "XORLW", Form::Literal},        // 11 1010 kkkk kkkk
    {0x3FFF, 0x0001, "", Form::Bare, Op::FirstOne},           // 00 0000 0000 0001, once per run
    {0x3FFF, 0x0064, "CLRWDT", Form::Bare},          // 00 0000 0110 0100
    {0x3FFF, 0x0009, "RETFIE", Form::Bare, Op::Return},        // 00 0000 0000 1001
    {0x3FFF, 0x0008, "RETURN", Form::Bare, Op::Return},        // 00 0000 0000 1000
    {0x3FFF, 0x0063, "SLEEP", Form::Bare},           // 00 0000 0110 0011
    {0x3F80, 0x0100, "CLRW", Form::Bare, Op::Clrw},            // 00 0001 0xxx xxxx
    {0x3F80, 0x0180, "CLRF", Form::Register, Op::Clrf},        // 00 0001 1fff ffff
    {0x3F9F, 0x0000, "NOP", Form::Bare},             // 00 0000 0xx0 0000
    {0x3800, 0x2000, "CALL", Form::Label, Op::Call},           // 10 0kkk kkkk kkkk
    {0x3800, 0x2800, "GOTO", Form::Label, Op::Goto},           // 10 1kkk kkkk kkkk
    {0x3F00, 0x0700, "ADDWF", Form::RegisterDest},   // 00 0111 dfff ffff
    {0x3F00, 0x0500, "ANDWF", Form::RegisterDest},   // 00 0101 dfff ffff
    {0x3F00, 0x0900, "COMF", Form::RegisterDest},    // 00 1001 dfff ffff
    {0x3F00, 0x0300, "DECF", Form::RegisterDest},    // 00 0011 dfff ffff
    {0x3F00, 0x0B00, "DECFSZ", Form::RegisterDest},  // 00 1011 dfff ffff
    {0x3F00, 0x0A00, "INCF", Form::RegisterDest},    // 00 1010 dfff ffff
    {0x3F00, 0x0F00, "INCFSZ", Form::RegisterDest},  // 00 1111 dfff ffff
    {0x3F00, 0x0400, "IORWF", Form::RegisterDest},   // 00 0100 dfff ffff
    {0x3F00, 0x0800, "MOVF", Form::RegisterDest},    // 00 1000 dfff ffff
    {0x3F80, 0x0080, "MOVWF", Form::Register, Op::Movwf},       // 00 0000 1fff ffff
    {0x3F00, 0x0D00, "RLF", Form::RegisterDest},     // 00 1101 dfff ffff
    {0x3F00, 0x0C00, "RRF", Form::RegisterDest},     // 00 1100 dfff ffff
    {0x3F00, 0x0200, "SUBWF", Form::RegisterDest},   // 00 0010 dfff ffff
    {0x3F00, 0x0E00, "SWAPF", Form::RegisterDest},   // 00 1110 dfff ffff
    {0x3F00, 0x0600, "XORWF", Form::RegisterDest},   // 00 0110 dfff ffff
    {0x3C00, 0x1000, "BCF", Form::RegisterBit, Op::Bcf},       // 01 00bb bfff ffff
    {0x3C00, 0x1400, "BSF", Form::RegisterBit, Op::Bsf},       // 01 01bb bfff ffff
    {0x3C00, 0x1800, "BTFSC", Form::RegisterBit},    // 01 10bb bfff ffff
    {0x3C00, 0x1C00, "BTFSS", Form::RegisterBit},    // 01 11bb bfff ffff
    {0x3FE0, 0x0060, "MOVWF", Form::TrisPort, Op::TrisRewrite},  // 00 0000 011x xxxx
};

// The enhanced mid-range core, f a 7-bit file address, d the destination, b a bit, k a literal and
// n the FSR. Words that no row takes are undefined: 0002-0007, 000C-000F, 0040-0061, 0068-007F
// and 0104-017F.
constexpr Row kEnhancedChain[] = {
    // Byte-oriented file register operations.
    {0x3F00, 0x0700, "ADDWF", Form::RegisterDest},   // 00 0111 dfff ffff
    {0x3F00, 0x3D00, "ADDWFC", Form::RegisterDest},  // 11 1101 dfff ffff
    {0x3F00, 0x0500, "ANDWF", Form::RegisterDest},   // 00 0101 dfff ffff
    {0x3F00, 0x3700, "ASRF", Form::RegisterDest},    // 11 0111 dfff ffff
    {0x3F00, 0x3500, "LSLF", Form::RegisterDest},    // 11 0101 dfff ffff
    {0x3F00, 0x3600, "LSRF", Form::RegisterDest},    // 11 0110 dfff ffff
    {0x3F80, 0x0180, "CLRF", Form::Register, Op::Clrf},        // 00 0001 1fff ffff
    {0x3FFC, 0x0100, "CLRW", Form::Bare, Op::Clrw},            // 00 0001 0000 00xx
    {0x3F00, 0x0900, "COMF", Form::RegisterDest},    // 00 1001 dfff ffff
    {0x3F00, 0x0300, "DECF", Form::RegisterDest},    // 00 0011 dfff ffff
    {0x3F00, 0x0A00, "INCF", Form::RegisterDest},    // 00 1010 dfff ffff
    {0x3F00, 0x0400, "IORWF", Form::RegisterDest},   // 00 0100 dfff ffff
    {0x3F00, 0x0800, "MOVF", Form::RegisterDest},    // 00 1000 dfff ffff
    {0x3F80, 0x0080, "MOVWF", Form::Register, Op::Movwf},       // 00 0000 1fff ffff
    {0x3F00, 0x0D00, "RLF", Form::RegisterDest},     // 00 1101 dfff ffff
    {0x3F00, 0x0C00, "RRF", Form::RegisterDest},     // 00 1100 dfff ffff
    {0x3F00, 0x0200, "SUBWF", Form::RegisterDest},   // 00 0010 dfff ffff
    {0x3F00, 0x3B00, "SUBWFB", Form::RegisterDest},  // 11 1011 dfff ffff
    {0x3F00, 0x0E00, "SWAPF", Form::RegisterDest},   // 00 1110 dfff ffff
    {0x3F00, 0x0600, "XORWF", Form::RegisterDest},   // 00 0110 dfff ffff
    // Byte-oriented skip operations.
    {0x3F00, 0x0B00, "DECFSZ", Form::RegisterDest},  // 00 1011 dfff ffff
    {0x3F00, 0x0F00, "INCFSZ", Form::RegisterDest},  // 00 1111 dfff ffff
    // Bit-oriented file register operations and skips.
    {0x3C00, 0x1000, "BCF", Form::RegisterBit, Op::Bcf},       // 01 00bb bfff ffff
    {0x3C00, 0x1400, "BSF", Form::RegisterBit, Op::Bsf},       // 01 01bb bfff ffff
    {0x3C00, 0x1800, "BTFSC", Form::RegisterBit},    // 01 10bb bfff ffff
    {0x3C00, 0x1C00, "BTFSS", Form::RegisterBit},    // 01 11bb bfff ffff
    // Literal operations.
    {0x3F00, 0x3E00, "ADDLW", Form::Literal},        // 11 1110 kkkk kkkk
    {0x3F00, 0x3900, "ANDLW", Form::Literal},        // 11 1001 kkkk kkkk
    {0x3F00, 0x3800, "IORLW", Form::Literal},        // 11 1000 kkkk kkkk
    {0x3FE0, 0x0020, "MOVLB", Form::Literal5, Op::Movlb},       // 00 0000 001k kkkk
    {0x3F80, 0x3180, "MOVLP", Form::Literal7, Op::Movlp},       // 11 0001 1kkk kkkk
    {0x3F00, 0x3000, "MOVLW", Form::Literal, Op::Movlw},        // 11 0000 kkkk kkkk
    {0x3F00, 0x3C00, "SUBLW", Form::Literal},        // 11 1100 kkkk kkkk
    {0x3F00, 0x3A00, "XORLW", Form::Literal},        // 11 1010 kkkk kkkk
    // Control operations.
    {0x3E00, 0x3200, "BRA", Form::Label, Op::Bra},            // 11 001k kkkk kkkk
    {0x3FFF, 0x000B, "BRW", Form::Bare, Op::Return},             // 00 0000 0000 1011
    {0x3800, 0x2000, "CALL", Form::Label, Op::Call},           // 10 0kkk kkkk kkkk
    {0x3FFF, 0x000A, "CALLW", Form::Bare},           // 00 0000 0000 1010
    {0x3800, 0x2800, "GOTO", Form::Label, Op::Goto},           // 10 1kkk kkkk kkkk
    {0x3FFF, 0x0009, "RETFIE", Form::Bare, Op::Return},        // 00 0000 0000 1001
    {0x3F00, 0x3400, "RETLW", Form::Literal, Op::Return},       // 11 0100 kkkk kkkk
    {0x3FFF, 0x0008, "RETURN", Form::Bare, Op::Return},          // 00 0000 0000 1000
    // Inherent operations.
    {0x3FFF, 0x0064, "CLRWDT", Form::Bare},          // 00 0000 0110 0100
    {0x3FFF, 0x0000, "NOP", Form::Bare},             // 00 0000 0000 0000
    {0x3FFF, 0x0062, "OPTION", Form::Bare},          // 00 0000 0110 0010
    {0x3FFF, 0x0001, "RESET", Form::Bare, Op::Return},           // 00 0000 0000 0001
    {0x3FFF, 0x0063, "SLEEP", Form::Bare},           // 00 0000 0110 0011
    {0x3FFF, 0x0065, "TRIS", Form::Literal5},        // 00 0000 0110 0101
    {0x3FFE, 0x0066, "TRIS", Form::Literal5},        // 00 0000 0110 011f
    // Compiler-optimised operations.
    {0x3F80, 0x3100, "ADDFSR", Form::FsrOffset},     // 11 0001 0nkk kkkk
    {0x3FF8, 0x0010, "MOVIW", Form::IndexedMode},    // 00 0000 0001 0nmm
    {0x3F80, 0x3F00, "MOVIW", Form::IndexedOffset},  // 11 1111 0nkk kkkk
    {0x3FF8, 0x0018, "MOVWI", Form::IndexedMode},    // 00 0000 0001 1nmm
    {0x3F80, 0x3F80, "MOVWI", Form::IndexedOffset},  // 11 1111 1nkk kkkk
};

// The baseline (12-bit) core, f a 5-bit file address, d the destination, b a bit and k a literal;
// the masks cover bits 13 and 12, so no row takes a word above 0FFF. Each row takes exactly the
// words of its instruction (CLRW is 040 alone, which both assemblers write). TRIS takes the port
// addresses 5 to 7 only (gpasm writes TRIS 0 to 4 over NOP, OPTION, SLEEP and CLRWDT). The last
// three rows are the instructions of the parts with a bank select register; the table of the other
// parts leaves them out.
constexpr Row kBaselineChain[] = {
    // Byte-oriented file register operations.
    {0x3FC0, 0x01C0, "ADDWF", Form::FileRegisterDest},              // 0001 11df ffff
    {0x3FC0, 0x0140, "ANDWF", Form::FileRegisterDest},              // 0001 01df ffff
    {0x3FE0, 0x0060, "CLRF", Form::FileRegister, Op::Clrf},         // 0000 011f ffff
    {0x3FFF, 0x0040, "CLRW", Form::Bare},                           // 0000 0100 0000
    {0x3FC0, 0x0240, "COMF", Form::FileRegisterDest},               // 0010 01df ffff
    {0x3FC0, 0x00C0, "DECF", Form::FileRegisterDest},               // 0000 11df ffff
    {0x3FC0, 0x02C0, "DECFSZ", Form::FileRegisterDest},             // 0010 11df ffff
    {0x3FC0, 0x0280, "INCF", Form::FileRegisterDest},               // 0010 10df ffff
    {0x3FC0, 0x03C0, "INCFSZ", Form::FileRegisterDest},             // 0011 11df ffff
    {0x3FC0, 0x0100, "IORWF", Form::FileRegisterDest},              // 0001 00df ffff
    {0x3FC0, 0x0200, "MOVF", Form::FileRegisterDest},               // 0010 00df ffff
    {0x3FE0, 0x0020, "MOVWF", Form::FileRegister, Op::Movwf},       // 0000 001f ffff
    {0x3FFF, 0x0000, "NOP", Form::Bare},                            // 0000 0000 0000
    {0x3FC0, 0x0340, "RLF", Form::FileRegisterDest},                // 0011 01df ffff
    {0x3FC0, 0x0300, "RRF", Form::FileRegisterDest},                // 0011 00df ffff
    {0x3FC0, 0x0080, "SUBWF", Form::FileRegisterDest},              // 0000 10df ffff
    {0x3FC0, 0x0380, "SWAPF", Form::FileRegisterDest},              // 0011 10df ffff
    {0x3FC0, 0x0180, "XORWF", Form::FileRegisterDest},              // 0001 10df ffff
    // Bit-oriented file register operations.
    {0x3F00, 0x0400, "BCF", Form::FileRegisterBit, Op::Bcf},        // 0100 bbbf ffff
    {0x3F00, 0x0500, "BSF", Form::FileRegisterBit, Op::Bsf},        // 0101 bbbf ffff
    {0x3F00, 0x0600, "BTFSC", Form::FileRegisterBit},               // 0110 bbbf ffff
    {0x3F00, 0x0700, "BTFSS", Form::FileRegisterBit},               // 0111 bbbf ffff
    // Literal and control operations.
    {0x3F00, 0x0E00, "ANDLW", Form::Literal},                       // 1110 kkkk kkkk
    {0x3F00, 0x0900, "CALL", Form::Label, Op::Call},                // 1001 kkkk kkkk
    {0x3FFF, 0x0004, "CLRWDT", Form::Bare},                         // 0000 0000 0100
    {0x3E00, 0x0A00, "GOTO", Form::Label, Op::Goto},                // 101k kkkk kkkk
    {0x3F00, 0x0D00, "IORLW", Form::Literal},                       // 1101 kkkk kkkk
    {0x3F00, 0x0C00, "MOVLW", Form::Literal, Op::Movlw},            // 1100 kkkk kkkk
    {0x3FFF, 0x0002, "OPTION", Form::Bare},                         // 0000 0000 0010
    {0x3F00, 0x0800, "RETLW", Form::Literal, Op::Return},           // 1000 kkkk kkkk
    {0x3FFF, 0x0003, "SLEEP", Form::Bare},                          // 0000 0000 0011
    {0x3FFF, 0x0005, "TRIS", Form::TrisRegister},                   // 0000 0000 0101
    {0x3FFE, 0x0006, "TRIS", Form::TrisRegister},                   // 0000 0000 011f
    {0x3F00, 0x0F00, "XORLW", Form::Literal},                       // 1111 kkkk kkkk
    // The parts with a bank select register (PIC12F529T39A/T48A, PIC16F527, PIC16F570).
    {0x3FF8, 0x0010, "MOVLB", Form::Literal3, Op::Movlb},           // 0000 0001 0kkk
    {0x3FFF, 0x001E, "RETURN", Form::Bare, Op::Return},             // 0000 0001 1110
    {0x3FFF, 0x001F, "RETFIE", Form::Bare, Op::Return},             // 0000 0001 1111
};
constexpr std::uint8_t kBaselineRows = sizeof kBaselineChain / sizeof kBaselineChain[0];
constexpr std::uint8_t kBaselineBsrRows = 3;  // the last rows, of the parts with a bank select register
static_assert(kBaselineChain[kBaselineRows - kBaselineBsrRows].op == Op::Movlb);

static_assert(sizeof kMidRangeChain / sizeof kMidRangeChain[0] <= DecodingTable::kMaxRows);
static_assert(sizeof kEnhancedChain / sizeof kEnhancedChain[0] <= DecodingTable::kMaxRows);

// The RowEffect flags of a row: the register its form names and whether it writes it, and what
// its operation does.
std::uint16_t EffectsOf(const Row& r) {
  unsigned e = 0;
  switch (r.form) {
    case Form::Register:
    case Form::FileRegister:
      e |= kNamesRegister | kWritesRegister;
      break;
    case Form::RegisterDest:
    case Form::FileRegisterDest:
      e |= kNamesRegister | kWritesByDest;
      break;
    case Form::RegisterBit:
    case Form::FileRegisterBit:
    case Form::TrisRegister:  // the baseline TRIS names its port (in bank 0), with an EQU line where needed
      e |= kNamesRegister;
      break;
    default:
      break;
  }
  switch (r.op) {
    case Op::Call:
      e |= kLabelsTarget;
      break;
    case Op::Goto:
      e |= kLabelsTarget | kForgetsPages;
      break;
    case Op::Bra:
      e |= kLabelsTarget | kBranches | kForgetsPages | kRereadRow;
      break;
    case Op::Return:
      e |= kForgetsPages;
      break;
    case Op::Movlw:
      e |= kLoadsW;
      break;
    case Op::Bcf:
      e |= kWritesBit;
      break;
    case Op::Bsf:
      e |= kWritesBit | kSetsBit;
      break;
    case Op::FirstOne:
      e |= kOwnStep | kRereadRow;
      break;
    case Op::TrisRewrite:
    case Op::Movlb:
    case Op::Movlp:
      e |= kOwnStep;
      break;
    case Op::Plain:
    case Op::Movwf:
    case Op::Clrf:
    case Op::Clrw:
      break;
  }
  return static_cast<std::uint16_t>(e);
}

// An instruction text made piece by piece in a buffer of its own and appended to a std::string at
// once: its pieces are short and many, and each append to a std::string costs a call and a test of
// its room. What does not fit (a register name of the register file can be of any length) goes to
// the string as it comes, after what the buffer holds.
class TextPieces {
 public:
  explicit TextPieces(std::string& out) : out_(out) {}
  TextPieces(const TextPieces&) = delete;
  TextPieces& operator=(const TextPieces&) = delete;

  // Appends what the buffer holds to the string: call once the text is complete.
  void Finish() {
    out_.append(buffer_, size_);
    size_ = 0;
  }

  void Put(char c) {
    if (size_ == kRoom) Finish();
    buffer_[size_++] = c;
  }
  // Inline, so that a piece of known length is copied without tests of its length.
  [[gnu::always_inline]] void Put(std::string_view s) {
    if (s.size() > kRoom - size_) {
      Finish();
      out_ += s;
      return;
    }
    CopyPiece(buffer_ + size_, s.data(), s.size());
    size_ += s.size();
  }
  // The mnemonic left-aligned in its 25-character field.
  void Field(std::string_view mnemonic) {
    constexpr std::size_t kWidth = 25;
    if (kWidth > kRoom - size_) Finish();
    std::memset(buffer_ + size_, ' ', kWidth);
    const std::size_t n = std::min(mnemonic.size(), kWidth);
    CopyPiece(buffer_ + size_, mnemonic.data(), n);
    size_ += kWidth;
  }
  // A literal: "0", the two hex digits of `value` and "H".
  void Literal(unsigned value) {
    if (4 > kRoom - size_) Finish();
    buffer_[size_] = '0';
    std::memcpy(buffer_ + size_ + 1, kHexPairs[value & 0xFF].data(), 2);
    buffer_[size_ + 3] = 'H';
    size_ += 4;
  }
  // A signed literal: "-" before a negative one, then the magnitude's literal.
  void SignedLiteral(int value) {
    if (value < 0) Put('-');
    Literal(static_cast<unsigned>(value < 0 ? -value : value));
  }
  // The low `digits` hexadecimal digits of `value` (with `digits` 0 all of them), as
  // AppendHexDigits writes them.
  void Hex(unsigned value, int digits) {
    if (digits == 0) {
      digits = 1;
      while (digits < 8 && (value >> (digits * 4)) != 0) ++digits;
    }
    digits = std::min(digits, 8);
    if (8 > kRoom - size_) Finish();
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) buffer_[size_++] = kDigits[(value >> shift) & 0xF];
  }
  // A label: "LBL" and the 4 hex digits of its address.
  void Label(std::uint16_t address) {
    if (7 > kRoom - size_) Finish();
    std::memcpy(buffer_ + size_, "LBL", 3);
    PutHex4(buffer_ + size_ + 3, address);
    size_ += 7;
  }

 private:
  // Copies a short piece with a few overlapping moves, never past either end, in place of a call
  // into the library's copy, which costs more than the copy itself.
  [[gnu::always_inline]] static void CopyPiece(char* to, const char* from, std::size_t n) {
    if (n >= 8) {
      if (n > 16) {
        std::memcpy(to, from, n);
        return;
      }
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
      std::memcpy(to, from, 2);
      std::memcpy(to + n - 2, from + n - 2, 2);
    } else if (n == 1) {
      *to = *from;
    }
  }

  static constexpr std::size_t kRoom = 128;
  std::string& out_;
  char buffer_[kRoom];
  std::size_t size_ = 0;
};

}  // namespace

DecodingTable::DecodingTable(const Row* rows, std::uint8_t count)
    : rows_(rows), count_(count), effects_{}, first_{} {
  for (std::uint8_t r = 0; r < count; ++r) effects_[r] = EffectsOf(rows[r]);
  // Every row writes its index over the words it takes, the last row first, so each word keeps
  // the first row that takes it: a few thousand writes for each row in place of trying the chain
  // on all 16,384 words, which every run would pay for at its start.
  first_.fill(count);
  for (std::uint8_t r = count; r-- > 0;) {
    const unsigned free = ~rows[r].mask & 0x3FFFu;
    if ((rows[r].match & free) != 0) continue;  // a row that takes no word
    for (unsigned operand = free;; operand = (operand - 1) & free) {
      first_[rows[r].match | operand] = r;
      if (operand == 0) break;
    }
  }
}

std::uint8_t DecodingTable::MatchFrom(std::uint16_t bits, std::uint8_t from) const {
  for (std::uint8_t r = from; r < count_; ++r) {
    if ((bits & rows_[r].mask) == rows_[r].match) return r;
  }
  return count_;
}

namespace detail {

const DecodingTable& MakeMidRangeTable() {
  static const DecodingTable table(kMidRangeChain, sizeof kMidRangeChain / sizeof kMidRangeChain[0]);
  return table;
}

const DecodingTable& MakeEnhancedTable() {
  static const DecodingTable table(kEnhancedChain, sizeof kEnhancedChain / sizeof kEnhancedChain[0]);
  return table;
}

const DecodingTable& MakeBaselineTable(bool bankSelect) {
  static const DecodingTable withBsr(kBaselineChain, kBaselineRows);
  static const DecodingTable withoutBsr(kBaselineChain, kBaselineRows - kBaselineBsrRows);
  return bankSelect ? withBsr : withoutBsr;
}

}  // namespace detail

void AppendHex(std::string& out, std::string_view prefix, unsigned value, int digits, std::string_view suffix) {
  TextPieces text(out);
  text.Put(prefix);
  text.Hex(value, digits);
  text.Put(suffix);
  text.Finish();
}

void AppendRowText(std::string& out, const Row& row, const Operands& operands) {
  const unsigned bits = operands.bits;
  TextPieces text(out);
  switch (row.form) {
    case Form::Bare:
      text.Put(row.mnemonic);
      break;
    case Form::Literal:
      text.Field(row.mnemonic);
      text.Literal(bits);
      break;
    case Form::Literal7:
      text.Field(row.mnemonic);
      text.Literal(FieldOf(bits, 0, 7));
      break;
    case Form::Literal5:
      text.Field(row.mnemonic);
      text.Literal(FieldOf(bits, 0, 5));
      break;
    case Form::Literal3:
      text.Field(row.mnemonic);
      text.Literal(FieldOf(bits, 0, 3));
      break;
    case Form::Label:
      text.Field(row.mnemonic);
      text.Label(operands.target);
      break;
    case Form::TrisPort:
      text.Finish();
      AppendTrisRewrite(out, operands.registerName);
      break;
    case Form::FsrOffset:
      text.Field(row.mnemonic);
      text.Put((bits & 0x40) ? "FSR1," : "FSR0,");
      text.SignedLiteral(SignedField(bits, 6));
      break;
    case Form::IndexedOffset:
      text.Field(row.mnemonic);
      text.SignedLiteral(SignedField(bits, 6));
      text.Put((bits & 0x40) ? "[FSR1]" : "[FSR0]");
      break;
    case Form::IndexedMode: {
      text.Field(row.mnemonic);
      const std::string_view fsr = (bits & 4) ? "FSR1" : "FSR0";
      switch (bits & 3) {
        case 0: text.Put("++"); text.Put(fsr); break;
        case 1: text.Put("--"); text.Put(fsr); break;
        case 2: text.Put(fsr); text.Put("++"); break;
        default: text.Put(fsr); text.Put("--"); break;
      }
      break;
    }
    case Form::Register:
    case Form::RegisterDest:
    case Form::RegisterBit:
      text.Field(row.mnemonic);
      text.Put(operands.registerName);
      if (row.form == Form::RegisterDest) text.Put(kWideFields.ToRegister(bits) ? ",F" : ",W");
      if (row.form == Form::RegisterBit) {
        text.Put(',');
        text.Put(static_cast<char>('0' + kWideFields.BitNumber(bits)));
      }
      break;
    case Form::FileRegister:
    case Form::FileRegisterDest:
    case Form::FileRegisterBit:
    case Form::TrisRegister:
      text.Field(row.mnemonic);
      text.Put(operands.registerName);
      if (row.form == Form::FileRegisterDest) text.Put(kBaselineFields.ToRegister(bits) ? ",F" : ",W");
      if (row.form == Form::FileRegisterBit) {
        text.Put(',');
        text.Put(static_cast<char>('0' + kBaselineFields.BitNumber(bits)));
      }
      break;
  }
  text.Finish();
}

bool WritesBackExactly(const Row& row, std::uint16_t bits) {
  const unsigned word = bits & 0x3FFFu;
  switch (row.form) {
    case Form::Bare:
      return row.op != Op::Clrw && row.op != Op::FirstOne && word == row.match;
    case Form::Literal:
      return word == (row.match | (word & 0xFF));
    case Form::TrisPort:
      return false;
    default:
      return true;  // the mask of every other row covers all bits outside its operand
  }
}

}  // namespace hitaki
