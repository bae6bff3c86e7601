#include "decoder.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "config_symbols.h"
#include "device_list.h"
#include "hex_text.h"

namespace hitaki {
namespace {

enum class Form : std::uint8_t {
  Bare,          // the mnemonic alone
  Literal,       // 8-bit literal: "0", two hex digits, "H"
  Jump,          // "LBL0" and the 11-bit target
  Register,      // a register operand (CLRF, MOVWF)
  RegisterDest,  // a register operand and ",W" or ",F"
  RegisterBit,   // a register operand, "," and the bit number
  BlankOnce,     // the first 0x0001 of a run: an empty text
  Tris,          // the TRIS rewrite
};

struct Row {
  std::uint16_t mask;
  std::uint16_t match;
  const char* mnemonic;
  Form form;
};

// Tests 4 to 41 in the order they run; the first matching row decides. A word that no row takes is
// undefined. Prefix n of the 14 bits is a mask of the top n bits.
constexpr Row kChain[] = {
    {0x3FFF, 0x0062, "OPTION", Form::Bare},          // 00 0000 0110 0010
    {0x3E00, 0x3E00, "ADDLW", Form::Literal},        // 11 111x kkkk kkkk
    {0x3F00, 0x3900, "ANDLW", Form::Literal},        // 11 1001 kkkk kkkk
    {0x3F00, 0x3800, "IORLW", Form::Literal},        // 11 1000 kkkk kkkk
    {0x3C00, 0x3000, "MOVLW", Form::Literal},        // 11 00xx kkkk kkkk
    {0x3C00, 0x3400, "RETLW", Form::Literal},        // 11 01xx kkkk kkkk
    {0x3E00, 0x3C00, "SUBLW", Form::Literal},        // 11 110x kkkk kkkk
    {0x3F00, 0x3A00, "XORLW", Form::Literal},        // 11 1010 kkkk kkkk
    {0x3FFF, 0x0001, "", Form::BlankOnce},           // 00 0000 0000 0001, once per run
    {0x3FFF, 0x0064, "CLRWDT", Form::Bare},          // 00 0000 0110 0100
    {0x3FFF, 0x0009, "RETFIE", Form::Bare},          // 00 0000 0000 1001
    {0x3FFF, 0x0008, "RETURN", Form::Bare},          // 00 0000 0000 1000
    {0x3FFF, 0x0063, "SLEEP", Form::Bare},           // 00 0000 0110 0011
    {0x3F80, 0x0100, "CLRW", Form::Bare},            // 00 0001 0xxx xxxx
    {0x3F80, 0x0180, "CLRF", Form::Register},        // 00 0001 1fff ffff
    {0x3F9F, 0x0000, "NOP", Form::Bare},             // 00 0000 0xx0 0000
    {0x3800, 0x2000, "CALL", Form::Jump},            // 10 0kkk kkkk kkkk
    {0x3800, 0x2800, "GOTO", Form::Jump},            // 10 1kkk kkkk kkkk
    {0x3F00, 0x0700, "ADDWF", Form::RegisterDest},   // 00 0111 dfff ffff
    {0x3F00, 0x0500, "ANDWF", Form::RegisterDest},   // 00 0101 dfff ffff
    {0x3F00, 0x0900, "COMF", Form::RegisterDest},    // 00 1001 dfff ffff
    {0x3F00, 0x0300, "DECF", Form::RegisterDest},    // 00 0011 dfff ffff
    {0x3F00, 0x0B00, "DECFSZ", Form::RegisterDest},  // 00 1011 dfff ffff
    {0x3F00, 0x0A00, "INCF", Form::RegisterDest},    // 00 1010 dfff ffff
    {0x3F00, 0x0F00, "INCFSZ", Form::RegisterDest},  // 00 1111 dfff ffff
    {0x3F00, 0x0400, "IORWF", Form::RegisterDest},   // 00 0100 dfff ffff
    {0x3F00, 0x0800, "MOVF", Form::RegisterDest},    // 00 1000 dfff ffff
    {0x3F80, 0x0080, "MOVWF", Form::Register},       // 00 0000 1fff ffff
    {0x3F00, 0x0D00, "RLF", Form::RegisterDest},     // 00 1101 dfff ffff
    {0x3F00, 0x0C00, "RRF", Form::RegisterDest},     // 00 1100 dfff ffff
    {0x3F00, 0x0200, "SUBWF", Form::RegisterDest},   // 00 0010 dfff ffff
    {0x3F00, 0x0E00, "SWAPF", Form::RegisterDest},   // 00 1110 dfff ffff
    {0x3F00, 0x0600, "XORWF", Form::RegisterDest},   // 00 0110 dfff ffff
    {0x3C00, 0x1000, "BCF", Form::RegisterBit},      // 01 00bb bfff ffff
    {0x3C00, 0x1400, "BSF", Form::RegisterBit},      // 01 01bb bfff ffff
    {0x3C00, 0x1800, "BTFSC", Form::RegisterBit},    // 01 10bb bfff ffff
    {0x3C00, 0x1C00, "BTFSS", Form::RegisterBit},    // 01 11bb bfff ffff
    {0x3FE0, 0x0060, "MOVWF", Form::Tris},           // 00 0000 011x xxxx
};
constexpr std::uint8_t kChainRows = sizeof kChain / sizeof kChain[0];

// Kinds beyond the chain's rows.
constexpr std::uint8_t kUndefined = kChainRows;
constexpr std::uint8_t kConfigComment = kChainRows + 1;  // a word at FF80-FF87
constexpr std::uint8_t kDataWord = kChainRows + 2;       // a data word from 2000 up
constexpr std::uint8_t kConfigWord = kChainRows + 3;     // the configuration word at 2007

constexpr const char* kOnOff[2] = {"OFF", "ON"};
constexpr unsigned kPclath = 0x0A;
constexpr const char* kTrisPort[8] = {"", "", "", "", "", "A", "B", "C"};

constexpr const char* kConfigComment_ =
    ";MPASMにはない拡張命令です．多分ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの設定です．";
constexpr const char* kTrisComment = "  ;tris命令の使用を避けるために変更しました．";

// The first row at or after `from` that takes `bits`; kUndefined when none does.
constexpr std::uint8_t MatchFrom(std::uint16_t bits, std::uint8_t from) {
  for (std::uint8_t row = from; row < kChainRows; ++row) {
    if ((bits & kChain[row].mask) == kChain[row].match) return row;
  }
  return kUndefined;
}

// The chain run once for every 14-bit value, so a word costs one lookup.
const std::array<std::uint8_t, 0x4000>& FirstRows() {
  static const std::array<std::uint8_t, 0x4000> rows = [] {
    std::array<std::uint8_t, 0x4000> r{};
    for (unsigned w = 0; w < 0x4000; ++w) r[w] = MatchFrom(static_cast<std::uint16_t>(w), 0);
    return r;
  }();
  return rows;
}

std::uint8_t FirstRow(std::uint16_t bits) { return FirstRows()[bits & 0x3FFF]; }

bool IsRegisterForm(Form f) {
  return f == Form::Register || f == Form::RegisterDest || f == Form::RegisterBit;
}

// The mnemonic left-aligned in its 25-character field.
void AppendField(std::string& out, const char* mnemonic) {
  const std::size_t start = out.size();
  out += mnemonic;
  out.append(25 - (out.size() - start), ' ');
}

// `prefix`, the low `digits` hexadecimal digits of `value` in upper case, then `suffix`.
void AppendHex(std::string& out, const char* prefix, unsigned value, int digits, const char* suffix) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
  out += suffix;
}

int Utf8Length(std::string_view s) {
  int n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Collects a default-named register for the EQU section, once per address.
void CollectUserRegister(unsigned address, const std::string& name, const RunState& state,
                         RunLocals& locals) {
  if (locals.registerSeen[address]) return;
  locals.registerSeen[address] = true;
  if (Utf8Length(name) >= 4) return;
  if (ReadAsHex(Utf8Mid(name, 2)) == 0) return;
  if (name == "PCL") return;
  if (state.registers.IsDeviceRegister(name)) return;
  for (const std::string& listed : locals.UserRegisterList) {
    if (listed == name) return;
  }
  locals.UserRegisterList.push_back(name);
}

}  // namespace

std::string ComposeConfigLine(const RunOptions& options, RunState& state) {
  if (options.SelectedOscillator >= 0 && options.SelectedOscillator < 4) {
    state.OscillatorName = kOscillatorCaptions[options.SelectedOscillator];
  }
  // Full protection has the name the device's header gives it: _CP_ON exists on few of them.
  std::string_view cp = "_CP_OFF";
  if (options.Check1) {
    const ConfigSymbols* symbols = ConfigSymbolsOf(state.DeviceName);
    cp = symbols ? symbols->cpOnName : "_CP_ON";
  }
  return std::string("__CONFIG                  ") + std::string(cp) + " & _WDT_" + kOnOff[options.Check3 ? 1 : 0] +
         " & _PWRTE_" + kOnOff[options.Check2 ? 1 : 0] + " & _" + state.OscillatorName + "_OSC";
}

std::string ComposeConfigLine(std::uint16_t address, std::uint16_t bits, const std::string& deviceName) {
  const unsigned word = bits & 0x3FFFu;
  const std::string directive = "__CONFIG                  ";
  if (IsListedDevice(deviceName)) {
    const ConfigSymbols* s = ConfigSymbolsOf(deviceName);
    if (!s) {
      // No header to check the symbols against: the bits read one by one.
      const unsigned cp = 1 - ((word >> 4) & 1);  // code protection is active low
      const unsigned wdt = (word >> 2) & 1;
      const unsigned pwrte = 1 - ((word >> 3) & 1);
      return directive + "_CP_" + kOnOff[cp] + " & _WDT_" + kOnOff[wdt] + " & _PWRTE_" + kOnOff[pwrte] +
             " & _" + kOscillatorCaptions[word & 3] + "_OSC";
    }
    if (s->hasPwrte) {
      // Each symbol chosen by the bit that tells its two values apart; the line stands only when
      // the assembler's AND of the four gives the word back (not so for partial protection, a
      // cleared brown-out bit or any other bit the line does not name).
      const bool cp = ((word ^ s->cpOn) & 0x10) == 0;
      const bool wdt = ((word ^ s->wdtOn) & 0x04) == 0;
      const bool pwrte = ((word ^ s->pwrteOn) & 0x08) == 0;
      const unsigned named = (cp ? s->cpOn : s->cpOff) & (wdt ? s->wdtOn : s->wdtOff) &
                             (pwrte ? s->pwrteOn : s->pwrteOff) & s->osc[word & 3];
      if (named == word) {
        return directive + std::string(cp ? s->cpOnName : "_CP_OFF") + " & _WDT_" + kOnOff[wdt] +
               " & _PWRTE_" + kOnOff[pwrte] + " & _" + kOscillatorCaptions[word & 3] + "_OSC";
      }
    }
  }
  // The word as it stands at its address, which any assembler takes back as is. Outside the
  // device list the bits mean other things (the PIC16F628A's bit 4 is not code protection).
  std::string line = directive;
  AppendHex(line, "0", address, 4, "H, ");
  AppendHex(line, "0", word, 4, "H");
  return line;
}

DecodeResult DecodeWord(std::uint16_t address, std::uint16_t bits, RunState& state,
                        RunLocals& locals, const RunOptions& options, UserInterface& ui) {
  DecodeResult result;
  const auto signedAddress = static_cast<std::int16_t>(address);
  PageTracking& pages = locals.pages;
  // MOVLW and MOVWF PCLATH count as a pair only when nothing stands between them.
  const bool afterMovlw = pages.afterMovlw;
  pages.afterMovlw = false;

  // Tests 1 to 3 go by the address, ahead of every pattern. The word at 2007 is always the
  // configuration word, also when its bits 13 to 8 are 0 (full code protection on a PIC16F84);
  // outside the device list the word at 2008 is the second configuration word.
  if (address >= 0xFF80 && address <= 0xFF87) {
    result.instruction.kind = kConfigComment;
    return result;
  }
  const bool secondConfig = address == 0x2008 && !IsListedDevice(state.DeviceName);
  if (address == 0x2007 || secondConfig) {
    // The question is about the one word the window's options describe.
    const bool windowWins = !secondConfig && ui.AskYesNo(kConfigQuestionTitle, kConfigQuestionText);
    result.configLine = windowWins ? ComposeConfigLine(options, state)
                                   : ComposeConfigLine(address, bits, state.DeviceName);
    locals.ConfigLineWritten = true;
    result.store = false;
    result.instruction.kind = kConfigWord;
    return result;
  }
  if ((bits & 0x3F00) == 0 && signedAddress > 0x1FFF && address != 0x2008) {
    result.instruction.kind = kDataWord;
    return result;
  }

  std::uint8_t row = FirstRow(bits);
  // Only the first 0001 word of a run is blank; a later one goes on down the chain.
  if (row < kChainRows && kChain[row].form == Form::BlankOnce && locals.BlankWordSeen) {
    row = MatchFrom(bits, static_cast<std::uint8_t>(row + 1));
  }
  result.instruction.kind = row;
  if (row == kUndefined) {
    ++state.ErrorCount;
    return result;
  }

  const Row& r = kChain[row];
  switch (r.form) {
    case Form::BlankOnce:
      locals.BlankWordSeen = true;
      break;
    case Form::Jump: {
      const std::uint16_t target = pages.Target(address, bits);
      result.instruction.page = static_cast<std::uint8_t>(target >> 11);
      locals.LabelTargetList.Insert(target);
      // PCLATH survives a CALL; after a GOTO the words that follow are reached from elsewhere.
      if (r.match == 0x2800) pages.Forget();
      break;
    }
    case Form::Literal:
      if (r.match == 0x3000) {  // MOVLW
        pages.afterMovlw = true;
        pages.literal = static_cast<std::uint8_t>(bits & 0xFF);
      }
      if (r.match == 0x3400) pages.Forget();  // RETLW
      break;
    case Form::Bare:
      if (r.match == 0x0008 || r.match == 0x0009) pages.Forget();  // RETURN, RETFIE
      break;
    case Form::Tris:
      locals.TrisAddressList.push_back(address);
      ++state.MessageCount;
      break;
    default:
      break;
  }
  if (!IsRegisterForm(r.form)) return result;

  // PCLATH is register 0AH in every bank.
  if ((bits & 0x7F) == kPclath) {
    const unsigned bit = (bits >> 7) & 7;
    if (r.match == 0x1000 || r.match == 0x1400) {  // BCF, BSF: one bit
      pages.known = static_cast<std::uint8_t>(pages.known | (1u << bit));
      pages.value = static_cast<std::uint8_t>(r.match == 0x1400 ? pages.value | (1u << bit)
                                                                : pages.value & ~(1u << bit));
    } else if (r.match == 0x0180) {  // CLRF
      pages.known = 0xFF;
      pages.value = 0;
    } else if (r.match == 0x0080 && afterMovlw) {  // MOVLW k, MOVWF PCLATH
      pages.known = 0xFF;
      pages.value = pages.literal;
    } else if (r.form == Form::Register || (r.form == Form::RegisterDest && (bits & 0x80))) {
      pages.Forget();  // any other write of PCLATH
    }
  }

  if (r.match == 0x1000) locals.LastBitOpWasBsf = false;  // BCF
  if (r.match == 0x1400) locals.LastBitOpWasBsf = true;   // BSF
  const unsigned bank = state.BankCounter ? 1 : 0;
  result.instruction.bank = static_cast<std::uint8_t>(bank);
  const unsigned registerAddress = bank * 128 + (bits & 0x7F);
  const std::string& name = state.registers.RegisterNameTable[registerAddress];
  CollectUserRegister(registerAddress, name, state, locals);
  // Bits 5 and 6 of STATUS select the bank; the bank switches only after the instruction itself
  // has been named in the bank that held before it.
  const unsigned v = (bits >> 7) & 7;
  if ((v == 5 || v == 6) && name == "STATUS") state.BankCounter = locals.LastBitOpWasBsf ? 1 : 0;
  return result;
}

namespace {

// "DW", its field, the 14 bits as "0" and 4 digits and "H", then "  ;" and the comment if any.
void AppendDw(std::string& out, std::uint16_t bits, std::string_view comment) {
  out += "DW                       ";
  AppendHex(out, "0", bits & 0x3FFFu, 4, "H");
  if (comment.empty()) return;
  out += "  ;";
  out += comment;
}

// True when both assemblers write the word back from its text: every bit of the word is either
// the row's own or part of the operand. Not so for ignored bits (3FFF as ADDLW, 0020 as NOP, 37xx
// as RETLW), for CLRW (written 0103 by gpasm and 0100 by the chip maker's assembler), for the TRIS
// rewrite and the empty text of the first 0001 word.
bool WritesBackExactly(std::uint8_t kind, std::uint16_t bits) {
  if (kind >= kChainRows) return true;  // DW, DE and the FF80-FF87 comment stand as they are
  const Row& r = kChain[kind];
  const unsigned word = bits & 0x3FFFu;
  switch (r.form) {
    case Form::Bare:
      return r.match != 0x0100 && word == r.match;
    case Form::Literal:
      return word == (r.match | (word & 0xFF));
    case Form::BlankOnce:
    case Form::Tris:
      return false;
    default:
      return true;  // the mask of every other row covers all bits outside its operand
  }
}

void AppendOwnText(std::string& out, Instruction instruction, std::uint16_t bits,
                   const RegisterTables& registers) {
  switch (instruction.kind) {
    case kUndefined:
      AppendDw(out, bits, "Undefined Instruction");
      return;
    case kConfigComment:
      out += kConfigComment_;
      return;
    case kDataWord:
      out += "DE                       ";
      AppendHex(out, "0", bits, 2, "H");
      return;
    case kConfigWord:
      return;
    default:
      break;
  }
  const Row& r = kChain[instruction.kind];
  switch (r.form) {
    case Form::Bare:
      out += r.mnemonic;
      return;
    case Form::BlankOnce:
      return;
    case Form::Literal:
      AppendField(out, r.mnemonic);
      AppendHex(out, "0", bits, 2, "H");
      return;
    case Form::Jump:
      AppendField(out, r.mnemonic);
      AppendHex(out, "LBL", (unsigned{instruction.page} << 11) | (bits & 0x7FFu), 4, "");
      return;
    case Form::Tris:
      AppendField(out, r.mnemonic);
      out += "TRIS";
      out += kTrisPort[bits & 7];
      out += "\r\n";
      out += kTrisComment;
      return;
    case Form::Register:
    case Form::RegisterDest:
    case Form::RegisterBit:
      AppendField(out, r.mnemonic);
      out += registers.RegisterNameTable[instruction.bank * 128 + (bits & 0x7F)];
      if (r.form == Form::RegisterDest) out += (bits & 0x80) ? ",F" : ",W";
      if (r.form == Form::RegisterBit) {
        out += ',';
        out += static_cast<char>('0' + ((bits >> 7) & 7));
      }
      return;
  }
}

}  // namespace

void AppendInstructionText(std::string& out, Instruction instruction, std::uint16_t bits,
                           const RegisterTables& registers, bool exactWords) {
  if (!exactWords || WritesBackExactly(instruction.kind, bits)) {
    AppendOwnText(out, instruction, bits, registers);
    return;
  }
  // The word itself, and its text as a comment: its first line (a TRIS rewrite's note about the
  // rewrite no longer applies).
  std::string text;
  AppendOwnText(text, instruction, bits, registers);
  AppendDw(out, bits, std::string_view(text).substr(0, text.find('\r')));
}

std::string InstructionText(Instruction instruction, std::uint16_t bits,
                            const RegisterTables& registers, bool exactWords) {
  std::string out;
  AppendInstructionText(out, instruction, bits, registers, exactWords);
  return out;
}

bool WritesAWord(Instruction instruction, bool exactWords) {
  if (instruction.kind == kConfigComment || instruction.kind == kConfigWord) return false;
  if (instruction.kind < kChainRows && kChain[instruction.kind].form == Form::BlankOnce) return exactWords;
  return true;
}

bool IsTrisRewrite(Instruction instruction, bool exactWords) {
  return !exactWords && instruction.kind < kChainRows && kChain[instruction.kind].form == Form::Tris;
}

}  // namespace hitaki
