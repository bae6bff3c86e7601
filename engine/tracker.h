// The tracker: what the words before a word have made known (bank, PCLATH), added to its
// Instruction, and what the listing collects from the words (labels, the EQU names
// of default-named registers, the counts). One function per core applies the
// core's own rules; the rest is shared.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "device_list.h"
#include "page_tracking.h"
#include "register_table.h"
#include "run_state.h"
#include "word_lookup.h"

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

// What the tracker collects during one run for the listing; created empty with every run.
struct RunLocals {
  std::string DeviceName;                     // the device box's text as the run began
  Core core = Core::MidRange;                 // the device's instruction set
  AddressSet LabelTargetList;                 // CALL, GOTO and BRA targets
  std::vector<std::string> UserRegisterList;  // default-named registers that need EQU lines
  std::unordered_set<std::string> userRegisterNames;  // the same names, for "not yet listed"
  bool BlankWordSeen = false;
  bool LastBitOpWasBsf = false;
  bool ConfigLineWritten = false;
  PageTracking pages;  // the program page bits (page_tracking.h)
  // What the first word that named each register address found out (the RegisterFact flags): the
  // collection judges an address once, and the bank switch needs to know whether it is STATUS.
  std::array<std::uint8_t, kRegisterAddresses> registerFacts{};
  enum RegisterFact : std::uint8_t { kJudged = 1, kIsStatus = 2 };
  // The __CONFIG line of the last configuration word, which the word step writes at once.
  std::string configLine;
};

// Adds what the run knows to a looked-up word and collects from it: for an instruction its
// register operand's bank and its label target, the bank, PCLATH, labels, EQU names and the
// message count of a TRIS rewrite; an undefined word counts as an error. What the word is stays as the lookup decided it
// (LookUpWord, which takes what the run has seen: RunLocals::BlankWordSeen). A word outside program
// memory takes no part in the page tracking: it is never run between two words of the program. A
// configuration word's line is config_word.h's.
void TrackWord(Instruction& instruction, WordPlace place, std::uint16_t bits, RunState& state, RunLocals& locals);

// A bank of registers: 80H on the 14-bit cores, as far as the 7-bit file address reaches; 20H on
// the baseline core, as far as its 5-bit one reaches.
inline constexpr unsigned kWideBankSize = 0x80;
inline constexpr unsigned kBaselineBankSize = 0x20;

// The register address that a mid-range instruction's file address names in `bank` (0 to 3).
constexpr unsigned MidRangeRegisterAddress(unsigned bank, std::uint16_t bits) {
  return (bank & 3u) * kWideBankSize + kWideFields.File(bits);
}

// The register address that an enhanced instruction's file address names in `bank`: the core
// registers (00-0B) and the common RAM (70-7F) are the same in every bank.
constexpr unsigned EnhancedRegisterAddress(unsigned bank, std::uint16_t bits) {
  const unsigned f = kWideFields.File(bits);
  return (f < 0x0C || f >= 0x70) ? f : (bank & 31) * kWideBankSize + f;
}

// The register address that a baseline instruction's file address names in `bank` (0 to 7).
constexpr unsigned BaselineRegisterAddress(unsigned bank, std::uint16_t bits) {
  return (bank & 7u) * kBaselineBankSize + kBaselineFields.File(bits);
}

// The register address that a decoded word's register operand names; on the baseline core the
// tracker gives a register of 00-0F that every bank shares bank 0.
constexpr unsigned RegisterAddressOf(Instruction instruction, std::uint16_t bits) {
  if (instruction.core == Core::Baseline) return BaselineRegisterAddress(instruction.bank, bits);
  return instruction.core == Core::Enhanced ? EnhancedRegisterAddress(instruction.bank, bits)
                                            : MidRangeRegisterAddress(instruction.bank, bits);
}

}  // namespace hitaki
