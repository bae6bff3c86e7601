#include "disassembler.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "decoder.h"
#include "file_io.h"
#include "hex_reader.h"
#include "hex_text.h"
#include "hitaki_version.h"
#include "large_buffer.h"
#include "listing_file.h"
#include "register_table.h"
#include "text_codec.h"

namespace hitaki {
namespace {

const std::string kHeader[] = {
    std::string(";ＰＩＣマイコン用 逆アセンブラー 鶲（Hitaki) ver") + kVersionPadded,
    ";  Hitaki: a disassembler for the PIC16 family (14-bit core), Linux edition",
    ";  Written and maintained by the Hitaki developers",
    ";※注意①:本ソフトの使用によっていかなる損害が生じても作者はその責任を負いません｡",
    ";※注意②:このソフトは完璧なものではありません．",
};
constexpr const char* kDefaultSubtitle = "制作者：鶲";
constexpr const char* kBank1Line = "                         BSF                      STATUS,RP0";
constexpr const char* kBank0Line = "                         BCF                      STATUS,RP0";
constexpr const char* kEndLine = "                         END";

// A stored word of the body: enough to write both of its lines again, in 12 bytes (the largest
// image stores 262,128 of them).
class ListingEntry {
 public:
  // `orgBefore`: an ORG line stands before it (OrgRule, followed once by the word step).
  ListingEntry(std::uint16_t address, std::uint16_t bits, Instruction instruction, bool orgBefore)
      : address(address),
        bits(bits),
        target_(instruction.target),
        kind_(instruction.kind),
        flags_(static_cast<std::uint8_t>((instruction.bank & kBankBits) | (instruction.enhanced ? kEnhanced : 0) |
                                         (orgBefore ? kOrgBefore : 0) | (instruction.baseline ? kBaseline : 0))) {}

  std::uint16_t address;
  std::uint16_t bits;
  Instruction instruction() const {
    return {kind_, static_cast<std::uint8_t>(flags_ & kBankBits), (flags_ & kEnhanced) != 0, target_,
            (flags_ & kBaseline) != 0};
  }
  bool orgBefore() const { return (flags_ & kOrgBefore) != 0; }
  // The reference of its kept text (BodyTexts); 0, none, until the texts are kept.
  std::uint32_t text = 0;

 private:
  static constexpr std::uint8_t kBankBits = 31;  // banks 0-31 of the enhanced core
  static constexpr std::uint8_t kEnhanced = 32;
  static constexpr std::uint8_t kOrgBefore = 64;
  static constexpr std::uint8_t kBaseline = 128;
  std::uint16_t target_;
  std::uint8_t kind_;
  std::uint8_t flags_;
};
static_assert(sizeof(ListingEntry) == 12);

// Both listing files; a line goes to both unless written to one of them.
struct Listing {
  LargeBuffer bodyMemory;  // a long body's buffers and texts; declared first, so it outlives the files
  ListingFile opa;
  ListingFile asm_;

  explicit Listing(ListingEncoding encoding) : opa(encoding), asm_(encoding) {}
  void Both(std::string_view line) {
    opa.WriteLine(line);
    asm_.WriteLine(line);
  }
  bool ok() const { return opa.ok() && asm_.ok(); }

