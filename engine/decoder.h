// From one 14-bit program word to the text of its listing line: decoding gives the row of the
// core's table that takes the word and the fields its text needs, with the side effects the run
// keeps track of; the text is made from them afterwards, by one printer for both cores.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "device_list.h"
#include "instruction_table.h"
#include "run_state.h"
#include "user_interface.h"

namespace hitaki {

// A set of program-memory addresses over the whole 16-bit address space, one bit each.
class AddressSet {
 public:
  AddressSet() : bits_(kWords, 0) {}
  void Insert(std::uint16_t a) { bits_[a >> 6] |= std::uint64_t{1} << (a & 63); }
  bool Contains(std::uint16_t a) const { return (bits_[a >> 6] >> (a & 63)) & 1; }
  // Contains, then takes `a` out of the set, without a branch on the answer.
  bool Take(std::uint16_t a) {
    std::uint64_t& word = bits_[a >> 6];
    const bool had = (word >> (a & 63)) & 1;
    word &= ~(std::uint64_t{1} << (a & 63));
    return had;
  }
  std::size_t Count() const {
    std::size_t n = 0;
    for (const std::uint64_t w : bits_) n += static_cast<std::size_t>(std::popcount(w));
    return n;
  }
  // Inserts `a` when `yes`, without a branch: the decoder labels a target for about one word in
  // five, in no order that could be predicted.
  void InsertIf(std::uint16_t a, bool yes) { bits_[a >> 6] |= std::uint64_t{yes} << (a & 63); }
  // Calls `f(address)` for every address of the set, in ascending order.
  template <typename F>
  void ForEach(F&& f) const {
    for (std::size_t w = 0; w < kWords; ++w) {
      for (std::uint64_t rest = bits_[w]; rest != 0; rest &= rest - 1) {
        f(static_cast<std::uint16_t>(w * 64 + static_cast<unsigned>(std::countr_zero(rest))));
      }
    }
  }

 private:
  static constexpr std::size_t kWords = 65536 / 64;
  std::vector<std::uint64_t> bits_;
};

// What the words before a CALL or GOTO have made known of PCLATH, whose upper bits select the page
// of its target: bits 4 and 3 on the mid-range core, bits 6 to 3 on the enhanced core. Updated by
// the decoder at every word and forgotten where an ORG line starts a new block (Forget, called by
// the run's word step).
struct PageTracking {
  static constexpr std::uint16_t kMidRangePages = 0x1800;  // the address bits that PCLATH supplies
  static constexpr std::uint16_t kEnhancedPages = 0x7800;
  std::uint8_t known = 0;  // PCLATH bits whose value is known
  std::uint8_t value = 0;  // their values
  bool afterMovlw = false;  // the word before was MOVLW `literal`
  std::uint8_t literal = 0;  // the low byte of the word before: its literal after MOVLW

