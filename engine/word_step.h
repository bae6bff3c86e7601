// The one way in for a word: what happens to every word the walk hands over. Runs, tests, the
// fuzzer and the benchmarks all hand their words to a WordStep, so a test drives the path a run
// takes. From one program word (14 bits, or 12 on the baseline core) to its stored entry, in three
// parts: the pure lookup gives what the word is (word_lookup.h), the tracker applies what the
// words before it made known and collects what the listing needs (tracker.h); the printer later
// makes the text from the entry (instruction_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config_word.h"
#include "image_words.h"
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
// becomes unknown there); the word is looked up; a configuration word's __CONFIG line is made at
// once, after the question where it is asked; every other word is tracked and stored for the body.
// A word written again at an address replaces the earlier one in its place (image_words.h): the
// same word again is no news; another word there makes the step take the image's words again, in
// their places, when the walk has ended (Finish), so the listing is the image's as a programmer
// holds it.
class WordStep {
 public:
  WordStep(RunState& state, RunLocals& locals, const RunOptions& options, UserInterface& ui, Listing& listing)
      : state_(state), locals_(locals), options_(options), ui_(ui), listing_(listing),
        addresses_{locals.core}, blocks_(addresses_),
        before_{state.bankCounter, state.messageCount, state.errorCount} {}

  // Inlined into the walk, which calls it for every word.
  // `whole`: the word's 16 bits as the image holds them, of which a configuration word of the
  // enhanced core keeps all with exact words (gpasm writes them back; on the other cores it keeps
  // only the core's bits).
  [[gnu::always_inline]] void operator()(std::uint16_t address, std::uint16_t bits, bool beyond16Bits,
                                         std::uint16_t whole) {
    whole_ = whole;
    if (written_.Again(address)) [[unlikely]] {
      WrittenAgain(address, bits, beyond16Bits);
      return;
    }
    Take(address, bits, beyond16Bits);
  }
  void operator()(std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
    (*this)(address, bits, beyond16Bits, bits);
  }

  // A word as the walk hands it over, without asking whether its address was written before: for
  // the tables of the tests, which decode many words at one address in one run.
  void TakeWord(std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
    whole_ = bits;
    Take(address, bits, beyond16Bits);
  }

  // After the walk: where a word written again changed an earlier word, every stored word
  // is taken again in its place, from the state the run began with, so that banks, pages, labels
  // and counts are those of the image as it ends up. The configuration words keep their lines.
  void Finish() {
    if (!takeAgain_) return;
    takeAgain_ = false;
    LargeVector<ListingEntry> stored = std::move(entries);
    entries = LargeVector<ListingEntry>();
    entries.reserve(stored.size());
    RunLocals fresh;
    fresh.DeviceName = locals_.DeviceName;
    fresh.core = locals_.core;
    fresh.ConfigLineWritten = locals_.ConfigLineWritten;
    fresh.configLine = locals_.configLine;
    locals_ = std::move(fresh);
    state_.bankCounter = before_.bankCounter;
    state_.messageCount = before_.messageCount;
    state_.errorCount = before_.errorCount;
    blocks_ = OrgRule(addresses_);
    withBodyLine = AddressSet();
    entryIndex_.clear();
    for (const ListingEntry& entry : stored) Step(entry.address, entry.bits, beyondWords_.Contains(entry.address));
  }

  // The __CONFIG lines of the configuration words, in the order the image first wrote them; the
  // run writes them into the header after the walk, whether it completed or stopped.
  void WriteConfigLines() const {
    for (const auto& [address, line] : configLines_) WriteConfigLine(listing_, line);
  }

  LargeVector<ListingEntry> entries;  // the stored words, in the walk's order
  // The configuration words, which are not stored: with the entries, every word of the image.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> configWords;
  bool configFromOptions = false;  // the last configuration word's line was made from the options
  AddressSet withBodyLine;            // the addresses of the entries with a body line (WriteLabelEquLines)
  RewrittenWords rewritten;           // the words the image wrote again with another value

 private:
  // What a run hands on from the run before, as the walk found it.
  struct Before {
    int bankCounter;
    std::int64_t messageCount;
    std::int64_t errorCount;
  };
  static constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

  [[gnu::always_inline]] void Take(std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
    beyondWords_.InsertIf(address, beyond16Bits);
    Step(address, bits, beyond16Bits);
  }