  // Ends both files and puts them in place together: both are finished first, and neither
  // replaces its old file unless both were written whole. The two renames are made under a lock
  // on `folder`, so runs writing into one folder at once leave both files from the same run.
  // False with the reason in error().
  bool Close(const std::string& folder) {
    const bool opaFinished = opa.Finish();  // both are finished, whatever the first gives
    if (!asm_.Finish() || !opaFinished) {
      opa.Discard();
      asm_.Discard();
      return false;
    }
    const int lock = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const bool committed = opa.Commit() && asm_.Commit();
    if (!committed) asm_.Discard();
    if (lock >= 0) ::close(lock);  // releases the lock
    return committed;
  }
  const std::string& error() const { return opa.ok() ? asm_.error() : opa.error(); }
};

// The EQU key: the name from its 2nd character on, read as hexadecimal.
std::int32_t EquKey(const std::string& name) { return ReadAsHex(Utf8Mid(name, 2)); }

void WriteEquSection(Listing& listing, std::vector<std::string>& names) {
  const std::size_t n = names.size();
  std::vector<std::int32_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = EquKey(names[i]);
  if (n <= 256) {
    // The exchange sort of the listing's own rule, for the names of banks 0 and 1.
    for (std::size_t o = 0; o < n; ++o) {
      for (std::size_t i = 0; i + 1 < n; ++i) {
        if (keys[i] > keys[o]) {
          std::swap(keys[i], keys[o]);
          std::swap(names[i], names[o]);
        }
      }
    }
  } else {
    // Up to 4096 names of 32 banks: the same ascending order, without the exchange sort's n².
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sortedNames(n);
    std::vector<std::int32_t> sortedKeys(n);
    for (std::size_t i = 0; i < n; ++i) {
      sortedNames[i] = std::move(names[order[i]]);
      sortedKeys[i] = keys[order[i]];
    }
    names = std::move(sortedNames);
    keys = std::move(sortedKeys);
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::string line = names[i] + "                      EQU                      0";
    AppendHexDigits(line, static_cast<std::uint32_t>(keys[i]));
    listing.Both(line + "H");
  }
}

// The addresses that the body treats apart, which depend on the core.
struct CoreAddresses {
  Core core;
  // ORG lines stand always before 0000 and 0004, and on the mid-range core before 2000 and 2100.
  bool IsFixedOrg(std::uint16_t a) const {
    return a == 0x0000 || a == 0x0004 || (core == Core::MidRange && (a == 0x2100 || a == 0x2000));
  }
  // The mid-range words at FF80-FF87 are only a comment in the listing: no ORG line, and no
  // previous entry. On the enhanced core (and beyond byte address FFFF) they are data words.
  bool IsComment(std::uint16_t a) const { return core == Core::MidRange && a >= 0xFF80 && a <= 0xFF87; }
  // The listing leaves stored mid-range words at 2008 out (a second configuration word of the
  // devices of the device list, which their assembler would refuse); on the enhanced core 2008 is
  // program memory.
  bool IsLeftOut(std::uint16_t a) const { return core == Core::MidRange && a == 0x2008; }
  // The configuration word of the mid-range core, which is never a body line.
  bool IsConfig(std::uint16_t a) const { return core == Core::MidRange && a == 0x2007; }
  // Whether a stored word at `a` is written as a body line: all but the comment, the word left out
  // and the configuration word, which all lie from 2000 up, so one test passes a program's words.
  bool InBody(std::uint16_t a, bool beyond16Bits) const {
    return a < 0x2000 || (!(IsComment(a) && !beyond16Bits) && !IsLeftOut(a) && !IsConfig(a));
  }
};

// Where the body writes an ORG line, so that every word is assembled at its own address: before
// the first entry written and before every entry whose address is not the one after the previous
// entry's (a gap, a table at 0200H, a bootloader, the EEPROM at 2100H or F000H), and always before
// the core's fixed addresses. Continuity goes by the image's addresses: the two words that a TRIS
// rewrite adds on purpose do not count. An entry that assembles to no word (the empty text of the
// first 0001 word) gets its ORG line by the same test but is not the previous entry of the next
// one. The run's word step follows the rule, where a new block also makes PCLATH unknown, and
// marks the entries that the body then writes an ORG line before.
class OrgRule {
 public:
  explicit OrgRule(CoreAddresses addresses) : addresses_(addresses) {}
  bool NeedsOrg(std::uint16_t a) const { return a != next_ || addresses_.IsFixedOrg(a); }
  void Written(std::uint16_t a) { next_ = std::uint32_t{a} + 1; }

 private:
  CoreAddresses addresses_;
  std::uint32_t next_ = kNone;  // the address after the last entry written; past FFFF none follows
  static constexpr std::uint32_t kNone = 0x10000;  // before the first entry, and after FFFF
};

// A configuration word's __CONFIG line, which goes into the header at once; apart from the word
// step, which stays small.
[[gnu::noinline]] void WriteConfigLine(Listing& listing, const std::string& configLine) {
  listing.Both(std::string(28, ' ') + configLine);
}

// The ORG line before the entry at `a`: its 4 digits, and a leading 0 where the first is a letter
// (an assembler reads C000H as a name). All ASCII, so the same bytes in either encoding.
class OrgLine {
 public:
  OrgLine() { std::memcpy(line_, "                         ORG                      ", kPrefix); }
  std::string_view For(std::uint16_t a) {
    std::size_t n = kPrefix;
    if (a >= 0xA000) line_[n++] = '0';
    PutHex4(line_ + n, a);
    n += 4;
    std::memcpy(line_ + n, "H\r\n", 3);
    return {line_, n + 3};
  }