  void Forget() { known = 0; value = 0; afterMovlw = false; }
  // The target of a CALL or GOTO at `address` with the 11-bit field `k`: the known PCLATH bits on
  // top of the instruction's own page, `pageMask` choosing the address bits that come from them.
  std::uint16_t Target(std::uint16_t address, std::uint16_t k, std::uint16_t pageMask = kMidRangePages) const {
    const unsigned own = (address & pageMask) >> 8;
    const unsigned pclath = (own & ~known) | (value & known);
    return static_cast<std::uint16_t>(((pclath << 8) & pageMask) | (k & 0x7FF));
  }
};

// What the decoder collects during one run for the listing; created empty with every run.
struct RunLocals {
  std::string DeviceName;                     // the device box's text as the run began
  Core core = Core::MidRange;                 // the device's instruction set
  const BaselineDevice* baseline = nullptr;   // on the baseline core, the device's memory and symbols
  AddressSet LabelTargetList;                 // CALL, GOTO and BRA targets
  std::vector<std::string> UserRegisterList;  // default-named registers that need EQU lines
  std::unordered_set<std::string> userRegisterNames;  // the same names, for "not yet listed"
  std::vector<std::uint16_t> TrisAddressList;
  bool BlankWordSeen = false;
  bool LastBitOpWasBsf = false;
  bool ConfigLineWritten = false;
  PageTracking pages;
  // What the first word that named each register address found out (the RegisterFact flags): the
  // collection judges an address once, and the bank switch needs to know whether it is STATUS.
  std::array<std::uint8_t, kRegisterAddresses> registerFacts{};
  enum RegisterFact : std::uint8_t { kJudged = 1, kIsStatus = 2 };
  // The __CONFIG line of the last configuration word, which the word step writes at once.
  std::string configLine;
  // The word being decoded lies beyond byte address FFFF (set by the run's word step from the
  // walk): on the mid-range core it has no memory there, and is kept as a "DW" line.
  bool beyond16Bits = false;
};

// How a word reads: the table and the row that took it, and the fields its text depends on
// beyond its 14 bits.
struct Instruction {
  std::uint8_t kind = 0;     // a row index of the core's table, or one of the kinds below
  std::uint8_t bank = 0;     // the bank that named its register operand
  bool enhanced = false;     // a row of the enhanced core's table
  std::uint16_t target = 0;  // the label target of a CALL, GOTO or BRA
  bool baseline = false;     // a row of the baseline core's table
};

// Kinds beyond the rows of either table.
inline constexpr std::uint8_t kUndefined = 200;      // no row takes the word: "DW" and a comment
inline constexpr std::uint8_t kConfigComment = 201;  // a word at FF80-FF87 of the mid-range core
inline constexpr std::uint8_t kDataWord = 202;       // a data word: "DE" and its low byte
inline constexpr std::uint8_t kConfigWord = 203;     // a configuration word: no body line
inline constexpr std::uint8_t kDataWordDw = 204;     // a word outside program memory: "DW" and 14 bits

struct DecodeResult {
  bool store = true;  // false only for a configuration word, whose line is locals.configLine
  Instruction instruction;
};

// Decodes one word at its address with the table of the run's core (locals.core): runs the
// address tests and then the table, and does the side effects of the row that takes it (labels,
// user registers, bank, PCLATH, TRIS list, counts). Asks the configuration-word question through
// `ui` for a word at 2007 of the mid-range core; a configuration word's __CONFIG line is left in
// locals.configLine.
DecodeResult DecodeWord(std::uint16_t address, std::uint16_t bits, RunState& state,
                        RunLocals& locals, const RunOptions& options, UserInterface& ui);

// The register address that an enhanced instruction's file address names in `bank`: the core
// registers (00-0B) and the common RAM (70-7F) are the same in every bank.
constexpr unsigned EnhancedRegisterAddress(unsigned bank, std::uint16_t bits) {
  const unsigned f = bits & 0x7F;
  return (f < 0x0C || f >= 0x70) ? f : (bank & 31) * 0x80 + f;
}

// The register address that a baseline instruction's 5-bit file address names in `bank` (banks of
// 20H): 10-1F are the bank's own; 00-0F are the bank's own where the device names that address
// (EECON at 21H of the PIC12F519), and otherwise bank 0's, which every bank shares.
unsigned BaselineRegisterAddress(unsigned bank, std::uint16_t bits, const RegisterTables& registers);

// Appends the InstructionText of a decoded word: the one printer of both tables. The register
// names are read as they stand, which is as they stood when the word was decoded, since a run
// never changes them. With `exactWords`, a word that the assemblers would not both write back from
// its text (ignored bits, CLRW, the TRIS rewrite, the first 0001 word) becomes a DW line with the
// text as a comment.
void AppendInstructionText(std::string& out, Instruction instruction, std::uint16_t bits,
                           const RegisterTables& registers, bool exactWords = false);

std::string InstructionText(Instruction instruction, std::uint16_t bits,
                            const RegisterTables& registers, bool exactWords = false);

// True when the word's line in Disassembler.asm assembles to a word: false for the comment of
// FF80-FF87 and the empty text of the first 0001 word (unless `exactWords` writes it as DW).
inline bool WritesAWord(Instruction instruction, bool exactWords) {
  if (instruction.kind == kConfigComment || instruction.kind == kConfigWord) return false;
  if (!instruction.enhanced && !instruction.baseline && instruction.kind == kMidRangeBlankOnceRow) return exactWords;
  return true;
}

// True when the word's text is a TRIS rewrite that the listing wraps in bank lines; with
// `exactWords` the TRIS word is a DW line and gets none. The enhanced core keeps TRIS as it is.
inline bool IsTrisRewrite(Instruction instruction, bool exactWords) {
  return !exactWords && !instruction.enhanced && !instruction.baseline && instruction.kind == kMidRangeTrisRow;
}

// The __CONFIG line from the window's options and `oscillatorName` (OscillatorNameFrom). Code
// protection is named as the device's header names it (_CP_ALL on the PIC16C74).
std::string ComposeConfigLine(const RunOptions& options, std::string_view deviceName, std::string_view oscillatorName);

// The __CONFIG line from a configuration word at `address` (2007, or 2008 outside the device
// list; 8007 to 800B on the enhanced core): CP, WDT, PWRTE and the oscillator for a device of the
// device list when those symbols give the word back, otherwise the address and the word's 14 bits
// ("__CONFIG 02007H, 03FEDH").
std::string ComposeConfigLine(std::uint16_t address, std::uint16_t bits, const std::string& deviceName);

// The __CONFIG line of a baseline configuration word (at 0FFF), its low 12 bits: one symbol of each
// setting of the device's header, in the header's order and the first of a setting's names, when
// the symbols ANDed give the word back; otherwise the address and the value
// ("__CONFIG 00FFFH, 00FF9H"), as for a part without symbols.
std::string ComposeBaselineConfigLine(const BaselineDevice& device, std::uint16_t bits);

// The fixed texts of the configuration-word question.
inline constexpr const char* kConfigQuestionTitle = "HEXファイルからｺﾝﾌｨｷﾞｭﾚｰｼｮﾝの設定を検出しました";
inline constexpr const char* kConfigQuestionText = "ユーザー設定を優先させますか";

}  // namespace hitaki
