// One run's words handed over one at a time through the run's own door (WordStep), on a device
// whose register names the run has loaded: what the tables of words, the tracking tests, the
// fuzz targets and the benchmarks drive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "listing.h"
#include "run_state.h"
#include "test_support.h"
#include "tracker.h"
#include "word_lookup.h"
#include "word_step.h"

namespace hitaki::test {

// A word and the text of its body line.
struct WordCase {
  std::uint16_t word;
  std::string text;
};
inline void PrintTo(const WordCase& c, std::ostream* os) { *os << std::hex << "0x" << c.word << " " << c.text; }

// What a run on one core starts from: the device, its register file (code page 932 bytes; empty
// for the built-in one) and the address of its first word.
struct CoreRun {
  const char* name;
  std::string device;
  std::string registerFile;
  std::uint16_t address;
};

class WordRun {
 public:
  // A run on `device`, its register names from the section of `registerFile` (code page 932
  // bytes), or from the built-in register file when that is empty. Words handed over without an
  // address follow the word before, as a program's words do, from `address` on.
  explicit WordRun(std::string_view device = "PIC16F84", std::string_view registerFile = {},
                   std::uint16_t address = 0x0010);
  explicit WordRun(const CoreRun& core) : WordRun(core.device, core.registerFile, core.address) {}
  WordRun(const WordRun&) = delete;
  WordRun& operator=(const WordRun&) = delete;

  // Another device and register file, and a fresh run on them.
  void Use(std::string_view device, std::string_view registerFile = {});
  // A fresh run on the same device and register names: counts, bank, pages and collections anew,
  // the words from the first address again.
  void Restart();

  // Hands one word over as the walk does, at an address written before too (WordStep::TakeWord).
  // The instruction of the entry it stored, or none for a
  // word that is not stored (a configuration word, whose line is then locals.configLine).
  std::optional<Instruction> Step(std::uint16_t bits, std::uint16_t address, bool beyond16Bits = false);
  std::optional<Instruction> Step(std::uint16_t bits) { return Step(bits, next_); }
  // The text of the stored word's body line; a word that is not stored fails the test.
  std::string Decode(std::uint16_t bits, std::uint16_t address, bool exactWords = false);
  std::string Decode(std::uint16_t bits) { return Decode(bits, next_); }

  RunState state;
  RunLocals locals;
  RunOptions options;
  FakeUserInterface ui;

 private:
  std::uint16_t first_;
  std::uint16_t next_;  // the address after the last word handed over
  Listing listing_{ListingEncoding::Cp932};  // never created: the __CONFIG lines go nowhere
  std::unique_ptr<WordStep> step_;
};

}  // namespace hitaki::test