  [[gnu::always_inline]] void Step(std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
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
    if (!entryIndex_.empty()) [[unlikely]] entryIndex_[address] = static_cast<std::uint32_t>(entries.size());
    entries.push_back({address, bits, word, orgBefore});
    if (!addresses_.IsLeftOut(address)) withBodyLine.Insert(address);
    if (inBody && WritesAWord(word, options_.exactWords)) blocks_.Written(address);
  }

  // Rare, and kept out of the walk's loop.
  [[gnu::noinline]] void ConfigWord(std::uint16_t address, std::uint16_t bits) {
    bits = KeptBits(bits);
    locals_.configLine = ConfigLineOf(locals_.core, address, bits, locals_.DeviceName, state_, options_, ui_);
    configWords.emplace_back(address, bits);
    configLines_.emplace_back(address, locals_.configLine);
    // The options' line, when the user preferred it (the same text either way gives the same word).
    configFromOptions = configFromOptions ||
                        (locals_.core == Core::MidRange &&
                         locals_.configLine == ComposeConfigLine(options_, locals_.DeviceName, state_.oscillatorName));
    locals_.ConfigLineWritten = true;
  }

  // A word at an address written before: the same word changes nothing; another one takes the
  // earlier one's place.
  [[gnu::noinline]] void WrittenAgain(std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
    if (LookUpWord(locals_.core, locals_.DeviceName, WordPlace{address, beyond16Bits}, bits, {}).kind ==
        WordKind::ConfigWord) {
      ConfigWordAgain(address, bits);
      return;
    }
    if (entryIndex_.empty()) {
      // Made at the first word written again, and kept up from then on.
      entryIndex_.assign(std::size_t{1} << 16, kNoEntry);
      for (std::uint32_t i = 0; i < entries.size(); ++i) entryIndex_[entries[i].address] = i;
    }
    const std::uint32_t index = entryIndex_[address];
    if (index == kNoEntry) return;  // a configuration word before, at an address that holds none now
    ListingEntry& earlier = entries.begin()[index];
    if (earlier.bits == bits) return;
    rewritten.Differ(address, earlier.bits, bits);
    earlier.bits = bits;
    takeAgain_ = true;
  }

  // A configuration word written again: another value gets its own line, made as the user chose
  // for the earlier one (the question is not asked twice).
  void ConfigWordAgain(std::uint16_t address, std::uint16_t bits) {
    const std::uint16_t kept = KeptBits(bits);
    for (std::size_t i = 0; i < configWords.size(); ++i) {
      if (configWords[i].first != address) continue;
      if (configWords[i].second == kept) return;
      rewritten.Differ(address, configWords[i].second, kept);
      configWords[i].second = kept;
      EarlierAnswer answer(configFromOptions);
      locals_.configLine = ConfigLineOf(locals_.core, address, kept, locals_.DeviceName, state_, options_, answer);
      configLines_[i].second = locals_.configLine;
      return;
    }
    ConfigWord(address, bits);
  }

  // The bits of a configuration word that the listing keeps: all 16 of an enhanced word with
  // exact words, else the walk's 14.
  std::uint16_t KeptBits(std::uint16_t bits) const {
    return options_.exactWords && locals_.core == Core::Enhanced ? whole_ : bits;
  }

  // The user's answer to the configuration question, given again.
  class EarlierAnswer : public UserInterface {
   public:
    explicit EarlierAnswer(bool optionsWin) : optionsWin_(optionsWin) {}
    void ReportFailure(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return optionsWin_; }

   private:
    bool optionsWin_;
  };

  RunState& state_;
  RunLocals& locals_;
  const RunOptions& options_;
  UserInterface& ui_;
  Listing& listing_;
  const CoreAddresses addresses_;
  OrgRule blocks_;  // the body's ORG lines, followed here already
  const Before before_;
  WrittenAddresses written_;
  AddressSet beyondWords_;  // the addresses handed over as beyond byte address FFFF
  // The index of each address's entry, made when a word is first written again; empty before.
  std::vector<std::uint32_t> entryIndex_;
  bool takeAgain_ = false;  // a word written again changed an earlier one: Finish takes all again
  std::uint16_t whole_ = 0;  // the 16 bits of the word being stepped
  std::vector<std::pair<std::uint16_t, std::string>> configLines_;
};

}  // namespace hitaki
