#include "decoder.h"

#include <array>
#include <cstdio>
#include <string_view>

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


constexpr const char* kOnOff[2] = {"OFF", "ON"};
constexpr const char* kTrisPort[8] = {"", "", "", "", "", "A", "B", "C"};

// Devices whose power-up timer bit is active high.
constexpr std::string_view kPwrteActiveHigh[] = {"PIC16C84", "PIC16C61", "PIC16C62", "PIC16C64",
                                                 "PIC16C65", "PIC16C71", "PIC16C73", "PIC16C74"};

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
static_assert(kChainRows < kUndefined);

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

}  // namespace

void CollectUserRegister(unsigned address, const std::string& name, const RunState& state,
                         RunLocals& locals) {
  if (locals.registerSeen[address]) return;
  locals.registerSeen[address] = true;
  // Names of 4 characters or more are the device's own, except the default names of banks 2 and
  // up (A10C), whose 4 characters give back their address.
  if (Utf8Length(name) >= 4 && (address < 0x100 || name != DefaultRegisterName(address))) return;
  if (ReadAsHex(Utf8Mid(name, 2)) == 0) return;
  if (name == "PCL") return;
  if (state.registers.IsDeviceRegister(name)) return;
  if (!locals.userRegisterNames.insert(name).second) return;
  locals.UserRegisterList.push_back(name);
}

std::string ComposeConfigLine(const RunOptions& options, RunState& state) {
  if (options.SelectedOscillator >= 0 && options.SelectedOscillator < 4) {
    state.OscillatorName = kOscillatorCaptions[options.SelectedOscillator];
  }
  return std::string("__CONFIG                  _CP_") + kOnOff[options.Check1 ? 1 : 0] +
         " & _WDT_" + kOnOff[options.Check3 ? 1 : 0] + " & _PWRTE_" +
         kOnOff[options.Check2 ? 1 : 0] + " & _" + state.OscillatorName + "_OSC";
}

std::string ComposeConfigLine(std::uint16_t bits, const std::string& deviceName) {
  // Outside the device list the bits mean other things (the PIC16F628A's bit 4 is not code
  // protection, for one), so the line holds the word itself, which any assembler takes back as is.
  if (!IsListedDevice(deviceName)) {
    char word[8];
    std::snprintf(word, sizeof word, "0%04XH", bits & 0x3FFFu);
    return std::string("__CONFIG                  ") + word;
  }
  const unsigned cp = 1 - ((bits >> 4) & 1);  // code protection is active low
  const unsigned wdt = (bits >> 2) & 1;
  unsigned pwrte = 1 - ((bits >> 3) & 1);
  for (const std::string_view device : kPwrteActiveHigh) {
    if (deviceName == device) pwrte = (bits >> 3) & 1;
  }
  return std::string("__CONFIG                  _CP_") + kOnOff[cp] + " & _WDT_" + kOnOff[wdt] +
         " & _PWRTE_" + kOnOff[pwrte] + " & _" + kOscillatorCaptions[bits & 3] + "_OSC";
}

DecodeResult DecodeWord(std::uint16_t address, std::uint16_t bits, RunState& state,
                        RunLocals& locals, const RunOptions& options, UserInterface& ui) {
  if (locals.core == Core::Enhanced) return DecodeEnhancedWord(address, bits, state, locals);
  DecodeResult result;
  const auto signedAddress = static_cast<std::int16_t>(address);

  // Tests 1 to 3 go by the address, ahead of every pattern.
  if (address >= 0xFF80 && address <= 0xFF87) {
    result.instruction.kind = kConfigComment;
    return result;
  }
  if ((bits & 0x3F00) == 0 && signedAddress > 0x1FFF && address != 0x2008) {
    result.instruction.kind = kDataWord;
    return result;
  }
  if (address == 0x2007) {
    const bool windowWins = ui.AskYesNo(kConfigQuestionTitle, kConfigQuestionText);
    result.configLine =
        windowWins ? ComposeConfigLine(options, state) : ComposeConfigLine(bits, state.DeviceName);
    locals.ConfigLineWritten = true;
    result.store = false;
    result.instruction.kind = kConfigWord;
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
    case Form::Jump:
      locals.LabelTargetList[bits & 0x7FF] = true;
      break;
    case Form::Tris:
      locals.TrisAddressList.push_back(address);
      ++state.MessageCount;
      break;
    default:
      break;
  }
  if (!IsRegisterForm(r.form)) return result;

  if (r.match == 0x1000) locals.LastBitOpWasBsf = false;  // BCF
  if (r.match == 0x1400) locals.LastBitOpWasBsf = true;   // BSF
  // A device whose registers reach banks 2 and 3 has RP1 (STATUS bit 6) beside RP0 (bit 5); any
  // other has one bank bit, which either of the two sets.
  const bool twoBankBits = state.registers.namesBanks2And3;
  const unsigned bank = static_cast<unsigned>(state.BankCounter) & (twoBankBits ? 3u : 1u);
  result.instruction.bank = static_cast<std::uint8_t>(bank);
  const unsigned registerAddress = bank * 128 + (bits & 0x7F);
  const std::string& name = state.registers.RegisterNameTable[registerAddress];
  CollectUserRegister(registerAddress, name, state, locals);
  // The bank switches only after the instruction itself has been named in the bank that held
  // before it.
  const unsigned v = (bits >> 7) & 7;
  if ((v == 5 || v == 6) && name == "STATUS") {
    const unsigned set = locals.LastBitOpWasBsf ? 1 : 0;
    if (!twoBankBits) {
      state.BankCounter = static_cast<int>(set);
    } else {
      const unsigned bit = v == 5 ? 1u : 2u;
      state.BankCounter = static_cast<int>(set ? (bank | bit) : (bank & ~bit));
    }
  }
  return result;
}

void AppendInstructionText(std::string& out, Instruction instruction, std::uint16_t bits,
                           const RegisterTables& registers) {
  if (instruction.enhanced) {
    AppendEnhancedText(out, instruction, bits, registers);
    return;
  }
  switch (instruction.kind) {
    case kUndefined:
      out += ";Undefined Instruction";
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
      AppendHex(out, "LBL0", bits & 0x7FF, 3, "");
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
      out += registers.RegisterNameTable[(instruction.bank & 3) * 128 + (bits & 0x7F)];
      if (r.form == Form::RegisterDest) out += (bits & 0x80) ? ",F" : ",W";
      if (r.form == Form::RegisterBit) {
        out += ',';
        out += static_cast<char>('0' + ((bits >> 7) & 7));
      }
      return;
  }
}

std::string InstructionText(Instruction instruction, std::uint16_t bits,
                            const RegisterTables& registers) {
  std::string out;
  AppendInstructionText(out, instruction, bits, registers);
  return out;
}

}  // namespace hitaki
