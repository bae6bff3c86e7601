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

namespace hitaki {
namespace {

constexpr const char* kBank1Line = "                         BSF                      STATUS,RP0";
constexpr const char* kBank0Line = "                         BCF                      STATUS,RP0";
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
  line.append(20, ' ');
  for (int bit = width - 1; bit >= 0; --bit) line += ((bits >> bit) & 1) ? '1' : '0';
  line.append(static_cast<std::size_t>(34 - width), ' ');
  line += text;
  return line;
}

std::string PlainAsmLine(std::uint16_t address, bool label, std::string_view text) {
  std::string line;
  if (label) {
    line = "LBL";
    AppendHexDigits(line, address, 4);
  } else {
    line.append(7, ' ');
  }
  line.append(18, ' ');
  line += text;
  return line;
}

// Where a pass over the body stands: the next entry, the next TRIS word, and the labels not yet
// written. Where entries share an address (INHX8M addresses wrap, records overlap) only the first
// carries the label: an assembler refuses a label defined twice.
struct BodyWriter::Position {
  explicit Position(const RunLocals& locals) : labels(locals.LabelTargetList) {}
  std::size_t entry = 0;
  std::size_t trisPosition = 0;
  AddressSet labels;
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

// The rule, entry by entry: the word left out (2008 of the mid-range core) gets no line; an ORG
// line where the word step marked one; a TRIS rewrite between the bank lines; the word's two lines.
void BodyWriter::WritePlain(Listing& listing) const {
  const CoreAddresses addresses{locals_.core};
  const std::vector<std::uint16_t>& tris = locals_.TrisAddressList;
  Position at(locals_);
  for (; at.entry < entries_.size(); ++at.entry) {
    const ListingEntry& entry = entries_[at.entry];
    const std::uint16_t a = entry.address;
    // The TRIS list holds the TRIS words' addresses in the order the walk met them.
    const bool isTris = at.trisPosition < tris.size() && tris[at.trisPosition] == a && IsTrisWord(entry.instruction());
    if (isTris) ++at.trisPosition;
    if (addresses.IsLeftOut(a)) continue;
    if (entry.orgBefore()) listing.Both(PlainOrgLine(a));
    const bool bankLines = isTris && IsTrisRewrite(entry.instruction(), exactWords_);
    if (bankLines) listing.Both(kBank1Line);
    const std::string text = InstructionText(entry.instruction(), entry.bits, registers_, exactWords_);
    listing.opa.WriteLine(PlainOpaLine(a, entry.bits, text, BitsPerWord(locals_.core)));
    listing.asm_.WriteLine(PlainAsmLine(a, at.labels.Take(a), text));
    if (bankLines) listing.Both(kBank0Line);
  }
}

// The fast body line: the same bytes as PlainBodyLine. The start is put as whole blocks of bytes
// (all ASCII, so the same in either encoding), and a kept text of a line written straight into the
// file's buffer is copied as one block of BodyTexts::kTextSlack bytes, of which only its own count:
// no branch depends on the word, which in a large image is as good as random.
namespace {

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

  // The opa start into out[0] to out[63] (the first kOpaStart bytes count). A baseline word's 12
  // bits stand where the 14 stand, and two more spaces keep the text in its column.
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
// ListingFile, a PlacedWriter or a ByteCounter); `at` moves on. A plain entry with a kept text
// takes the shortest way; every other takes the rule's steps.
template <typename OpaFile, typename AsmFile>
void BodyWriter::FastLines(OpaFile* opa, AsmFile* asmFile, Position& at, std::size_t end) const {
  const auto both = [&](std::string_view line) {
    if (opa) opa->WriteLine(line);
    if (asmFile) asmFile->WriteLine(line);
  };
  const auto& tris = locals_.TrisAddressList;
  BodyTexts::Scratch scratch;
  const CoreAddresses addresses{locals_.core};
  const bool twelveBits = BitsPerWord(locals_.core) == 12;
  OrgLine orgLine;
  AddressSet& labels = at.labels;
  // The addresses that make an entry other than plain: the next TRIS word, and the word left out.
  constexpr std::uint32_t kNoAddress = 0x10000;
  const std::uint32_t leftOut = addresses.IsLeftOut(0x2008) ? 0x2008 : kNoAddress;
  for (; at.entry < end; ++at.entry) {
    const ListingEntry& entry = entries_[at.entry];
    const std::uint16_t a = entry.address;
    const std::uint32_t nextTris = at.trisPosition < tris.size() ? tris[at.trisPosition] : kNoAddress;
    if (!entry.orgBefore() && a != nextTris && a != leftOut) {
      const std::string_view kept = texts_.Kept(entry);
      if (!kept.empty()) {
        if (opa) BodyLine::Opa(*opa, a, entry.bits, kept, true, twelveBits);
        if (asmFile) BodyLine::Asm(*asmFile, a, labels.Take(a), kept, true);
        continue;
      }
    }
    // Where entries share an address (records that overlap, PICEE lines), the TRIS word is the
    // entry of the TRIS row, whichever of them was stored first.
    const bool isTris = a == nextTris && IsTrisWord(entry.instruction());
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
    const bool bankLines = isTris && IsTrisRewrite(entry.instruction(), exactWords_);
    if (bankLines) both(kBank1Line);

    const std::string_view textAndLineEnd = texts_.Get(entry, scratch);
    if (opa) BodyLine::Opa(*opa, a, entry.bits, textAndLineEnd, false, twelveBits);
    if (asmFile) BodyLine::Asm(*asmFile, a, labels.Take(a), textAndLineEnd, false);

    if (bankLines) both(kBank0Line);
    if (isTris) ++at.trisPosition;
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