 private:
  static constexpr std::size_t kPrefix = 50;
  char line_[64];
};

// EQU lines for the label targets where no written entry stands (a call into memory the image does
// not hold), so that every label the body uses is defined; in ascending order of address.
// `written`: the addresses of the entries that have a body line (every stored word but those left
// out), which the word step collects.
void WriteLabelEquLines(Listing& listing, const AddressSet& written, const AddressSet& targets) {
  targets.ForEach([&](std::uint16_t target) {
    if (written.Contains(target)) return;
    std::string line = "LBL";
    AppendHexDigits(line, target, 4);
    line += "                      EQU                      0";
    AppendHexDigits(line, target);
    listing.Both(line + "H");
  });
}

// The body's instruction texts, each made and encoded once. A word's text depends only on its
// kind, its bank (its target for a jump or branch) and its 14 bits, and the register names stay as they are for the whole body, so
// the words of a large image share a few thousand texts. One slot per bank and bits keeps the
// text of the first kind met there; another kind on the same bits (the first 0001 word of a run,
// a data word) is made anew each time. A text is kept with the CR LF that ends its line. A body of
// fewer than kLongBody words repeats too little to pay for the table, whose pages cost more to
// touch than its texts cost to make; it makes every text anew.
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
              entry.instruction().kind, entry.instruction().bank, entry.instruction().target};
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
              entry.instruction().kind, entry.instruction().bank, entry.bits, entry.instruction().target};
    ++extrasUsed_;
    return Ref(extra->offset, extra->length);
  }

  // Empty while its length is 0: a kept text holds at least its CR LF. An empty slot whose text
  // found no room has offset kNotKept, so its text is not made again only to be refused.
  struct Slot {
    static constexpr std::uint32_t kNotKept = 0xFFFFFFFF;
    std::uint32_t offset;
    std::uint16_t length;
    std::uint8_t kind;
    std::uint8_t bank;
    std::uint16_t target;  // a CALL's, GOTO's or BRA's target: the same bits elsewhere make another text
    bool Holds(const ListingEntry& entry) const {
      return kind == entry.instruction().kind && bank == entry.instruction().bank && target == entry.instruction().target;
    }
  };
  static_assert(sizeof(Slot) == 12);

  // A kept text beyond its slot's, found by its whole key; empty while its length is 0.
  struct Extra {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint8_t kind;
    std::uint8_t bank;
    std::uint16_t bits;
    std::uint16_t target;
    bool Holds(const ListingEntry& entry) const {
      return bits == entry.bits && kind == entry.instruction().kind && bank == entry.instruction().bank &&
             target == entry.instruction().target;
    }
  };
  static_assert(sizeof(Extra) == 12);

 public:
  static constexpr std::size_t kSlotBytes = kSlots * sizeof(Slot);
  static constexpr std::size_t kTableBytes = kSlotBytes + kExtras * sizeof(Extra);

 private:
  static std::size_t Key(const ListingEntry& entry) {
    return (std::size_t{entry.instruction().bank & 1u} << 14) | (entry.bits & 0x3FFF);
  }
  static std::size_t ExtraIndex(const ListingEntry& entry) {
    const std::uint64_t key = entry.bits | std::uint64_t{entry.instruction().kind} << 16 |
                              std::uint64_t{entry.instruction().bank} << 24 | std::uint64_t{entry.instruction().target} << 32;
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

// A body line: its fixed start (in the opa file "B", the address, 20 spaces, the 14 bits and 20
// spaces; in the asm file 25 spaces or "LBL", the address and 18 spaces; all ASCII, so the same
// bytes in either encoding) and its text. The start is put as whole blocks of bytes, and a kept
// text of a line written straight into the file's buffer is copied as one block of
// BodyTexts::kTextSlack bytes, of which only its own count: no branch depends on the word, which
// in a large image is as good as random.
class BodyLine {
  static constexpr std::size_t kOpaStart = 59;
  static constexpr std::size_t kAsmStart = 25;
  static constexpr std::size_t kBlock = BodyTexts::kTextSlack;

  // The opa line's start with address 0000 and bits 0, and room for the bits' blocks to run on.
  static constexpr auto kOpaTemplate = [] {
    std::array<char, 64> start{};
    for (char& c : start) c = ' ';
    start[0] = 'B';
    return start;
  }();
  // The characters '0' and '1' of every 7-bit value, highest bit first, and a space.
  static constexpr auto kSevenBitsAndSpace = [] {
    std::array<std::uint64_t, 128> table{};
    for (unsigned v = 0; v < 128; ++v) {
      std::uint64_t word = std::uint64_t{' '} << 56;
      for (unsigned b = 0; b < 7; ++b) word |= static_cast<std::uint64_t>(((v >> (6 - b)) & 1) ? '1' : '0') << (8 * b);
      table[v] = word;
    }
    return table;
  }();
  static constexpr std::uint64_t kSpaces = 0x2020202020202020u;

  // The opa start into out[0] to out[63] (the first kOpaStart bytes count). A baseline word has 12
  // bits: they stand where the 14 stand, and two more spaces keep the text in its column.
  static void PutOpaStart(char* out, std::uint16_t address, std::uint16_t bits, bool twelveBits) {
    std::memcpy(out, kOpaTemplate.data(), kOpaTemplate.size());
    PutHex4(out + 1, address);
    if (twelveBits) {
      std::memcpy(out + 25, &kSevenBitsAndSpace[(bits >> 5) & 0x7F], 8);
      std::memcpy(out + 32, &kSevenBitsAndSpace[(bits << 2) & 0x7C], 8);
      out[37] = ' ';
      out[38] = ' ';
      return;
    }
    std::memcpy(out + 25, &kSevenBitsAndSpace[(bits >> 7) & 0x7F], 8);
    std::memcpy(out + 32, &kSevenBitsAndSpace[bits & 0x7F], 8);
  }
  // The asm start into out[0] to out[31] (the first kAsmStart bytes count): "LBL" and the address
  // where `label`, spaces otherwise.
  static void PutAsmStart(char* out, std::uint16_t address, bool label) {
    char name[8] = {'L', 'B', 'L', '0', '0', '0', '0', ' '};
    PutHex4(name + 3, address);
    std::uint64_t start;
    std::memcpy(&start, name, 8);
    const std::uint64_t mask = std::uint64_t{0} - std::uint64_t{label};
    start = (start & mask) | (kSpaces & ~mask);
    std::memcpy(out, &start, 8);
    for (std::size_t at = 8; at < 32; at += 8) std::memcpy(out + at, &kSpaces, 8);
  }

 public:
  // Writes the opa line of `text` (with its CR LF) to `file`. A `kept` text (BodyTexts::Kept) of
  // at most kBlock bytes goes straight into the file's buffer, any other is appended as it is. A
  // file without a buffer (none was created) gets nothing, as with ListingFile::Append.
  template <typename File>
  static void Opa(File& file, std::uint16_t address, std::uint16_t bits, std::string_view text, bool kept,
                  bool twelveBits) {
    if (kept && text.size() <= kBlock) {
      char* const out = file.Room(kOpaStart + kBlock);
      if (!out) return;
      PutOpaStart(out, address, bits, twelveBits);
      std::memcpy(out + kOpaStart, text.data(), kBlock);
      file.Advance(kOpaStart + text.size());
      return;
    }
    char start[64];
    PutOpaStart(start, address, bits, twelveBits);
    file.AppendLine({start, kOpaStart}, text);
  }

  // The same for the asm line.
  template <typename File>
  static void Asm(File& file, std::uint16_t address, bool label, std::string_view text, bool kept) {
    if (kept && text.size() <= kBlock) {
      char* const out = file.Room(kAsmStart + kBlock);
      if (!out) return;
      PutAsmStart(out, address, label);
      std::memcpy(out + kAsmStart, text.data(), kBlock);
      file.Advance(kAsmStart + text.size());
      return;
    }
    char start[32];
    PutAsmStart(start, address, label);
    file.AppendLine({start, kAsmStart}, text);
  }
};

// Where a pass over the body stands: the next entry, the next TRIS word, and the labels not yet
// written. Where entries share an address (INHX8M addresses wrap, records overlap) only the first
// carries the label: an assembler refuses a label defined twice.
struct BodyPosition {
  explicit BodyPosition(const RunLocals& locals) : labels(locals.LabelTargetList) {}
  std::size_t entry = 0;
  std::size_t trisPosition = 0;
  AddressSet labels;
};

// Writes the body lines of the entries from `at` up to `end` to `opa` and to `asmFile` (a
// ListingFile, a PlacedWriter or a ByteCounter) and moves `at` on; a null one is left out.
template <typename OpaFile, typename AsmFile>
void WriteBodyLines(OpaFile* opa, AsmFile* asmFile, BodyPosition& at, std::size_t end,
                    const LargeVector<ListingEntry>& entries, const RunLocals& locals, const BodyTexts& texts,
                    bool exactWords) {
  const auto both = [&](std::string_view line) {
    if (opa) opa->WriteLine(line);
    if (asmFile) asmFile->WriteLine(line);
  };
  const auto& tris = locals.TrisAddressList;
  BodyTexts::Scratch scratch;
  const CoreAddresses addresses{locals.core};
  const bool twelveBits = locals.core == Core::Baseline;
  OrgLine orgLine;
  AddressSet& labels = at.labels;
  // The addresses that make an entry other than plain: the next TRIS word, and the word left out.
  constexpr std::uint32_t kNoAddress = 0x10000;
  const std::uint32_t leftOut = addresses.IsLeftOut(0x2008) ? 0x2008 : kNoAddress;
  for (; at.entry < end; ++at.entry) {
    const ListingEntry& entry = entries[at.entry];
    const std::uint16_t a = entry.address;
    const std::uint32_t nextTris = at.trisPosition < tris.size() ? tris[at.trisPosition] : kNoAddress;
    if (!entry.orgBefore() && a != nextTris && a != leftOut) {
      const std::string_view kept = texts.Kept(entry);
      if (!kept.empty()) {
        if (opa) BodyLine::Opa(*opa, a, entry.bits, kept, true, twelveBits);
        if (asmFile) BodyLine::Asm(*asmFile, a, labels.Take(a), kept, true);
        continue;
      }
    }
    const bool isTris = a == nextTris;
    if (addresses.IsLeftOut(a)) {
      // A TRIS word here still moves the read position on, or every later TRIS word would lose
      // its bank lines.
      if (isTris) ++at.trisPosition;
      continue;
    }
    if (entry.orgBefore()) {
      const std::string_view org = orgLine.For(a);
      if (opa) opa->Append(org);
      if (asmFile) asmFile->Append(org);
    }
    const bool bankLines = isTris && IsTrisRewrite(entry.instruction(), exactWords);
    if (bankLines) both(kBank1Line);

    const std::string_view textAndLineEnd = texts.Get(entry, scratch);
    if (opa) BodyLine::Opa(*opa, a, entry.bits, textAndLineEnd, false, twelveBits);
    if (asmFile) BodyLine::Asm(*asmFile, a, labels.Take(a), textAndLineEnd, false);

    if (bankLines) both(kBank0Line);
    if (isTris) ++at.trisPosition;
  }
}

// From this many words on, the body keeps its texts. With a core to spare the body is then
// written by two threads, each writing both files: the first the lines up to kFirstPart of the
// body, the second the rest. The second first counts the bytes of the first one's lines (which is
// quicker than writing them), and so knows where its own part of each file begins; it writes
// there while the first writes on from the header, and the writes into the files, the kernel's
// part, run side by side. Both read the same kept texts, so the bytes are those of one pass.
// Half the body each measured best (against 0.54, 0.58 and 0.65): the count is quick, and the
// first thread also starts the write-back of the file's beginning.
constexpr std::size_t kLongBody = 16384;
constexpr double kFirstPart = 0.5;

// Room for the texts of a long body. The room is address space: only the pages written are
// touched, for the largest image's random words about 1.1 MB.
constexpr std::size_t kTextRoom = std::size_t{3} << 20;

void WriteBody(Listing& listing, const LargeVector<ListingEntry>& entries, const RunLocals& locals,
               const BodyTexts& texts, bool exactWords, bool twoThreads) {
  BodyPosition whole(locals);
  if (entries.size() < kLongBody) {
    WriteBodyLines(&listing.opa, &listing.asm_, whole, entries.size(), entries, locals, texts, exactWords);
    return;
  }
  // The files' buffers share one block of large pages. Buffers of 1.5 MB in all keep the writes
  // few (about 60 for the largest listing), and each costs a system call that takes microseconds
  // on these machines.
  constexpr std::size_t kFileBuffers = std::size_t{1536} << 10;
  listing.bodyMemory = LargeBuffer(kFileBuffers);
  char* const memory = listing.bodyMemory.data();
  if (!twoThreads) {
    listing.opa.UseBuffer(memory, kFileBuffers / 2);
    listing.asm_.UseBuffer(memory + kFileBuffers / 2, kFileBuffers / 2);
    WriteBodyLines(&listing.opa, &listing.asm_, whole, entries.size(), entries, locals, texts, exactWords);
    return;
  }
  constexpr std::size_t kQuarter = kFileBuffers / 4;
  listing.opa.UseBuffer(memory, kQuarter);
  listing.asm_.UseBuffer(memory + kQuarter, kQuarter);
  const std::size_t split = static_cast<std::size_t>(static_cast<double>(entries.size()) * kFirstPart);
  const std::size_t opaStart = listing.opa.Position();
  const std::size_t asmStart = listing.asm_.Position();
  std::size_t opaEnd = 0;
  std::size_t asmEnd = 0;
  std::exception_ptr firstFailure;
  {
    const std::jthread first([&] {
      try {
        BodyPosition head(locals);
        WriteBodyLines(&listing.opa, &listing.asm_, head, split, entries, locals, texts, exactWords);
        listing.opa.StartWriteBack();
        listing.asm_.StartWriteBack();
      } catch (...) {
        firstFailure = std::current_exception();
      }
    });
    BodyPosition rest(locals);
    ByteCounter opaCount(listing.opa);
    ByteCounter asmCount(listing.asm_);
    WriteBodyLines(&opaCount, &asmCount, rest, split, entries, locals, texts, exactWords);
    PlacedWriter opaRest(listing.opa, opaStart + opaCount.bytes(), memory + 2 * kQuarter, kQuarter);
    PlacedWriter asmRest(listing.asm_, asmStart + asmCount.bytes(), memory + 3 * kQuarter, kQuarter);
    WriteBodyLines(&opaRest, &asmRest, rest, entries.size(), entries, locals, texts, exactWords);
    opaEnd = opaRest.Finish();
    asmEnd = asmRest.Finish();
    opaRest.StartWriteBack();
    asmRest.StartWriteBack();
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
  // Both parts are in the files; the listing goes on after the second.
  listing.opa.SeekTo(opaEnd);
  listing.asm_.SeekTo(asmEnd);
}

std::atomic<RunThreads> runThreads{RunThreads::Auto};

// Whether a run may use a second thread. A second thread pays only when a core is free for it:
// on a busy machine it takes its time from the other work and adds its own, and the run was
// measured slower so (docs/performance.md). Free means the last minute's load average, which
// counts the run itself, below the number of cores less one half.
bool UseTwoThreads() {
  switch (runThreads.load(std::memory_order_relaxed)) {
    case RunThreads::One:
      return false;
    case RunThreads::Two:
      return true;
    case RunThreads::Auto:
      break;
  }
  cpu_set_t cores;
  struct sysinfo info {};
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0 || ::sysinfo(&info) != 0) return false;
  const double load = static_cast<double>(info.loads[0]) / (1 << SI_LOAD_SHIFT);
  return CPU_COUNT(&cores) >= 2 && load < CPU_COUNT(&cores) - 0.5;
}

// Walks the input and hands every word to `wordStep`, as WalkHexRecords does: ASCII input as its
// bytes, any other as its decoded lines.
template <typename WordStep>
WalkResult WalkInput(const InputText& input, Layout layout, WordStep&& wordStep, const AddressRules& rules,
                     std::size_t& failedLine) {
  return input.ascii() ? WalkHexRecords(input.bytes(), layout, wordStep, rules, &failedLine)
                       : WalkHexRecords(input.decoded(), layout, wordStep, rules, &failedLine);
}

// A run that stopped at a failure it reported, with the box's title and text.
RunOutcome Stopped(RunFailure failure, const std::string& file, const char* title, const char* text) {
  RunOutcome outcome;
  outcome.kind = RunOutcome::Stopped;
  outcome.failure = failure;
  outcome.file = file;
  outcome.title = title;
  outcome.message = text;
  return outcome;
}

// A file that could not be read or written: the file, the system's reason, and the English line
// that names both.
RunOutcome FileError(RunFailure failure, const std::string& path, const std::string& reason) {
  const char* what = "";
  switch (failure) {
    case RunFailure::InputUnreadable: what = "Cannot read the input file"; break;
    case RunFailure::RegisterFileUnreadable: what = "Cannot read the register file"; break;
    case RunFailure::ListingNotCreated: what = "Cannot create"; break;
    default: what = "Cannot write"; break;
  }
  RunOutcome outcome = Stopped(failure, path, "", "");
  outcome.kind = RunOutcome::FileError;
  outcome.reason = reason;
  outcome.message = std::string(what) + " " + SanitizeUtf8(path) + ": " + reason;
  return outcome;
}

RunOutcome ListingWriteError(const std::string& folder, const std::string& reason) {
  RunOutcome outcome = FileError(RunFailure::ListingNotWritten, folder.empty() ? "." : folder, reason);
  outcome.message = "Cannot write the listing in " + SanitizeUtf8(outcome.file) + ": " + reason;
  return outcome;
}

}  // namespace

