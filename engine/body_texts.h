// The body's instruction texts of a long body, each made and encoded once and kept.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "instruction_text.h"
#include "large_buffer.h"
#include "listing_entry.h"
#include "listing_file.h"
#include "register_table.h"

namespace hitaki {

// The body's instruction texts, each made and encoded once. A word's text depends only on its
// kind and row, its bank (its target for a jump or branch) and its 14 bits, and the register names
// stay as they are for the whole body, so the words of a large image share a few thousand texts.
// One slot per bank and bits keeps the text of the first kind met there; another kind on the same
// bits (the first 0001 word of a run, a data word) is kept in the table of extra texts. A text is
// kept with the CR LF that ends its line. A body of fewer than kLongBody words makes every text
// anew (why: docs/performance.md, "Costs behind the code").
class BodyTexts {
 public:
  // Room for a text made anew; one for each writer of the body.
  struct Scratch {
    std::string utf8;
    std::string encoded;
  };

  // The tables and the kept texts live in `memory` (`size` bytes); without memory, no text is kept.
  BodyTexts(const RegisterTables& registers, const ListingFile& encoder, bool exactWords, char* memory,
            std::size_t size)
      : registers_(registers), encoder_(encoder), exactWords_(exactWords) {
    if (!memory) return;
    slots_ = reinterpret_cast<Slot*>(memory);
    extras_ = reinterpret_cast<Extra*>(memory + kSlotBytes);
    std::memset(memory, 0, kTableBytes);
    space_ = memory + kTableBytes;
    room_ = size - kTableBytes;
  }

  static constexpr std::size_t kSlots = 2 << 14;
  static constexpr std::size_t kExtras = 1 << 15;

  // Keeps the text of every entry while there is room: in its slot of bank bit and bits the first
  // kind, bank and target met there, and the others (a jump's bits with another target, a bank
  // above 1, another kind on the same bits) in the table of extra texts, up to three quarters full.
  // Each entry then refers to its kept text, so that the body reads the entries and their texts
  // in order and looks nothing up; until then an entry's text is to be made anew.
  void KeepAll(LargeVector<ListingEntry>& entries, Scratch& scratch) {
    if (!slots_) return;
    for (ListingEntry& entry : entries) entry.text = Find(entry, scratch);
  }

  // A kept text may be read in whole blocks of kTextSlack bytes: the room ends that far past the last.
  static constexpr std::size_t kTextSlack = 64;

  // The kept text of an entry, or an empty view when it is to be made anew (Get makes it).
  std::string_view Kept(const ListingEntry& entry) const {
    if (entry.text == kMakeAnew) return {};
    return {space_ + (entry.text >> kLengthBits), entry.text & kLongestKept};
  }

  // The text of an entry in the listing's encoding, and CR LF; valid until `scratch` is used again.
  std::string_view Get(const ListingEntry& entry, Scratch& scratch) const {
    const std::string_view kept = Kept(entry);
    return kept.empty() ? Make(entry, scratch) : kept;
  }

 private:
  // An entry's reference: the offset of its kept text, and its length in the low kLengthBits bits;
  // kMakeAnew for a text that is not kept (a kept text holds at least its CR LF, so no reference
  // is 0).
  static constexpr unsigned kLengthBits = 10;
  static constexpr std::uint32_t kLongestKept = (1u << kLengthBits) - 1;
  static constexpr std::uint32_t kMakeAnew = 0;
  static constexpr std::size_t kFarthestKept = (std::size_t{1} << (32 - kLengthBits)) - 1;

  static std::uint32_t Ref(std::size_t offset, std::size_t length) {
    return static_cast<std::uint32_t>(offset << kLengthBits | length);
  }

