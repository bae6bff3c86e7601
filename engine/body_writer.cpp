#include "body_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

#include "hex_text.h"
#include "instruction_text.h"
#include "listing_file.h"
#include "tris_rewrite.h"

namespace hitaki {
namespace {

constexpr const char* kOrgLineStart = "                         ORG                      ";

// The ORG line before the entry at `a`: its 4 digits, and a leading 0 where the first is a letter
// (an assembler reads C000H as a name).
std::string PlainOrgLine(std::uint16_t a) {
  std::string line = kOrgLineStart;
  if (a >= 0xA000) line += '0';
  AppendHexDigits(line, a, 4);
  return line + "H";
}

constexpr double kFirstPart = 0.5;  // of a long body, written by the first of two threads

}  // namespace

std::string PlainOpaLine(std::uint16_t address, std::uint16_t bits, std::string_view text, int width) {
  std::string line = "B";
  AppendHexDigits(line, address, 4);
  line.resize(BodyColumns::kOpaBits, ' ');
  for (int bit = width - 1; bit >= 0; --bit) line += ((bits >> bit) & 1) ? '1' : '0';
  line.resize(BodyColumns::kOpaText, ' ');
  line += text;
  return line;
}

std::string PlainAsmLine(std::uint16_t address, bool label, std::string_view text) {
  std::string line;
  if (label) {
    line = "LBL";
    AppendHexDigits(line, address, 4);
  }
  line.resize(BodyColumns::kAsmText, ' ');
  line += text;
  return line;
}

// Where a pass over the body stands: the next entry, and the labels not yet written. Where entries
// share an address (INHX8M addresses wrap, records overlap) only the first carries the label: an
// assembler refuses a label defined twice.
struct BodyWriter::Position {
  explicit Position(const RunLocals& locals) : labels(locals.LabelTargetList) {}
  std::size_t entry = 0;
  AddressSet labels;
};

// What the body writes for an entry besides the word's own two lines, decided here once for both
// ways: no line at all for the word left out (2008 of the mid-range core), an ORG line where the
// word step marked one, and the lines around a TRIS rewrite.
class BodyWriter::BodyPlan {
 public:
  BodyPlan(Core core, const RegisterTables& registers, bool exactWords)
      : addresses_{core}, registers_(registers), exactWords_(exactWords) {
    if (core == Core::MidRange && !exactWords) withLinesAround_ = TrisRow(core);
  }

  // True when the entry has its two lines and nothing else (the fast way's shortest path): tested
  // without unpacking the entry, since nearly every entry is such.
  bool OnlyItsLines(const ListingEntry& entry) const {
    return static_cast<int>(!entry.orgBefore()) & static_cast<int>(entry.address != leftOut_) &
           static_cast<int>(entry.what() != withLinesAround_);
  }
  bool LeftOut(const ListingEntry& entry) const { return addresses_.IsLeftOut(entry.address); }
  LinesAround Around(const ListingEntry& entry) const {
    return LinesAroundWord(entry.instruction(), entry.bits, registers_, exactWords_);
  }

 private:
  // The row of the TRIS rewrite in the mid-range table.
  static std::uint8_t TrisRow(Core core) {
    const DecodingTable& table = TableOf(core);
    std::uint8_t r = 0;
    while (r < table.size() && table.row(r).op != Op::TrisRewrite) ++r;
    return r;
  }

  CoreAddresses addresses_;
  const RegisterTables& registers_;
  bool exactWords_;
  std::uint32_t leftOut_ = addresses_.IsLeftOut(0x2008) ? 0x2008 : 0x10000;
  std::uint32_t withLinesAround_ = 0x100;  // the one entry kind that may have lines around it (what())
};

BodyTexts KeepBodyTexts(LargeVector<ListingEntry>& entries, const RegisterTables& registers,
                        const ListingFile& encoder, bool exactWords, LargeBuffer& memory) {
  if (entries.size() < kLongBody) return BodyTexts(registers, encoder, exactWords, nullptr, 0);
  memory = LargeBuffer(BodyTexts::kTableBytes + kTextRoom);
  BodyTexts texts(registers, encoder, exactWords, memory.data(), memory.size());
  BodyTexts::Scratch scratch;
  texts.KeepAll(entries, scratch);
  return texts;
}

void BodyWriter::Write(Listing& listing, BodyWay way, bool twoThreads) const {
  if (way == BodyWay::Plain) {
    WritePlain(listing);
  } else {
    WriteFast(listing, twoThreads);
  }
}

// The rule, entry by entry, as the plan decides: the lines before the word, its two lines, the
// lines after it.
void BodyWriter::WritePlain(Listing& listing) const {
  const BodyPlan plan(locals_.core, registers_, exactWords_);
  Position at(locals_);
  for (; at.entry < entries_.size(); ++at.entry) {
    const ListingEntry& entry = entries_[at.entry];
    const std::uint16_t a = entry.address;
    if (plan.LeftOut(entry)) continue;
    if (entry.orgBefore()) listing.Both(PlainOrgLine(a));
    const LinesAround around = plan.Around(entry);
    for (const std::string_view line : around.before) listing.Both(line);
    const std::string text = InstructionText(entry.instruction(), entry.bits, registers_, exactWords_);
    listing.opa.WriteLine(PlainOpaLine(a, entry.bits, text, BitsPerWord(locals_.core)));
    listing.asm_.WriteLine(PlainAsmLine(a, at.labels.Take(a), text));
    for (const std::string_view line : around.after) listing.Both(line);
  }
}

// The fast body line: the same bytes as PlainOpaLine and PlainAsmLine. The start is put as whole blocks of bytes
// (all ASCII, so the same in either encoding), and a kept text of a line written straight into the
// file's buffer is copied as one block of BodyTexts::kTextSlack bytes, of which only its own count:
// no branch depends on the word, which in a large image is as good as random.
namespace {

class BodyLine {
  static constexpr std::size_t kOpaBits = BodyColumns::kOpaBits;
  static constexpr std::size_t kOpaStart = BodyColumns::kOpaText;
  static constexpr std::size_t kAsmStart = BodyColumns::kAsmText;
  static_assert(kOpaBits + 14 + 1 <= kOpaStart && kOpaStart <= 64 && kAsmStart <= 32);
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

