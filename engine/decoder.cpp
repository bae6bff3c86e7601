#include "decoder.h"

#include <string_view>

#include "config_symbols.h"
#include "device_list.h"
#include "hex_text.h"
#include "instruction_table.h"

namespace hitaki {
namespace {

constexpr const char* kOnOff[2] = {"OFF", "ON"};
constexpr unsigned kPclath = 0x0A;
constexpr unsigned kBsr = 0x08;

constexpr const char* kConfigComment_ =
    ";MPASMにはない拡張命令です．多分ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの設定です．";

const DecodingTable& TableOf(Instruction instruction) {
  if (instruction.baseline) return BaselineTable();
  return instruction.enhanced ? EnhancedTable() : MidRangeTable();
}

int Utf8Length(std::string_view s) {
  int n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Collects a default-named register for the EQU section; called once per address.
void CollectUserRegister(unsigned address, const std::string& name, const RunState& state,
                         RunLocals& locals) {
  // Names of 4 characters or more are the device's own, except the default names from bank 2 on
  // (A10C), whose 4 characters give back their address.
  if (Utf8Length(name) >= 4 && (address < 0x100 || name != DefaultRegisterName(address))) return;
  if (ReadAsHex(Utf8Mid(name, 2)) == 0) return;
  if (name == "PCL") return;
  if (state.registers.IsDeviceRegister(name)) return;
  if (!locals.userRegisterNames.insert(name).second) return;
  locals.UserRegisterList.push_back(name);
}

// The configuration word at 2007 of the mid-range core, and outside the device list the second
// one at 2008: its __CONFIG line, from the word's bits or from the window's options. The word at
// 2007 is always the configuration word, also when its bits 13 to 8 are 0 (full code protection on
// a PIC16F84). False for 2008 of a device of the list, which goes on as any other word.
[[gnu::noinline]] bool MidRangeConfigWord(std::uint16_t address, std::uint16_t bits, RunState& state,
                                          RunLocals& locals, const RunOptions& options, UserInterface& ui,
                                          DecodeResult& result) {
  const bool secondConfig = address == 0x2008;
  if (secondConfig && IsListedDevice(locals.DeviceName)) return false;
  // The question is about the one word the window's options describe.
  const bool windowWins = !secondConfig && ui.AskYesNo(kConfigQuestionTitle, kConfigQuestionText);
  if (windowWins) {
    // The window's oscillator option outlives the run, as the line built from it does.
    state.OscillatorName = OscillatorNameFrom(options, state.OscillatorName);
    locals.configLine = ComposeConfigLine(options, locals.DeviceName, state.OscillatorName);
  } else {
    locals.configLine = ComposeConfigLine(address, bits, locals.DeviceName);
  }
  locals.ConfigLineWritten = true;
  result.store = false;
  result.instruction.kind = kConfigWord;
  return true;
}

// The words of the mid-range core that the address decides (tests 1 to 3 of the chain, and the
// words beyond its 16-bit byte addresses): the comment of FF80-FF87, the configuration words, the
// data words from 2000 up. False when the word goes on to the table.
bool MidRangeAddressKind(std::uint16_t address, std::uint16_t bits, RunState& state, RunLocals& locals,
                         const RunOptions& options, UserInterface& ui, DecodeResult& result) {
  // Beyond the 16-bit byte addresses (an enhanced image's ID and configuration words read under a
  // mid-range name) the word is no instruction of this core: it keeps its address and its bits.
  if (locals.beyond16Bits) {
    result.instruction.kind = kDataWordDw;
    return true;
  }
  if (address >= 0xFF80 && address <= 0xFF87) {
    result.instruction.kind = kConfigComment;
    return true;
  }
  if ((address == 0x2007 || address == 0x2008) &&
      MidRangeConfigWord(address, bits, state, locals, options, ui, result)) {
    return true;
  }
  // One test of the three, not a chain of branches: the word's bits come in no predictable order.
  if ((static_cast<std::int16_t>(address) > 0x1FFF) & ((bits & 0x3F00) == 0) & (address != 0x2008)) {
    result.instruction.kind = kDataWord;
    return true;
  }
  return false;
}

// A configuration word of the enhanced core (8007-800B): the two-operand __CONFIG line at once and
// without a question, since the window's options name mid-range bits.
[[gnu::noinline]] void EnhancedConfigWord(std::uint16_t address, std::uint16_t bits, RunLocals& locals,
                                          DecodeResult& result) {
  locals.configLine = ComposeConfigLine(address, bits, locals.DeviceName);
  locals.ConfigLineWritten = true;
  result.store = false;
  result.instruction.kind = kConfigWord;
}

// The words of the enhanced core above its program memory (0000-7FFF): ID words at 8000-8003,
// configuration words at 8007-800B, data EEPROM at F000-F0FF. EEPROM bytes are "DE" lines; every
// other word keeps its 14 bits as a "DW" line.
bool EnhancedAddressKind(std::uint16_t address, std::uint16_t bits, RunLocals& locals, DecodeResult& result) {
  if (address < 0x8000) return false;
  if (address >= 0x8007 && address <= 0x800B) {
    EnhancedConfigWord(address, bits, locals, result);
    return true;
  }
  const bool eepromByte = address >= 0xF000 && address <= 0xF0FF && bits <= 0xFF;
  result.instruction.kind = eepromByte ? kDataWord : kDataWordDw;
  return true;
}

// PCLATH written by a register instruction: one bit by BCF and BSF, all by CLRF and by MOVWF right
// after MOVLW; any other write leaves it unknown. PCLATH is register 0AH in every bank of both
// cores.
[[gnu::noinline]] void TrackPclathWrite(const Row& r, std::uint16_t bits, bool afterMovlw, PageTracking& pages) {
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

// The first word that names a register address judges it, once: whether it needs an EQU line, and
// whether it is STATUS, whose bits 5 and 6 switch the bank.
[[gnu::noinline]] void JudgeRegister(unsigned address, const std::string& name, const RunState& state,
                                     RunLocals& locals) {
  const unsigned status = name == "STATUS" ? RunLocals::kIsStatus : 0;
  locals.registerFacts[address] = static_cast<std::uint8_t>(RunLocals::kJudged | status);
  CollectUserRegister(address, name, state, locals);
}

// The mid-range core's register operand: named in the bank that STATUS selects, which the
// instruction itself may then change. RP0 (bit 5) selects bank 1; a device whose registers reach
// banks 2 and 3 also has RP1 (bit 6), any other has one bank bit that either of the two sets. Run
// for every word: a word whose row names no register changes nothing, and the steps are
// selections rather than branches, since register and other words come in no predictable order.
void MidRangeRegister(unsigned effects, std::uint16_t bits, RunState& state, RunLocals& locals,
                      Instruction& instruction) {
  const bool names = effects & kNamesRegister;
  // BCF clears the flag and BSF sets it; every other word leaves it.
  const bool writesBit = effects & kWritesBit;
  const bool setsBit = effects & kSetsBit;
  locals.LastBitOpWasBsf = (locals.LastBitOpWasBsf & !writesBit) | setsBit;
  const bool twoBankBits = state.registers.namesBanks2And3;
  const unsigned bank = static_cast<unsigned>(state.BankCounter) & (twoBankBits ? 3u : 1u);
  instruction.bank = static_cast<std::uint8_t>(bank & (names ? 3u : 0u));
  const unsigned registerAddress = bank * 128 + (bits & 0x7F);
  if (names & !(locals.registerFacts[registerAddress] & RunLocals::kJudged)) {
    JudgeRegister(registerAddress, state.registers.RegisterNameTable[registerAddress], state, locals);
  }
  // Bits 5 and 6 of STATUS switch the bank, only after the instruction itself has been named in
  // the bank that held before it.
  const unsigned v = (bits >> 7) & 7;
  const bool bankBit = (0x60u >> v) & 1;  // v is 5 or 6
  const bool status = locals.registerFacts[registerAddress] & RunLocals::kIsStatus;
  if (!(names & bankBit & status)) return;
  const unsigned set = locals.LastBitOpWasBsf ? 1 : 0;
  if (!twoBankBits) {
    state.BankCounter = static_cast<int>(set);
  } else {
    const unsigned bit = v == 5 ? 1u : 2u;
    state.BankCounter = static_cast<int>(set ? (bank | bit) : (bank & ~bit));
  }
}

// The enhanced core's register operand: named in the bank of the last MOVLB, or of CLRF BSR, or
// of MOVLW k followed by MOVWF BSR. Run for every word, as MidRangeRegister.
void EnhancedRegister(const Row& r, unsigned effects, std::uint16_t bits, bool afterMovlw, RunState& state,
                      RunLocals& locals, Instruction& instruction) {
  const bool names = effects & kNamesRegister;
  const unsigned bank = static_cast<unsigned>(state.BankCounter) & 31;
  instruction.bank = static_cast<std::uint8_t>(names ? bank : 0);
  const unsigned registerAddress = EnhancedRegisterAddress(bank, bits);
  if (names & !(locals.registerFacts[registerAddress] & RunLocals::kJudged)) {
    JudgeRegister(registerAddress, state.registers.RegisterNameTable[registerAddress], state, locals);
  }
  if (!(names & ((bits & 0x7F) == kBsr))) return;
  if (r.match == 0x0180) state.BankCounter = 0;                                      // CLRF BSR
  if (r.match == 0x0080 && afterMovlw) state.BankCounter = locals.pages.literal & 31;  // MOVWF BSR
}

// The rows with a step of their own (kOwnStep), all rare in a program.
[[gnu::noinline]] void OwnStep(const Row& r, std::uint16_t address, std::uint16_t bits, RunState& state,
                               RunLocals& locals) {
  switch (r.form) {
    case Form::BlankOnce:
      locals.BlankWordSeen = true;
      break;
    case Form::PclathLiteral:  // MOVLP k sets PCLATH exactly
      locals.pages.known = 0xFF;
      locals.pages.value = static_cast<std::uint8_t>(bits & 0x7F);
      break;
    case Form::BankLiteral:  // MOVLB k sets the bank exactly
      state.BankCounter = bits & 0x1F;
      break;
    case Form::Tris:
      locals.TrisAddressList.push_back(address);
      ++state.MessageCount;
      break;
    default:
      break;
  }
}

// "DW", its field, the 14 bits as "0" and 4 digits and "H", then "  ;" and the comment if any.
void AppendDw(std::string& out, std::uint16_t bits, std::string_view comment) {
  AppendHex(out, "DW                       0", bits & 0x3FFFu, 4, "H");
  if (comment.empty()) return;
  out += "  ;";
  out += comment;
}

// The row of a decoded word, or nullptr for the kinds beyond the rows.
const Row* RowOf(Instruction instruction) {
  const DecodingTable& table = TableOf(instruction);
  return instruction.kind < table.size() ? &table.row(instruction.kind) : nullptr;
}

// The text of a kind beyond the rows.
[[gnu::noinline]] void AppendKindText(std::string& out, Instruction instruction, std::uint16_t bits) {
  switch (instruction.kind) {
    case kUndefined:
      AppendDw(out, bits, "Undefined Instruction");
      return;
    case kConfigComment:
      out += kConfigComment_;
      return;
    case kDataWord:
      AppendHex(out, "DE                       0", bits, 2, "H");
      return;
    case kDataWordDw:
      AppendDw(out, bits, {});
      return;
    default:  // kConfigWord: no text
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
  const unsigned registerAddress = instruction.baseline   ? BaselineRegisterAddress(instruction.bank, bits, registers)
                                   : instruction.enhanced ? EnhancedRegisterAddress(instruction.bank, bits)
                                                          : (instruction.bank & 3u) * 128 + (bits & 0x7F);
  operands.registerName = registers.RegisterNameTable[registerAddress];
  AppendRowText(out, *row, operands);
}

// With exact words, a word that the assemblers would not both write back from its text: the word
// itself, and its text as a comment: its first line (a TRIS rewrite's note about the rewrite no
// longer applies).
[[gnu::noinline]] void AppendExactWord(std::string& out, Instruction instruction, const Row* row, std::uint16_t bits,
                                       const RegisterTables& registers) {
  std::string text;
  AppendOwnText(text, instruction, row, bits, registers);
  AppendDw(out, bits, std::string_view(text).substr(0, text.find('\r')));
}

// --- The baseline core. ---

constexpr unsigned kBaselineStatus = 0x03;  // PA0-PA2 in bits 5 to 7 choose the page
constexpr unsigned kBaselineFsr = 0x04;     // bits 5 to 7 choose the bank on parts without MOVLB

// The words of the baseline core beyond its program memory that the address decides: the
// configuration word at 0FFF (its __CONFIG line at once, without a question: the window's options
// name mid-range bits), the 4 ID words and the data flash ("DE" for a byte). False when the word
// goes on to the table, as any word does that lies elsewhere (the image is read as it stands).
bool BaselineAddressKind(std::uint16_t address, std::uint16_t bits, RunLocals& locals, DecodeResult& result) {
  const BaselineDevice& device = *locals.baseline;
  if (locals.beyond16Bits) {
    result.instruction.kind = kDataWordDw;
    return true;
  }
  if (address == kBaselineConfigAddress) {
    locals.configLine = ComposeBaselineConfigLine(device, bits);
    locals.ConfigLineWritten = true;
    result.store = false;
    result.instruction.kind = kConfigWord;
    return true;
  }
  if (address >= device.idFirst && address < device.idFirst + 4) {
    result.instruction.kind = kDataWordDw;
    return true;
  }
  if (device.dataFlashLast != 0 && address >= device.dataFlashFirst && address <= device.dataFlashLast) {
    result.instruction.kind = bits <= 0xFF ? kDataWord : kDataWordDw;
    return true;
  }
  return false;
}

// The target of a baseline CALL (8 bits: the first half of a page) or GOTO (9 bits) at `address`:
// its field in the page of 512 words that the known page bits choose, on top of the instruction's
// own page. Page bits beyond the device's program counter do not count.
std::uint16_t BaselineTarget(const BaselineDevice& device, const PageTracking& pages, const Row& r,
                             std::uint16_t address, std::uint16_t bits) {
  const unsigned own = (address >> 9) & 7;
  const unsigned page = (own & ~pages.known) | (pages.value & pages.known);
  const unsigned reach = std::bit_ceil(unsigned{device.programWords}) - 1;
  return static_cast<std::uint16_t>((((page & 7) << 9) & reach) | (bits & ~r.mask & 0x1FF));
}

// What a baseline instruction that names STATUS or FSR writes there, from bit 5 up: a bit set or
// cleared, all bits cleared, the literal of the MOVLW just before, or a value not followed.
void BaselineSpecialWrite(const Row& r, unsigned effects, std::uint16_t bits, bool afterMovlw, RunState& state,
                          RunLocals& locals) {
  const BaselineDevice& device = *locals.baseline;
  const unsigned f = bits & 0x1F;
  const bool status = f == kBaselineStatus;
  // FSR chooses the bank only on parts of more than one bank without a bank select register.
  if (!status && (f != kBaselineFsr || device.movlb || device.banks == 1)) return;
  PageTracking& pages = locals.pages;
  const unsigned bankMask = device.banks - 1u;
  const auto bank = static_cast<unsigned>(state.BankCounter);
  if (effects & kWritesBit) {
    const unsigned b = (bits >> 5) & 7;
    if (b < 5) return;
    const unsigned bit = 1u << (b - 5);
    const bool set = effects & kSetsBit;
    if (status) {
      pages.known = static_cast<std::uint8_t>(pages.known | bit);
      pages.value = static_cast<std::uint8_t>(set ? pages.value | bit : pages.value & ~bit);
    } else {
      state.BankCounter = static_cast<int>((set ? bank | bit : bank & ~bit) & bankMask);
    }
    return;
  }
  unsigned value = 0;
  if (r.form == Form::FileRegister && r.match == 0x0060) {  // CLRF
    value = 0;
  } else if (r.form == Form::FileRegister && afterMovlw) {  // MOVLW k, MOVWF
    value = pages.literal >> 5;
  } else if (r.form == Form::FileRegister || (r.form == Form::FileRegisterDest && (bits & 0x20))) {
    // Any other write: the page is no longer known, and the bank is taken as bank 0.
    if (status) pages.Forget();
    if (!status) state.BankCounter = 0;
    return;
  } else {
    return;  // a read
  }
  if (status) {
    pages.known = 7;
    pages.value = static_cast<std::uint8_t>(value & 7);
  } else {
    state.BankCounter = static_cast<int>(value & bankMask);
  }
}

// One word of the baseline core: the address kinds beyond program memory, then the table, with the
// labels of CALL and GOTO in the page that STATUS chooses, the register operand named in the bank
// that FSR (or MOVLB) chooses, and what the word writes into STATUS or FSR.
DecodeResult DecodeBaselineWord(std::uint16_t address, std::uint16_t bits, RunState& state, RunLocals& locals) {
  DecodeResult result;
  result.instruction.baseline = true;
  const BaselineDevice& device = *locals.baseline;
  PageTracking& pages = locals.pages;
  const bool afterMovlw = pages.afterMovlw;
  pages.afterMovlw = false;
  if ((address >= device.programWords || locals.beyond16Bits) && BaselineAddressKind(address, bits, locals, result)) {
    return result;
  }
  const DecodingTable& table = BaselineTable();
  std::uint8_t index = table.FirstRow(bits);
  if (index >= kBaselineMovlbRows && !device.movlb) index = table.size();  // MOVLB, RETURN, RETFIE
  if (index == table.size()) {
    result.instruction.kind = kUndefined;
    ++state.ErrorCount;
    return result;
  }
  result.instruction.kind = index;
  const Row& r = table.row(index);
  const unsigned effects = table.effects(index);
  if (effects & kOwnStep) state.BankCounter = static_cast<int>(bits & 7 & (device.banks - 1u));  // MOVLB k
  // The reset vector, the last program word, runs with the page bits cleared.
  if (address == device.programWords - 1u) {
    pages.known = 7;
    pages.value = 0;
  }
  if (effects & kLabelsTarget) {
    result.instruction.target = BaselineTarget(device, pages, r, address, bits);
    locals.LabelTargetList.Insert(result.instruction.target);
  }
  if (effects & kForgetsPages) pages.Forget();
  if (effects & kNamesRegister) {
    // TRIS names its port in bank 0 whatever the bank.
    const unsigned bank = r.form == Form::TrisRegister ? 0 : static_cast<unsigned>(state.BankCounter) & (device.banks - 1u);
    result.instruction.bank = static_cast<std::uint8_t>(bank);
    const unsigned registerAddress = BaselineRegisterAddress(bank, bits, state.registers);
    if (!(locals.registerFacts[registerAddress] & RunLocals::kJudged)) {
      JudgeRegister(registerAddress, state.registers.RegisterNameTable[registerAddress], state, locals);
    }
    if (r.form != Form::TrisRegister) BaselineSpecialWrite(r, effects, bits, afterMovlw, state, locals);
  }
  pages.afterMovlw = effects & kLoadsW;
  pages.literal = static_cast<std::uint8_t>(bits & 0xFF);
  return result;
}

}  // namespace

unsigned BaselineRegisterAddress(unsigned bank, std::uint16_t bits, const RegisterTables& registers) {
  const unsigned f = bits & 0x1F;
  const unsigned own = (bank & 7) * 0x20 + f;
  if (f >= 0x10 || bank == 0) return own;
  return registers.IsDeviceRegister(registers.RegisterNameTable[own]) ? own : f;
}

std::string ComposeBaselineConfigLine(const BaselineDevice& device, std::uint16_t bits) {
  const unsigned word = bits & 0x0FFFu;
  std::string line = "__CONFIG                  ";
  if (!device.config.empty()) {
    // One symbol of each setting: the first whose bits of the setting are the word's.
    unsigned named = 0x0FFF;
    std::string symbols;
    bool allFound = true;
    for (unsigned group = 0; allFound; ++group) {
      unsigned mask = 0;
      bool any = false;
      for (const BaselineConfigSymbol& s : device.config) {
        if (s.group != group) continue;
        any = true;
        mask |= ~s.value & 0x0FFFu;
      }
      if (!any) break;
      const BaselineConfigSymbol* chosen = nullptr;
      for (const BaselineConfigSymbol& s : device.config) {
        if (s.group == group && (s.value & mask) == (word & mask)) {
          chosen = &s;
          break;
        }
      }
      if (!chosen) {
        allFound = false;
        break;
      }
      named &= chosen->value;
      if (!symbols.empty()) symbols += " & ";
      symbols += chosen->name;
    }
    if (allFound && named == word) return line + symbols;
  }
  AppendHex(line, "0", kBaselineConfigAddress, 4, "H, ");
  AppendHex(line, "0", word, 4, "H");
  return line;
}

std::string ComposeConfigLine(const RunOptions& options, std::string_view deviceName, std::string_view oscillatorName) {
  // Full protection has the name the device's header gives it: _CP_ON exists on few of them.
  std::string_view cp = "_CP_OFF";
  if (options.Check1) {
    const ConfigSymbols* symbols = ConfigSymbolsOf(deviceName);
    cp = symbols ? symbols->cpOnName : "_CP_ON";
  }
  return std::string("__CONFIG                  ") + std::string(cp) + " & _WDT_" + kOnOff[options.Check3 ? 1 : 0] +
         " & _PWRTE_" + kOnOff[options.Check2 ? 1 : 0] + " & _" + std::string(oscillatorName) + "_OSC";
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
  if (locals.core == Core::Baseline) return DecodeBaselineWord(address, bits, state, locals);
  DecodeResult result;
  const bool enhanced = locals.core == Core::Enhanced;
  result.instruction.enhanced = enhanced;
  PageTracking& pages = locals.pages;
  // MOVLW and MOVWF PCLATH (or BSR) count as a pair only when nothing stands between them.
  const bool afterMovlw = pages.afterMovlw;
  pages.afterMovlw = false;

  // Below 2000 (8000 on the enhanced core) the address decides nothing: one test sends nearly
  // every word of a program straight to the table.
  const bool addressMayDecide = address >= (enhanced ? 0x8000 : 0x2000) || locals.beyond16Bits;
  if (addressMayDecide && (enhanced ? EnhancedAddressKind(address, bits, locals, result)
                                    : MidRangeAddressKind(address, bits, state, locals, options, ui, result))) {
    return result;
  }

  const DecodingTable& table = enhanced ? EnhancedTable() : MidRangeTable();
  std::uint8_t index = table.FirstRow(bits);
  unsigned effects = table.effects(index);  // none for size(), the undefined word
  // Only the first 0001 word of a mid-range run is blank; a later one goes on down the chain.
  if ((effects & kOwnStep) && table.row(index).form == Form::BlankOnce && locals.BlankWordSeen) {
    index = table.MatchFrom(bits, static_cast<std::uint8_t>(index + 1));
    effects = table.effects(index);
  }
  if (index == table.size()) {
    result.instruction.kind = kUndefined;
    ++state.ErrorCount;
    return result;
  }
  result.instruction.kind = index;
  const Row& r = table.row(index);
  if (effects & kOwnStep) OwnStep(r, address, bits, state, locals);

  // The steps below run for every word and select by the row's effects: a word that the flags do
  // not name leaves everything as it was.
  // A label at the target of CALL and GOTO (the known PCLATH bits and the word's own page) or of
  // BRA (relative); other words keep the target 0.
  const std::uint16_t target =
      (effects & kBranches) ? static_cast<std::uint16_t>((address + 1 + SignedField(bits, 9)) & 0x7FFF)
                            : pages.Target(address, bits, enhanced ? PageTracking::kEnhancedPages
                                                                   : PageTracking::kMidRangePages);
  const bool labels = effects & kLabelsTarget;
  result.instruction.target = labels ? target : 0;
  locals.LabelTargetList.InsertIf(target, labels);
  const std::uint8_t kept = (effects & kForgetsPages) ? 0 : 0xFF;
  pages.known &= kept;
  pages.value &= kept;

  const bool names = effects & kNamesRegister;
  if (names & ((bits & 0x7F) == kPclath)) TrackPclathWrite(r, bits, afterMovlw, pages);
  if (enhanced) {
    EnhancedRegister(r, effects, bits, afterMovlw, state, locals, result.instruction);
  } else {
    MidRangeRegister(effects, bits, state, locals, result.instruction);
  }
  // The next word may pair with a MOVLW: every word leaves its low byte, which counts only after
  // MOVLW.
  pages.afterMovlw = effects & kLoadsW;
  pages.literal = static_cast<std::uint8_t>(bits & 0xFF);
  return result;
}

void AppendInstructionText(std::string& out, Instruction instruction, std::uint16_t bits,
                           const RegisterTables& registers, bool exactWords) {
  const Row* row = RowOf(instruction);
  if (!exactWords || !row || WritesBackExactly(*row, bits)) {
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
