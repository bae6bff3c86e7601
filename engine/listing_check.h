// The listing checks itself: the instruction texts that Disassembler.asm holds are put back into
// words (the instruction tables read the other way: an assembler for exactly the lines that the
// listing writes, no more) and compared with every word of the image, program, ID, configuration
// and EEPROM words alike. A difference is explained by the designed rewrite that makes it (the TRIS
// rewrite, ignored bits, ...), or named as a fault of ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device_list.h"
#include "large_buffer.h"
#include "register_table.h"

namespace hitaki {

class ListingFile;

// Why words of the listing differ from the image's.
enum class CheckReason : std::uint8_t {
  TrisRewrite,        // the TRIS rewrite's three words, and the words after it up to the next ORG line
  IgnoredBits,        // bits the instruction ignores (3FFF as ADDLW 0FFH, CLRW, NOP, RETLW)
  FirstOne,           // the first 0001 word of a run, written as an empty line
  LeftOut,            // the mid-range word at 2008, left out of the listing
  ConfigComment,      // the mid-range words at FF80-FF87, a comment only
  ConfigFromOptions,  // the configuration word written from the options (--config window)
  OptionsConfigLine,  // the options' __CONFIG line where the image holds no configuration word
  WrittenTwice,       // a word written again at an address the listing already holds
  TrisOverlap,        // the same, by the words that a TRIS rewrite shifted into the next block
  // A fault of ours: no rule explains these.
  Differs,         // the listing gives another word
  Missing,         // the listing gives no word where the image has one
  Extra,           // the listing gives a word where the image has none
  UnreadableLine,  // a line the check cannot read back (an unknown name, mnemonic or operand)
};

// True for the reasons that name a fault of ours.
constexpr bool IsFault(CheckReason reason) { return reason >= CheckReason::Differs; }

// A run of addresses, first to last.
struct AddressRange {
  std::uint16_t first;
  std::uint16_t last;
};

// The words of one explanation: how many, where (the first few ranges of their addresses), and
// what they were.
struct CheckGroup {
  CheckReason reason;
  std::size_t words = 0;
  std::vector<AddressRange> places;
  bool morePlaces = false;              // places beyond those kept
  std::vector<AddressRange> rewrites;   // TrisRewrite, TrisOverlap: the TRIS words' addresses
  bool moreRewrites = false;
  std::uint16_t imageWord = 0;  // IgnoredBits: the image's word; Differs: the first one's
  std::uint16_t listedWord = 0; // Differs: the listing's word of the first one
  std::string text;             // IgnoredBits: the listing's text; UnreadableLine: the first line
  std::size_t line = 0;         // UnreadableLine: the first line's number (from 1)
};

// What the check found: the image's words (one an address), how many the listing gives back, and
// the groups of the others in the order of their first address.
struct ListingCheck {
  bool ran = false;
  std::size_t words = 0;
  std::size_t givenBack = 0;
  std::vector<CheckGroup> groups;

  bool AllGivenBack() const { return ran && groups.empty() && givenBack == words; }
};

// The image as the walk handed it over: a word written again at an address replaces the earlier
// one, as a device programmer takes it. Addresses are word addresses.
class ImageWords {
 public:
  ImageWords();
  void Put(std::uint16_t address, std::uint16_t bits);
  bool Has(std::uint16_t address) const { return (present_[address >> 6] >> (address & 63)) & 1; }
  std::uint16_t At(std::uint16_t address) const { return words_[address]; }
  // The addresses 64 * chunk to 64 * chunk + 63 that hold a word, one a bit.
  std::uint64_t PresentBits(std::size_t chunk) const { return present_[chunk]; }
  std::size_t size() const { return count_; }

 private:
  static constexpr std::size_t kWordBytes = 0x10000 * sizeof(std::uint16_t);
  static constexpr std::size_t kPresentBytes = 0x10000 / 8;
  // Asked for as a large buffer, so that its fresh memory costs one page fault, not 34.
  LargeBuffer memory_;
  std::uint16_t* words_ = nullptr;
  std::uint64_t* present_ = nullptr;
  std::size_t count_ = 0;
};

// What the check knows of the run besides the listing's text.
struct CheckContext {
  Core core = Core::MidRange;
  std::string deviceName;
  const RegisterTables* registers = nullptr;
  const ListingFile* encoder = nullptr;  // names beyond ASCII are looked up as the file holds them
  bool configFromOptions = false;        // the configuration word's line was made from the options
};

// Reads `asmText` (Disassembler.asm as written: its encoding, CR LF) back into words and compares
// them with `image`. Never fails: a line it cannot read is a group of its own.
ListingCheck CheckListing(std::string_view asmText, const ImageWords& image, const CheckContext& context);

// The check as hitaki-cli says it, one line each: "the listing gives back all 12 words", or how
// many it gives back and then a line for each group ("3 words: the TRIS rewrite at 0012H").
std::vector<std::string> EnglishListingCheck(const ListingCheck& check);

}  // namespace hitaki
