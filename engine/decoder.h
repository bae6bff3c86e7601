// From one 14-bit program word to the text of its listing line.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "run_state.h"
#include "user_interface.h"

namespace hitaki {

// What the decoder collects during one run for the listing; created empty with every run.
struct RunLocals {
  std::bitset<2048> LabelTargetList;         // CALL and GOTO targets 000-7FF, kept in order
  std::vector<std::string> UserRegisterList;  // default-named registers that need EQU lines
  std::vector<std::uint16_t> TrisAddressList;
  bool BlankWordSeen = false;
  bool LastBitOpWasBsf = false;
  bool ConfigLineWritten = false;
  std::bitset<256> registerSeen;  // addresses whose name the collection has already judged
};

// How a word reads: the row of the decoding chain that took it, and what its text depends on.
struct Instruction {
  std::uint8_t kind = 0;  // a row index of the chain, or one of the address kinds below
  std::uint8_t bank = 0;  // the bank that named its register operand
};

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
