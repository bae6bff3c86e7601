// The body's two ways write the same bytes: the plain way, which states the rule line by line, and
// the fast way the run takes (kept texts written straight into the buffers, a long body on two
// threads). Short bodies make every text anew; long ones keep them. Every core, both encodings,
// with and without exact words.
#include "body_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "register_table.h"
#include "test_support.h"
#include "word_step.h"

namespace hitaki {
namespace {

using Words = std::vector<std::pair<std::uint16_t, std::uint16_t>>;  // address, bits

struct Body {
  std::string opa;
  std::string asm_;
};

struct Way {
  BodyWay way;
  bool twoThreads;
  const char* name;
};
constexpr Way kWays[] = {{BodyWay::Plain, false, "plain"}, {BodyWay::Fast, false, "fast"},
                         {BodyWay::Fast, true, "fast, two threads"}};

// A register section for `device` with names in banks 0 to 2 (a mid-range device then has four
// banks), the rest default names.
std::string Section(const std::string& device) {
  std::string section = SectionLineFor(device) + "\r\n";
  const std::pair<const char*, unsigned> names[] = {{"INDF", 0x00},   {"STATUS", 0x03}, {"BSR", 0x08},
                                                    {"PCLATH", 0x0A}, {"PORTA", 0x05},  {"TRISA", 0x85},
                                                    {"LATA", 0x10C},  {"COMMON", 0x70}, {"日本語", 0x20}};
  for (const auto& [name, address] : names) section += RegisterLine(name, address) + "\r\n";
  return EncodeCp932(section);
}

// The listing that a run's word step and body writer make of `words` for `device`, the body
// written `way`; the files hold the __CONFIG line of a configuration word and the body.
Body Write(const Words& words, const std::string& device, ListingEncoding encoding, bool exactWords, Way way) {
  RunState state;
  EXPECT_TRUE(LoadRegisterTable(Section(device), device, state.registers));
  RunLocals locals;
  locals.DeviceName = device;
  locals.core = CoreOf(device);
  RunOptions options;
  options.encoding = encoding;
  options.exactWords = exactWords;
  test::FakeUserInterface ui;
  test::ScratchFolder folder;
  Listing listing(encoding);
  EXPECT_TRUE(listing.opa.Create(folder.path() + "body.opa"));
  EXPECT_TRUE(listing.asm_.Create(folder.path() + "body.asm"));
  WordStep step(state, locals, options, ui, listing);
  for (const auto& [address, bits] : words) step.TakeWord(address, bits, false);
  LargeBuffer textMemory;
  const BodyTexts texts = KeepBodyTexts(step.entries, state.registers, listing.opa, exactWords, textMemory);
  BodyWriter(step.entries, locals, state.registers, texts, exactWords).Write(listing, way.way, way.twoThreads);
  EXPECT_TRUE(listing.Close(folder.path())) << listing.error();
  return {folder.Read("body.opa"), folder.Read("body.asm")};
}

// Every way, in both encodings, with and without exact words, gives the bytes of the plain way.
void ExpectWaysAgree(const Words& words, const std::string& device, std::size_t atLeastBytes) {
  for (const ListingEncoding encoding : {ListingEncoding::Cp932, ListingEncoding::Utf8}) {
    for (const bool exactWords : {false, true}) {
      SCOPED_TRACE(std::string(encoding == ListingEncoding::Utf8 ? "UTF-8" : "CP932") +
                   (exactWords ? ", exact words" : ""));
      const Body plain = Write(words, device, encoding, exactWords, kWays[0]);
      ASSERT_GE(plain.asm_.size(), atLeastBytes);
      for (const Way& way : kWays) {
        if (way.way == BodyWay::Plain) continue;
        SCOPED_TRACE(way.name);
        const Body fast = Write(words, device, encoding, exactWords, way);
        EXPECT_TRUE(fast.opa == plain.opa);
        EXPECT_TRUE(fast.asm_ == plain.asm_);
      }
    }
  }
}

// The mid-range words that the body treats apart: the first 0001 word and a later one, TRIS words
// (one where a second entry shares its address), an ORG after a gap and at C000, the left-out word
// at 2008, ID words, the configuration word, EEPROM bytes, the comment at FF80, a call beyond the
// image.
Words MidRangeSpecials() {
  return {{0x0000, 0x0001}, {0x0001, 0x0001}, {0x0002, 0x0065}, {0x0003, 0x1683}, {0x0004, 0x0066},
          {0x0005, 0x1283}, {0x0005, 0x0067}, {0x0006, 0x2FFF}, {0x0200, 0x0085}, {0x0201, 0x0008},
          {0xC000, 0x3412}, {0x2000, 0x0001}, {0x2007, 0x3FF1}, {0x2008, 0x0065}, {0x2100, 0x00AB},
          {0x2101, 0x3FFF}, {0xFF80, 0x1234}, {0x0007, 0x27FF}};
}

// Every 14-bit word once at consecutive addresses, from `from`, `times` over.
Words EveryWord(std::uint16_t from, unsigned times, unsigned step = 1) {
  Words words;
  std::uint16_t address = from;
  for (unsigned t = 0; t < times; ++t) {
    for (unsigned bits = t; bits < 0x4000; bits += step) words.emplace_back(address++ & 0x1FFF, bits);
  }
  return words;
}

TEST(BodyWriter, ShortMidRangeBodyIsTheSameEveryWay) {
  Words words = EveryWord(0x0010, 1, 41);
  const Words specials = MidRangeSpecials();
  words.insert(words.begin(), specials.begin(), specials.end());
  ASSERT_LT(words.size(), kLongBody);
  ExpectWaysAgree(words, "PIC16F877A", 400 * 30);
}

TEST(BodyWriter, LongMidRangeBodyIsTheSameEveryWay) {
  Words words = EveryWord(0x0000, 2);
  const Words specials = MidRangeSpecials();
  words.insert(words.begin() + 20000, specials.begin(), specials.end());
  ASSERT_GE(words.size(), kLongBody);
  ExpectWaysAgree(words, "PIC16F877A", 32768 * 30);
}

// The enhanced core: its 32 banks, BRA, words above program memory (ID, configuration, EEPROM).
TEST(BodyWriter, EnhancedBodiesAreTheSameEveryWay) {
  const Words above = {{0x8000, 0x1234}, {0x8007, 0x3FE4}, {0xF000, 0x0012}, {0xF001, 0x1234}};
  Words shortBody = EveryWord(0x0000, 1, 37);
  shortBody.insert(shortBody.end(), above.begin(), above.end());
  ExpectWaysAgree(shortBody, "PIC16F1939", 400 * 30);
  Words longBody;
  for (unsigned bits = 0; bits < 0x4000; ++bits) longBody.emplace_back(bits, bits);
  for (unsigned bits = 0; bits < 0x4000; ++bits) longBody.emplace_back(0x4000 + bits, bits ^ 0x1555);
  longBody.insert(longBody.end(), above.begin(), above.end());
  ExpectWaysAgree(longBody, "PIC16F1939", 32768 * 30);
}

// The baseline core: 12-bit words in the opa file, banks by MOVLB, words above program memory
// (data flash, ID and configuration words) and words above 0FFF.
TEST(BodyWriter, BaselineBodiesAreTheSameEveryWay) {
  const Words above = {{0x0400, 0x0012}, {0x0401, 0x0123}, {0x0440, 0x0001}, {0x0FFF, 0x0FE9}, {0x0500, 0x1A00}};
  Words shortBody = EveryWord(0x0000, 1, 17);
  shortBody.insert(shortBody.end(), above.begin(), above.end());
  ExpectWaysAgree(shortBody, "PIC16F527", 400 * 30);
  Words longBody;
  for (unsigned t = 0; t < 5; ++t) {
    for (unsigned bits = 0; bits < 0x1000; ++bits) longBody.emplace_back(t * 0x1000 + bits, bits ^ (t * 0x0111));
  }
  longBody.insert(longBody.end(), above.begin(), above.end());
  ExpectWaysAgree(longBody, "PIC16F59", 16384 * 30);
}

}  // namespace
}  // namespace hitaki
