// The enhanced mid-range core: the words of program memory through its own table, and the words
// above it (ID, configuration, data EEPROM) by their address.
#include "decoder.h"
#include "instruction_table.h"

namespace hitaki {
namespace {

constexpr unsigned kPclath = 0x0A;
constexpr unsigned kBsr = 0x08;

// The __CONFIG line of a configuration word at `address`, in the two-operand form; the word is
// taken as its low 14 bits, since assemblers write the unused high bits as ones.
std::string TwoOperandConfigLine(std::uint16_t address, std::uint16_t bits) {
  std::string line = "__CONFIG                  ";
  AppendHex(line, "0", address, 4, "H, ");
  AppendHex(line, "0", bits & 0x3FFFu, 4, "H");
  return line;
}

bool Is(const Row& row, const char* mnemonic) { return std::string_view(row.mnemonic) == mnemonic; }

// Keeps PCLATH bits 6 to 3 (the page of CALL and GOTO) as the words before it set them.
void TrackPclath(const Row& row, std::uint16_t address, std::uint16_t bits, RunLocals& locals) {
  const int movlw = locals.movlwBefore;
  locals.movlwBefore = Is(row, "MOVLW") ? (bits & 0xFF) : -1;
  if (row.form == Form::PclathLiteral) {
    locals.pclathPage = (bits >> 3) & 0xF;
    return;
  }
  const bool isRegister =
      row.form == Form::Register || row.form == Form::RegisterDest || row.form == Form::RegisterBit;
  if (isRegister && (bits & 0x7F) == kPclath) {
    const unsigned b = (bits >> 7) & 7;
    if ((Is(row, "BSF") || Is(row, "BCF")) && b >= 3 && b <= 6) {
      // One bit set or cleared, on top of the instruction's own page while nothing was known.
      int page = locals.pclathPage >= 0 ? locals.pclathPage : (address >> 11) & 0xF;
      const int bit = 1 << (b - 3);
      locals.pclathPage = Is(row, "BSF") ? (page | bit) : (page & ~bit);
    } else if (Is(row, "CLRF")) {
      locals.pclathPage = 0;
    } else if (Is(row, "MOVWF") && movlw >= 0) {
      locals.pclathPage = (movlw >> 3) & 0xF;
    } else if (row.form == Form::Register || (row.form == Form::RegisterDest && (bits & 0x80))) {
      locals.pclathPage = -1;  // written with a value the listing cannot follow
    }
    return;
  }
  // Where the flow does not go on to the next word, what was set is forgotten.
  if (Is(row, "GOTO") || Is(row, "BRA") || Is(row, "BRW") || Is(row, "RETURN") || Is(row, "RETLW") ||
      Is(row, "RETFIE") || Is(row, "RESET")) {
    locals.pclathPage = -1;
  }
}

// MOVLB sets the bank exactly, and so do CLRF BSR and MOVLW k followed by MOVWF BSR.
void TrackBank(const Row& row, std::uint16_t bits, int movlwBefore, RunState& state) {
  if (row.form == Form::BankLiteral) {
    state.BankCounter = bits & 0x1F;
  } else if ((bits & 0x7F) == kBsr && Is(row, "CLRF")) {
    state.BankCounter = 0;
  } else if ((bits & 0x7F) == kBsr && Is(row, "MOVWF") && movlwBefore >= 0) {
    state.BankCounter = movlwBefore & 0x1F;
  }
}

}  // namespace

DecodeResult DecodeEnhancedWord(std::uint16_t address, std::uint16_t bits, RunState& state, RunLocals& locals) {
  DecodeResult result;
  result.instruction.enhanced = true;
  // A word that does not follow the one before starts a block of its own, behind an ORG line.
  if (address != locals.nextAddress) {
    locals.pclathPage = -1;
    locals.movlwBefore = -1;
  }
  locals.nextAddress = address + 1u;

  // Above program memory: ID words 8000-8003, configuration words 8007-800B, data EEPROM
  // F000-F0FF. EEPROM bytes are "DE" lines; every other word keeps its 14 bits as a "DW" line.
  if (address >= 0x8000) {
    if (address >= 0x8007 && address <= 0x800B) {
      result.configLine = TwoOperandConfigLine(address, bits);
      locals.ConfigLineWritten = true;
      result.store = false;
      result.instruction.kind = kConfigWord;
      return result;
    }
    const bool eepromByte = address >= 0xF000 && address <= 0xF0FF && bits <= 0xFF;
    result.instruction.kind = eepromByte ? kDataWord : kDataWordDw;
    return result;
  }

  const DecodingTable& table = EnhancedTable();
  const std::uint8_t index = table.FirstRow(bits);
  if (index == table.size()) {
    result.instruction.kind = kUndefined;
    locals.movlwBefore = -1;
    ++state.ErrorCount;
    return result;
  }
  result.instruction.kind = index;
  const Row& row = table.row(index);
  const int movlwBefore = locals.movlwBefore;

  if (row.form == Form::Jump) {
    const unsigned page = locals.pclathPage >= 0 ? static_cast<unsigned>(locals.pclathPage) : (address >> 11) & 0xF;
    const auto target = static_cast<std::uint16_t>(((page << 11) | (bits & 0x7FF)) & 0x7FFF);
    result.instruction.target = target;
    locals.LabelTargetList[target] = true;
  } else if (row.form == Form::Branch) {
    const auto target = static_cast<std::uint16_t>((address + 1 + SignedField(bits, 9)) & 0x7FFF);
    result.instruction.target = target;
    locals.LabelTargetList[target] = true;
  } else if (row.form == Form::Register || row.form == Form::RegisterDest || row.form == Form::RegisterBit) {
    const unsigned bank = static_cast<unsigned>(state.BankCounter) & 31;
    result.instruction.bank = static_cast<std::uint8_t>(bank);
    const unsigned registerAddress = EnhancedRegisterAddress(bank, bits);
    CollectUserRegister(registerAddress, state.registers.RegisterNameTable[registerAddress], state, locals);
  }
  TrackPclath(row, address, bits, locals);
  TrackBank(row, bits, movlwBefore, state);
  return result;
}

bool NamesALabel(Instruction instruction) {
  if (!instruction.enhanced || instruction.kind >= EnhancedTable().size()) return false;
  const Form form = EnhancedTable().row(instruction.kind).form;
  return form == Form::Jump || form == Form::Branch;
}

void AppendEnhancedText(std::string& out, Instruction instruction, std::uint16_t bits,
                        const RegisterTables& registers) {
  switch (instruction.kind) {
    case kUndefined:
      out += ";Undefined Instruction";
      return;
    case kDataWord:
      out += "DE                       ";
      AppendHex(out, "0", bits, 2, "H");
      return;
    case kDataWordDw:
      out += "DW                       ";
      AppendHex(out, "0", bits & 0x3FFF, 4, "H");
      return;
    case kConfigWord:
      return;
    default:
      break;
  }
  Operands operands;
  operands.bits = bits;
  operands.target = instruction.target;
  operands.registerName = registers.RegisterNameTable[EnhancedRegisterAddress(instruction.bank, bits)];
  AppendRowText(out, EnhancedTable().row(instruction.kind), operands);
}

}  // namespace hitaki
