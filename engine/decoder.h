// From one 14-bit program word to the text of its listing line.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "device_list.h"
#include "run_state.h"
#include "user_interface.h"

namespace hitaki {

// What the decoder collects during one run for the listing; created empty with every run.
struct RunLocals {
  Core core = Core::MidRange;                // the device's instruction set
  std::bitset<0x8000> LabelTargetList;       // CALL, GOTO and BRA targets, kept in order
  std::vector<std::string> UserRegisterList;  // default-named registers that need EQU lines
  std::unordered_set<std::string> userRegisterNames;  // the same names, for the test "not yet listed"
  std::vector<std::uint16_t> TrisAddressList;
  bool BlankWordSeen = false;
  bool LastBitOpWasBsf = false;
  bool ConfigLineWritten = false;
  std::bitset<kRegisterAddresses> registerSeen;  // addresses the collection has already judged
  // Enhanced core: PCLATH bits 6 to 3 as the words before set them (-1 while unknown), the literal
  // of a MOVLW just before (-1 when the word before was none), and the address a word continuing
  // the block would have.
  int pclathPage = -1;
  int movlwBefore = -1;
  std::uint32_t nextAddress = 0x10000;
};

// How a word reads: the row of the decoding chain that took it, and what its text depends on.
struct Instruction {
  std::uint8_t kind = 0;  // a row index of the chain, or one of the address kinds below
  std::uint8_t bank = 0;  // the bank that named its register operand
  bool enhanced = false;  // a row of the enhanced core's table
  std::uint16_t target = 0;  // enhanced core: the label target of a CALL, GOTO or BRA
};

// Kinds beyond the rows of either table.
inline constexpr std::uint8_t kUndefined = 200;
inline constexpr std::uint8_t kConfigComment = 201;  // a word at FF80-FF87
inline constexpr std::uint8_t kDataWord = 202;       // a data word: "DE" and its low byte
inline constexpr std::uint8_t kConfigWord = 203;     // a configuration word: no body line
inline constexpr std::uint8_t kDataWordDw = 204;     // a data word: "DW" and its 14 bits

struct DecodeResult {
  bool store = true;       // false only for a configuration word
  Instruction instruction;
  std::string configLine;  // the __CONFIG line of a configuration word
};

// Decodes one word at its address: runs the address tests and then the pattern chain, and does the
// side effects of the row that takes it (labels, user registers, bank, TRIS list, counts). Asks the
// configuration-word question through `ui` for a word at 2007.
DecodeResult DecodeWord(std::uint16_t address, std::uint16_t bits, RunState& state,
                        RunLocals& locals, const RunOptions& options, UserInterface& ui);

// Collects a default-named register for the EQU section, once per address.
void CollectUserRegister(unsigned address, const std::string& name, const RunState& state,
                         RunLocals& locals);

// DecodeWord for the enhanced core.
DecodeResult DecodeEnhancedWord(std::uint16_t address, std::uint16_t bits, RunState& state,
                                RunLocals& locals);

// The register address that an enhanced instruction's file address names in `bank`: the core
// registers (00-0B) and the common RAM (70-7F) are the same in every bank.
constexpr unsigned EnhancedRegisterAddress(unsigned bank, std::uint16_t bits) {
  const unsigned f = bits & 0x7F;
  return (f < 0x0C || f >= 0x70) ? f : (bank & 31) * 0x80 + f;
}

// True when the text names a label whose target the word's bits alone do not give.
bool NamesALabel(Instruction instruction);

void AppendEnhancedText(std::string& out, Instruction instruction, std::uint16_t bits,
                        const RegisterTables& registers);

// Appends the InstructionText of a decoded word. The register names are read as they stand, which
// is as they stood when the word was decoded, since a run never changes them.
void AppendInstructionText(std::string& out, Instruction instruction, std::uint16_t bits,
                           const RegisterTables& registers);

std::string InstructionText(Instruction instruction, std::uint16_t bits,
                            const RegisterTables& registers);

// The __CONFIG line from the window's options; sets OscillatorName from the selected option.
std::string ComposeConfigLine(const RunOptions& options, RunState& state);

// The __CONFIG line from the bits of a configuration word: CP, WDT, PWRTE and the oscillator for
// a device of the device list, the word's 14 bits as a number ("03FEDH") for any other name.
std::string ComposeConfigLine(std::uint16_t bits, const std::string& deviceName);

// The fixed texts of the configuration-word question.
inline constexpr const char* kConfigQuestionTitle = "HEXファイルからｺﾝﾌｨｷﾞｭﾚｰｼｮﾝの設定を検出しました";
inline constexpr const char* kConfigQuestionText = "ユーザー設定を優先させますか";

}  // namespace hitaki