  // The opa start into out[0] to out[63] (the first kOpaStart bytes count). A baseline word's 12
  // bits stand where the 14 stand, and two more spaces keep the text in its column.
  static void PutOpaStart(char* out, std::uint16_t address, std::uint16_t bits, bool twelveBits) {
    std::memcpy(out, kOpaTemplate.data(), kOpaTemplate.size());
    PutHex4(out + 1, address);
    char* const at = out + kOpaBits;
    if (twelveBits) {
      std::memcpy(at, &kSevenBitsAndSpace[(bits >> 5) & 0x7F], 8);
      std::memcpy(at + 7, &kSevenBitsAndSpace[(bits << 2) & 0x7C], 8);
      at[12] = ' ';
      at[13] = ' ';
      return;
    }
    std::memcpy(at, &kSevenBitsAndSpace[(bits >> 7) & 0x7F], 8);
    std::memcpy(at + 7, &kSevenBitsAndSpace[bits & 0x7F], 8);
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

// The ORG line of the fast way, made in place.
class OrgLine {
 public:
  OrgLine() { std::memcpy(line_, kOrgLineStart, kPrefix); }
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

}  // namespace

// The fast way's lines of the entries from `at` up to `end`, to `opa` and to `asmFile` (a
// ListingFile, a PlacedWriter or a ByteCounter); `at` moves on. An entry with only its own lines
// and a kept text takes the shortest way; every other writes what the plan decides.
template <typename OpaFile, typename AsmFile>
void BodyWriter::FastLines(OpaFile* opa, AsmFile* asmFile, Position& at, std::size_t end) const {
  const auto both = [&](std::string_view line) {
    if (opa) opa->WriteLine(line);
    if (asmFile) asmFile->WriteLine(line);
  };
  const BodyPlan plan(locals_.core, registers_, exactWords_);
  BodyTexts::Scratch scratch;
  const bool twelveBits = BitsPerWord(locals_.core) == 12;
  OrgLine orgLine;
  AddressSet& labels = at.labels;
  for (; at.entry < end; ++at.entry) {
    const ListingEntry& entry = entries_[at.entry];
    const std::uint16_t a = entry.address;
    if (plan.OnlyItsLines(entry)) {
      const std::string_view kept = texts_.Kept(entry);
      if (!kept.empty()) {
        if (opa) BodyLine::Opa(*opa, a, entry.bits, kept, true, twelveBits);
        if (asmFile) BodyLine::Asm(*asmFile, a, labels.Take(a), kept, true);
        continue;
      }
    }
    if (plan.LeftOut(entry)) continue;
    if (entry.orgBefore()) {
      const std::string_view org = orgLine.For(a);
      if (opa) opa->Append(org);
      if (asmFile) asmFile->Append(org);
    }
    const LinesAround around = plan.Around(entry);
    for (const std::string_view line : around.before) both(line);
    const std::string_view textAndLineEnd = texts_.Get(entry, scratch);
    if (opa) BodyLine::Opa(*opa, a, entry.bits, textAndLineEnd, false, twelveBits);
    if (asmFile) BodyLine::Asm(*asmFile, a, labels.Take(a), textAndLineEnd, false);
    for (const std::string_view line : around.after) both(line);
  }
}

// The fast way. A long body gets file buffers of its own, which share one block of large pages;
// with two threads, each writes both files: the first the lines up to kFirstPart of the body, the
// second the rest. The second first counts the bytes of the first one's lines, and so knows where
// its own part of each file begins; it writes there while the first writes on from the header.
// Both read the same kept texts, so the bytes are those of one pass (docs/performance.md).
void BodyWriter::WriteFast(Listing& listing, bool twoThreads) const {
  const LargeVector<ListingEntry>& entries = entries_;
  Position whole(locals_);
  if (entries.size() < kLongBody) {
    FastLines(&listing.opa, &listing.asm_, whole, entries.size());
    return;
  }
  // Buffers of 1.5 MB in all keep the writes few.
  constexpr std::size_t kFileBuffers = std::size_t{1536} << 10;
  listing.bodyMemory = LargeBuffer(kFileBuffers);
  char* const memory = listing.bodyMemory.data();
  if (!twoThreads) {
    listing.opa.UseBuffer(memory, kFileBuffers / 2);
    listing.asm_.UseBuffer(memory + kFileBuffers / 2, kFileBuffers / 2);
    FastLines(&listing.opa, &listing.asm_, whole, entries.size());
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
        Position head(locals_);
        FastLines(&listing.opa, &listing.asm_, head, split);
        listing.opa.StartWriteBack();
        listing.asm_.StartWriteBack();
      } catch (...) {
        firstFailure = std::current_exception();
      }
    });
    Position rest(locals_);
    ByteCounter opaCount(listing.opa);
    ByteCounter asmCount(listing.asm_);
    FastLines(&opaCount, &asmCount, rest, split);
    PlacedWriter opaRest(listing.opa, opaStart + opaCount.bytes(), memory + 2 * kQuarter, kQuarter);
    PlacedWriter asmRest(listing.asm_, asmStart + asmCount.bytes(), memory + 3 * kQuarter, kQuarter);
    FastLines(&opaRest, &asmRest, rest, entries.size());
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

}  // namespace hitaki
