// Checks of the benchmark inputs and of the engine's fast paths that the benchmarks lean on.
#include <gtest/gtest.h>


#include "bench_inputs.h"
#include "hex_reader.h"
#include "instruction_table.h"
#include "text_codec.h"

namespace hitaki::bench {
namespace {

struct Word {
  std::uint16_t address;
  std::uint16_t bits;
  bool operator==(const Word&) const = default;
};

std::vector<Word> Walk(const std::string& bytes, Layout layout, WalkResult& result) {
  std::vector<Word> words;
  const TextLines lines = SplitLines(DecodeCp932(bytes));
  result = WalkHexRecords(lines, layout, [&](std::uint16_t address, std::uint16_t bits) {
    words.push_back({address, bits});
  });
  return words;
}

std::size_t LineCount(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
  return n;
}

TEST(BenchInputs, LargestFillsTheReaderInEveryLayout) {
  const auto image = GenerateImage(InputSize::Largest);
  ASSERT_EQ(WordCount(image), 262128u);
  WalkResult result;
  const std::vector<Word> inhx8m = Walk(FormatImage(image, InputLayout::Inhx8m), Layout::Inhx8m, result);
  EXPECT_EQ(result, WalkResult::Completed);
  const std::vector<Word> inhx16 = Walk(FormatImage(image, InputLayout::Inhx16), Layout::Inhx16, result);
  EXPECT_EQ(result, WalkResult::Completed);
  const std::vector<Word> picee = Walk(FormatImage(image, InputLayout::Picee), Layout::Picee, result);
  EXPECT_EQ(result, WalkResult::Completed);

  // The same words at the same addresses in both HEX layouts; PICEE has the words in file order
  // (with its closing NOP line) but its own addresses.
  ASSERT_EQ(inhx8m.size(), 262128u);
  EXPECT_TRUE(inhx8m == inhx16);
  ASSERT_EQ(picee.size(), 262129u);
  for (std::size_t i = 0; i < inhx8m.size(); ++i) ASSERT_EQ(picee[i].bits, inhx8m[i].bits) << i;
  for (const InputLayout layout : kAllLayouts) {
    EXPECT_EQ(LineCount(FormatImage(image, layout)), kMaxInputLines) << LayoutName(layout);
  }
}

TEST(BenchInputs, ImagesHoldWhatTheListingMakesMostOf) {
  for (const InputSize size : {InputSize::Words1K, InputSize::Words8K, InputSize::Largest}) {
    const auto image = GenerateImage(size);
    std::size_t jumps = 0, tris = 0, config = 0, eeprom = 0, words = 0;
    for (const ImageRecord& record : image) {
      for (std::size_t k = 0; k < record.words.size(); ++k) {
        const unsigned bits = record.words[k];
        const unsigned address = (record.address + k) & 0xFFFF;
        ASSERT_LE(bits, 0x3FFFu);
        ++words;
        jumps += (bits & 0x3000) == 0x2000;
        tris += bits >= 0x0065 && bits <= 0x0067;
        config += address == 0x2007;
        eeprom += address >= 0x2100 && address < 0x2140 && bits <= 0xFF;
      }
    }
    SCOPED_TRACE(SizeName(size));
    EXPECT_GT(jumps, words / 8);
    EXPECT_GT(tris, words / 100);
    EXPECT_GE(config, 1u);
    EXPECT_GE(eeprom, 64u);
  }
}

// The enhanced image as INHX32: every word of the 32K-word program, then the ID, configuration and
// EEPROM words above it, each at its address, and no word the enhanced table leaves undefined.
TEST(BenchInputs, EnhancedImageFillsItsAddressSpace) {
  const auto image = GenerateImage(InputSize::Enhanced32K);
  ASSERT_EQ(WordCount(image), 0x8000u + 4 + 2 + 256);
  std::vector<Word> words;
  const TextLines lines = SplitLines(DecodeCp932(FormatImage(image, InputLayout::Inhx32)));
  const WalkResult result = WalkHexRecords(
      lines, Layout::Inhx8m, [&](std::uint16_t address, std::uint16_t bits) { words.push_back({address, bits}); },
      AddressRulesFor(Core::Enhanced));
  EXPECT_EQ(result, WalkResult::Completed);
  ASSERT_EQ(words.size(), WordCount(image));
  for (std::size_t i = 0; i < 0x8000; ++i) {
    ASSERT_EQ(words[i].address, i);
    ASSERT_LT(EnhancedTable().FirstRow(words[i].bits), EnhancedTable().size()) << std::hex << words[i].bits;
  }
  EXPECT_EQ(words[0x8000].address, 0x8000);
  EXPECT_EQ(words[0x8004].address, 0x8007);
  EXPECT_EQ(words[0x8006].address, 0xF000);
  EXPECT_EQ(words.back().address, 0xF0FF);
}

TEST(BenchInputs, TheSeedDecidesTheBytes) {
  EXPECT_EQ(GenerateInput(InputSize::Words8K, InputLayout::Inhx8m),
            GenerateInput(InputSize::Words8K, InputLayout::Inhx8m));
  EXPECT_NE(GenerateInput(InputSize::Words8K, InputLayout::Inhx8m, 1),
            GenerateInput(InputSize::Words8K, InputLayout::Inhx8m, 2));
}

// The walk reads lines of hexadecimal digits only straight from their characters; on such lines
// that must give what the general reading gives, at every length and for every word.
}  // namespace
}  // namespace hitaki::bench
