// The one way in for a word: what happens to every word the walk hands over. Runs, tests, the
// fuzzer and the benchmarks all hand their words to a WordStep, so a test drives the path a run
// takes. From one program word (14 bits, or 12 on the baseline core) to its stored entry, in three
// parts: the pure lookup gives what the word is (word_lookup.h), the tracker applies what the
// words before it made known and collects what the listing needs (tracker.h); the printer later
// makes the text from the entry (instruction_text.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "config_word.h"
#include "instruction_text.h"
#include "large_buffer.h"
#include "listing.h"
#include "listing_entry.h"
#include "listing_sections.h"
#include "run_state.h"
#include "tracker.h"
#include "user_interface.h"
#include "word_lookup.h"

namespace hitaki {

// For each word, in the walk's order: an ORG line is marked where a new block starts (and PCLATH
// becomes unknown there); the word is looked up; a configuration word's __CONFIG line goes into
// the header at once, after the question where it is asked; every other word is tracked and
// stored for the body.
class WordStep {
 public:
  WordStep(RunState& state, RunLocals& locals, const RunOptions& options, UserInterface& ui, Listing& listing)
      : state_(state), locals_(locals), options_(options), ui_(ui), listing_(listing),
        addresses_{locals.core}, blocks_(addresses_) {}

  // Inlined into the walk, which calls it for every word.
  [[gnu::always_inline]] void operator()(std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
    const bool inBody = addresses_.InBody(address, beyond16Bits);
    const bool orgBefore = inBody && blocks_.NeedsOrg(address);
    if (orgBefore) locals_.pages.Forget();
    const WordPlace place{address, beyond16Bits};
    Instruction word = LookUpWord(locals_.core, locals_.DeviceName, place, bits, {locals_.BlankWordSeen});
    if (word.kind == WordKind::ConfigWord) {
      ConfigWord(address, bits);
      TrackWord(word, place, bits, state_, locals_);
      return;
    }
    TrackWord(word, place, bits, state_, locals_);
    entries.push_back({address, bits, word, orgBefore});
    if (!addresses_.IsLeftOut(address)) withBodyLine.Insert(address);
    if (inBody && WritesAWord(word, options_.exactWords)) blocks_.Written(address);
  }

  LargeVector<ListingEntry> entries;  // the stored words, in the walk's order
  // The configuration words, which are not stored: with the entries, every word of the image.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> configWords;
  bool configFromOptions = false;  // the last configuration word's line was made from the options
  AddressSet withBodyLine;            // the addresses of the entries with a body line (WriteLabelEquLines)

 private:
  // Rare, and kept out of the walk's loop.
  [[gnu::noinline]] void ConfigWord(std::uint16_t address, std::uint16_t bits) {
    locals_.configLine = ConfigLineOf(locals_.core, address, bits, locals_.DeviceName, state_, options_, ui_);
    configWords.emplace_back(address, bits);
    // The options' line, when the user preferred it (the same text either way gives the same word).
    configFromOptions = configFromOptions ||
                        (locals_.core == Core::MidRange &&
                         locals_.configLine == ComposeConfigLine(options_, locals_.DeviceName, state_.oscillatorName));
    locals_.ConfigLineWritten = true;
    WriteConfigLine(listing_, locals_.configLine);
  }

  RunState& state_;
  RunLocals& locals_;
  const RunOptions& options_;
  UserInterface& ui_;
  Listing& listing_;
  const CoreAddresses addresses_;
  OrgRule blocks_;  // the body's ORG lines, followed here already
};

}  // namespace hitaki