  // The reference of an entry's text, kept now if it is the first of its key.
  std::uint32_t Find(const ListingEntry& entry, Scratch& scratch) {
    Slot& slot = slots_[Key(entry)];
    if (slot.offset == Slot::kNotKept) return kMakeAnew;
    if (slot.length == 0) {
      const std::string_view text = Make(entry, scratch);
      if (!Keep(text)) {
        slot.offset = Slot::kNotKept;
        return kMakeAnew;
      }
      slot = {static_cast<std::uint32_t>(used_ - text.size()), static_cast<std::uint16_t>(text.size()),
              entry.what(), entry.bank(), entry.target()};
      return Ref(slot.offset, slot.length);
    }
    if (slot.Holds(entry)) return Ref(slot.offset, slot.length);
    Extra* extra = &extras_[ExtraIndex(entry)];
    while (extra->length != 0 && !extra->Holds(entry)) extra = extra + 1 == extras_ + kExtras ? extras_ : extra + 1;
    if (extra->length != 0) return Ref(extra->offset, extra->length);
    if (extrasUsed_ >= kExtras / 4 * 3) return kMakeAnew;
    const std::string_view text = Make(entry, scratch);
    if (!Keep(text)) return kMakeAnew;
    *extra = {static_cast<std::uint32_t>(used_ - text.size()), static_cast<std::uint16_t>(text.size()),
              entry.what(), entry.bank(), entry.bits, entry.target()};
    ++extrasUsed_;
    return Ref(extra->offset, extra->length);
  }

  // Empty while its length is 0: a kept text holds at least its CR LF. An empty slot whose text
  // found no room has offset kNotKept, so its text is not made again only to be refused.
  struct Slot {
    static constexpr std::uint32_t kNotKept = 0xFFFFFFFF;
    std::uint32_t offset;
    std::uint16_t length;
    std::uint8_t what;     // ListingEntry::what
    std::uint8_t bank;
    std::uint16_t target;  // a CALL's, GOTO's or BRA's target: the same bits elsewhere make another text
    bool Holds(const ListingEntry& entry) const {
      return what == entry.what() && bank == entry.bank() && target == entry.target();
    }
  };
  static_assert(sizeof(Slot) == 12);

  // A kept text beyond its slot's, found by its whole key; empty while its length is 0.
  struct Extra {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint8_t what;
    std::uint8_t bank;
    std::uint16_t bits;
    std::uint16_t target;
    bool Holds(const ListingEntry& entry) const {
      return bits == entry.bits && what == entry.what() && bank == entry.bank() &&
             target == entry.target();
    }
  };
  static_assert(sizeof(Extra) == 12);

 public:
  static constexpr std::size_t kSlotBytes = kSlots * sizeof(Slot);
  static constexpr std::size_t kTableBytes = kSlotBytes + kExtras * sizeof(Extra);

 private:
  static std::size_t Key(const ListingEntry& entry) {
    return (std::size_t{entry.bank() & 1u} << 14) | (entry.bits & 0x3FFF);
  }
  static std::size_t ExtraIndex(const ListingEntry& entry) {
    const std::uint64_t key = entry.bits | std::uint64_t{entry.what()} << 16 |
                              std::uint64_t{entry.bank()} << 24 | std::uint64_t{entry.target()} << 32;
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - 15));
  }

  // Copies a text into the room for kept texts; false when it does not fit.
  bool Keep(std::string_view text) {
    if (text.size() + kTextSlack > room_ - used_ || text.size() > kLongestKept || used_ > kFarthestKept) return false;
    std::memcpy(space_ + used_, text.data(), text.size());
    used_ += text.size();
    return true;
  }

  std::string_view Make(const ListingEntry& entry, Scratch& scratch) const {
    scratch.utf8.clear();
    AppendInstructionText(scratch.utf8, entry.instruction(), entry.bits, registers_, exactWords_);
    scratch.encoded.clear();
    encoder_.Encode(scratch.encoded, scratch.utf8);
    scratch.encoded += "\r\n";
    return scratch.encoded;
  }

  const RegisterTables& registers_;
  const ListingFile& encoder_;
  bool exactWords_;
  Slot* slots_ = nullptr;
  Extra* extras_ = nullptr;
  std::size_t extrasUsed_ = 0;
  char* space_ = nullptr;
  std::size_t room_ = 0;
  std::size_t used_ = 0;
};

}  // namespace hitaki