void SetRunThreads(RunThreads threads) { runThreads.store(threads, std::memory_order_relaxed); }

RunOutcome Disassembler(const RunRequest& request, RunState& state, UserInterface& ui) {
  const RunOptions& options = request.options;
  RunLocals locals;
  locals.DeviceName = options.Combo1;
  const std::string& deviceName = locals.DeviceName;

  // The input, whole, before anything is created.
  std::string error;
  InputText input;
  if (!ReadInput(request.InputPath, input, error)) {
    return FileError(RunFailure::InputUnreadable, request.InputPath, error);
  }
  // The register file is read now too, so that a missing one touches no listing file; only the
  // device's section is kept.
  const std::string& registerPath = request.RegisterFile;
  std::string registerSection;
  if (request.BuiltInRegisters) {
    RegisterSectionReader reader(deviceName);
    reader.Take(DefaultRegisterFileBytes());
    registerSection = reader.Finish();
  } else if (!ReadRegisterSection(registerPath, deviceName, registerSection, error)) {
    return FileError(RunFailure::RegisterFileUnreadable, registerPath, error);
  }

  Listing listing(options.encoding);
  const std::string opaPath = request.OutputFolder + "Disassembler.opa";
  const std::string asmPath = request.OutputFolder + "Disassembler.asm";
  // Neither file is replaced unless both can be: a Disassembler.asm that cannot be created must
  // not cost the user the old Disassembler.opa.
  // The input and the register file are the user's: a listing is never written over either. Each
  // path is looked at once, a file read only where a listing already exists.
  struct Looked {
    bool exists = false;
    struct stat st {};
  };
  const auto look = [](const std::string& path) {
    Looked l;
    l.exists = ::stat(path.c_str(), &l.st) == 0;
    return l;
  };
  const std::string* const listingPaths[] = {&opaPath, &asmPath};
  const Looked listings[] = {look(opaPath), look(asmPath)};
  const std::string* const sourcePaths[] = {&request.InputPath, &registerPath};
  std::optional<Looked> sources[2];
  for (std::size_t i = 0; i < 2; ++i) {
    if (!listings[i].exists) continue;
    for (std::size_t j = 0; j < 2; ++j) {
      if (!sources[j]) sources[j] = look(*sourcePaths[j]);
      if (sources[j]->exists && sources[j]->st.st_dev == listings[i].st.st_dev &&
          sources[j]->st.st_ino == listings[i].st.st_ino) {
        return FileError(RunFailure::ListingNotCreated, *listingPaths[i],
                         "it is the file being read, " + SanitizeUtf8(*sourcePaths[j]));
      }
    }
  }
  // A folder where a listing belongs would only fail the rename at the end of the run.
  for (std::size_t i = 0; i < 2; ++i) {
    if (listings[i].exists && S_ISDIR(listings[i].st.st_mode)) {
      return FileError(RunFailure::ListingNotCreated, *listingPaths[i], std::strerror(EISDIR));
    }
  }
  if (!listing.opa.Create(opaPath)) return FileError(RunFailure::ListingNotCreated, opaPath, listing.opa.error());
  if (!listing.asm_.Create(asmPath)) return FileError(RunFailure::ListingNotCreated, asmPath, listing.asm_.error());

  const std::string subtitle = options.Text1.empty() ? kDefaultSubtitle : options.Text1;
  const std::string includeFileName =
      options.Text2.empty() ? "P" + Utf8Mid(deviceName, 4) + ".inc" : options.Text2;

  if (!LoadRegisterTable(registerSection, deviceName, state.registers)) {
    ui.ReportFailure(kRegisterFailureTitle, kRegisterFailureText);
    if (!listing.Close(request.OutputFolder)) return ListingWriteError(request.OutputFolder, listing.error());
    return Stopped(RunFailure::NoRegisterSection, registerPath, kRegisterFailureTitle, kRegisterFailureText);
  }

  for (const std::string& line : kHeader) listing.Both(line);
  // Control characters would break the header's lines; the values themselves stay as they are.
  listing.Both("                         TITLE                       \"<" +
               ReplaceControlCharacters(SanitizeUtf8(request.InputPath)) + ">\"");
  listing.Both("                         SUBTITLE                    \"<" +
               ReplaceControlCharacters(subtitle) + ">\"");
  listing.Both("                         LIST                        P=" +
               ReplaceControlCharacters(Utf8Mid(deviceName, 4)));
  listing.Both("                         INCLUDE                     \"" +
               ReplaceControlCharacters(includeFileName) + "\"");
  listing.Both("");

  // The layout: INHX16 when it is selected or "PICEE" is ticked.
  const int fileType = (options.FileT1 || options.Check4) ? 1 : 0;

  locals.core = CoreOf(deviceName);
  locals.baseline = FindBaselineDevice(deviceName);
  LargeVector<ListingEntry> entries;
  entries.reserve(input.size() * 8);
  std::size_t failedLine = 0;
  // The body's ORG lines, followed here already: what PCLATH holds is forgotten where one starts a
  // new block. The mid-range words at 2007 and 2008 are never written as body lines.
  const CoreAddresses addresses{locals.core};
  OrgRule blocks(addresses);
  // Inlined into the walk, which calls it for every word.
  AddressSet withBodyLine;  // for the label EQU lines
  const auto wordStep = [&](std::uint16_t address, std::uint16_t bits,
                            bool beyond16Bits) __attribute__((always_inline)) {
    locals.beyond16Bits = beyond16Bits;
    const bool inBody = addresses.InBody(address, beyond16Bits);
    const bool orgBefore = inBody && blocks.NeedsOrg(address);
    if (orgBefore) locals.pages.Forget();
    const DecodeResult decoded = DecodeWord(address, bits, state, locals, options, ui);
    if (!decoded.store) {
      WriteConfigLine(listing, locals.configLine);
      return;
    }
    entries.push_back({address, bits, decoded.instruction, orgBefore});
    if (!addresses.IsLeftOut(address)) withBodyLine.Insert(address);
    if (inBody && WritesAWord(decoded.instruction, options.exactWords)) blocks.Written(address);
  };
  const WalkResult walked =
      WalkInput(input, LayoutOf(fileType, options.Check4), wordStep, AddressRulesFor(locals.core), failedLine);
  if (walked != WalkResult::Completed) {
    const FailureText failure = WalkFailureText(walked);
    ui.ReportFailureAtLine(failedLine, failure.title, failure.text);
    if (!listing.Close(request.OutputFolder)) return ListingWriteError(request.OutputFolder, listing.error());
    RunOutcome stopped = Stopped(RunFailure::HexRecords, request.InputPath, failure.title, failure.text);
    stopped.line = failedLine;
    return stopped;
  }
  // The input is all in the stored words now; its pages go back before the body takes its own.
  input = InputText();

  listing.Both(";  ＭＥＳＳＡＧＥ ：" + std::to_string(state.MessageCount));
  listing.Both(";  ＥＲＲＯＲ     ：" + std::to_string(state.ErrorCount));
  // The window's options name mid-range bits: a baseline image without a configuration word gets no
  // __CONFIG line, and so reassembles without one.
  if (!locals.ConfigLineWritten && locals.core != Core::Baseline) {
    state.OscillatorName = OscillatorNameFrom(options, state.OscillatorName);
    listing.Both(std::string(28, ' ') + ComposeConfigLine(options, deviceName, state.OscillatorName));
  }
  WriteEquSection(listing, locals.UserRegisterList);
  WriteLabelEquLines(listing, withBodyLine, locals.LabelTargetList);
  listing.Both("");
  // A long body keeps its texts (BodyTexts).
  LargeBuffer textMemory;
  std::optional<BodyTexts> texts;
  if (entries.size() >= kLongBody) {
    textMemory = LargeBuffer(BodyTexts::kTableBytes + kTextRoom);
    texts.emplace(state.registers, listing.opa, options.exactWords, textMemory.data(), textMemory.size());
    BodyTexts::Scratch scratch;
    texts->KeepAll(entries, scratch);
  } else {
    texts.emplace(state.registers, listing.opa, options.exactWords, nullptr, 0);  // each text made anew
  }
  const bool twoThreads = UseTwoThreads();
  WriteBody(listing, entries, locals, *texts, options.exactWords, twoThreads);
  listing.Both(kEndLine);

  if (!listing.Close(request.OutputFolder)) {
    return FileError(RunFailure::ListingNotWritten, listing.opa.ok() ? asmPath : opaPath, listing.error());
  }
  RunOutcome completed;
  completed.deviceName = deviceName;
  completed.listingPath = asmPath;
  return completed;
}

}  // namespace hitaki
