// The body of the listing: for every stored word a line in each file, with the ORG lines and the
// TRIS rewrite's lines (tris_rewrite.h) between them. What stands where is decided once per entry
// (BodyPlan); the plain way writes it line by line as the rule reads (PlainOpaLine, PlainAsmLine),
// the fast way lays out the same bytes from the same columns (BodyColumns; a test holds the two
// ways to the same bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "body_texts.h"
#include "large_buffer.h"
#include "listing.h"
#include "listing_entry.h"
#include "register_table.h"
#include "tracker.h"

namespace hitaki {

// The columns of a word's two lines, which both ways lay out:
//   Disassembler.opa: "B" and the address's 4 digits, spaces up to kOpaBits, the word's bits (14,
//                     or 12 on the baseline core) as "0" and "1", spaces up to kOpaText, the text;
//   Disassembler.asm: "LBL" and the address's 4 digits where the word is a label target, else
//                     spaces, up to kAsmText; the text.
struct BodyColumns {
  static constexpr std::size_t kOpaBits = 25;
  static constexpr std::size_t kOpaText = 59;
  static constexpr std::size_t kAsmText = 25;
};

// The two lines of one word, each without its CR LF.
std::string PlainOpaLine(std::uint16_t address, std::uint16_t bits, std::string_view text, int width = 14);
std::string PlainAsmLine(std::uint16_t address, bool label, std::string_view text);

// From this many words on, the body keeps its texts (BodyTexts) and may be written by two threads.
inline constexpr std::size_t kLongBody = 16384;

// Room for the texts of a long body. The room is address space: only the pages written are
// touched (docs/performance.md).
inline constexpr std::size_t kTextRoom = std::size_t{3} << 20;

// The body's texts as a run keeps them (BodyTexts): a long body's kept in `memory`, which this
// sizes, each entry then referring to its text; a short body's made anew line by line.
BodyTexts KeepBodyTexts(LargeVector<ListingEntry>& entries, const RegisterTables& registers,
                        const ListingFile& encoder, bool exactWords, LargeBuffer& memory);

// How the body is written: the plain way, line by line as the rule reads (a test's reference), or
// the fast way, which the run takes.
enum class BodyWay { Plain, Fast };

// What the body is written from: the stored words, what the tracker collected (the
// label targets, the core), the register names and the kept texts.
class BodyWriter {
 public:
  BodyWriter(const LargeVector<ListingEntry>& entries, const RunLocals& locals, const RegisterTables& registers,
             const BodyTexts& texts, bool exactWords)
      : entries_(entries), locals_(locals), registers_(registers), texts_(texts), exactWords_(exactWords) {}

  // Writes the body to both files of `listing`. The fast way writes a long body with two threads
  // when `twoThreads`; the bytes are the same every way.
  void Write(Listing& listing, BodyWay way, bool twoThreads) const;

 private:
  struct Position;
  class BodyPlan;
  void WritePlain(Listing& listing) const;
  void WriteFast(Listing& listing, bool twoThreads) const;
  template <typename OpaFile, typename AsmFile>
  void FastLines(OpaFile* opa, AsmFile* asmFile, Position& at, std::size_t end) const;

  const LargeVector<ListingEntry>& entries_;
  const RunLocals& locals_;
  const RegisterTables& registers_;
  const BodyTexts& texts_;
  bool exactWords_;
};

}  // namespace hitaki
