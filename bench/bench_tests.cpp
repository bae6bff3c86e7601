// Checks of the benchmark inputs and of the engine's fast paths that the benchmarks lean on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "bench_inputs.h"
#include "disassembler.h"
#include "hex_reader.h"
#include "register_table.h"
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

TEST(BenchInputs, TheSeedDecidesTheBytes) {
  EXPECT_EQ(GenerateInput(InputSize::Words8K, InputLayout::Inhx8m),
            GenerateInput(InputSize::Words8K, InputLayout::Inhx8m));
  EXPECT_NE(GenerateInput(InputSize::Words8K, InputLayout::Inhx8m, 1),
            GenerateInput(InputSize::Words8K, InputLayout::Inhx8m, 2));
}

// The walk reads lines of hexadecimal digits only straight from their characters; on such lines
// that must give what the general reading gives, at every length and for every word.
TEST(WalkFastPath, ChecksumAgreesWithTheGeneralTestAtEveryLength) {
  std::mt19937 random(7);
  const char16_t digits[] = u"0123456789ABCDEFabcdef";
  for (std::size_t length = 1; length <= 48; ++length) {
    for (int trial = 0; trial < 300; ++trial) {
      std::u16string line(u":");
      for (std::size_t i = 1; i < length; ++i) line += digits[random() % 22];
      // Half the lines get a right checksum pair in place, so both answers are tried.
      if (trial % 2 == 0 && length >= 3) {
        unsigned sum = 0;
        const auto pairs = static_cast<std::size_t>(HalfRoundedToEven(static_cast<std::int64_t>(length) - 2));
        for (std::size_t j = 1; j + 1 <= 2 * pairs; j += 2) {
          sum += ReadAsHex(std::u16string_view(line).substr(j, 2));
        }
        if (2 * pairs + 2 < length) {
          char buf[3];
          std::snprintf(buf, sizeof buf, "%02X", (256 - (sum & 0xFF)) & 0xFF);
          line[2 * pairs + 1] = buf[0];
          line[2 * pairs + 2] = buf[1];
        }
      }
      ASSERT_TRUE(detail::AllHexDigits(line, 1));
      ASSERT_EQ(detail::HexOnlyChecksumPasses(line), detail::ChecksumPasses(line)) << Utf16ToUtf8(line);
    }
  }
}

TEST(WalkFastPath, WordsAgreeWithTheGeneralReading) {
  for (const Layout layout : {Layout::Inhx8m, Layout::Inhx16, Layout::Picee}) {
    for (unsigned value = 0; value <= 0xFFFF; ++value) {
      char buf[5];
      std::snprintf(buf, sizeof buf, value & 1 ? "%04X" : "%04x", value);
      const std::u16string word(buf, buf + 4);
      const detail::WordReading fast = detail::ReadHexOnlyWord(word, layout);
      const detail::WordReading general = detail::ReadWord(word, layout);
      ASSERT_EQ(fast.value, general.value) << buf;
      ASSERT_EQ(fast.highDigit, general.highDigit) << buf;
    }
  }
}

// The body keeps each instruction text for its bank and bits; these words share bits with
// words of another kind or bank, and their texts must stay their own.
TEST(BodyTexts, SameBitsKeepTheirOwnTextInEveryKindAndBank) {
  std::string folder = (std::filesystem::temp_directory_path() / "hitaki-bench-test-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(folder.data()));
  folder += "/";
  // A register file whose PORTB has a Japanese name, so the kept texts are code page 932.
  std::string registers = DefaultRegisterFileBytes();
  const std::string portb = EncodeCp932(RegisterLine("PORTB", 6));
  const std::string renamed = EncodeCp932(RegisterLine("ポートB", 6));
  for (std::size_t at = registers.find(portb); at != std::string::npos; at = registers.find(portb, at)) {
    registers.replace(at, portb.size(), renamed);
  }
  std::ofstream(folder + "INC.INC", std::ios::binary) << registers;
  // 0000: 0001 (the first: an empty text), 0001: 0001 again (undefined), 0002: MOVWF 06 in bank 0,
  // 0003: BSF STATUS,RP0, 0004: MOVWF 06 in bank 1, 0005: BCF STATUS,RP0, 0006: MOVWF 06 again.
  // At 2100 the bits 0001 are a data word. NOP words after them make the body long enough for
  // the texts to be kept.
  std::vector<ImageRecord> image = {{0x0000, {0x0001, 0x0001, 0x0086, 0x1683, 0x0086, 0x1283, 0x0086}},
                                    {0x2100, {0x0001}}};
  for (std::uint32_t address = 0x0100; address < 0x0100 + 16384; address += 8) {
    image.push_back({static_cast<std::uint16_t>(address), std::vector<std::uint16_t>(8, 0x0000)});
  }
  std::ofstream(folder + "in.hex", std::ios::binary) << FormatImage(image, InputLayout::Inhx8m);
  RunState state;
  state.ProgramFolder = folder;
  state.OutputFolder = folder;
  state.InputPath = folder + "in.hex";
  RunOptions options;
  options.Combo1 = "PIC16F84";
  struct : UserInterface {
    void ReportFailure(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
  } ui;
  ASSERT_EQ(Disassembler(state, options, ui).kind, RunOutcome::Completed);
  std::ifstream in(folder + "Disassembler.asm", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove_all(folder);

  const std::string text = Utf16ToUtf8(DecodeCp932(bytes.str()));
  const std::string sp25(25, ' ');
  const auto field = [](const std::string& mnemonic) {
    return mnemonic + std::string(25 - mnemonic.size(), ' ');
  };
  const std::string expected = sp25 + field("ORG") + "0000H\r\n" +  //
                               sp25 + "\r\n" +                        // 0000: the first 0001
                               sp25 + ";Undefined Instruction\r\n" +  // 0001: 0001 again
                               sp25 + field("MOVWF") + "ポートB\r\n" +  // bank 0
                               sp25 + field("BSF") + "STATUS,5\r\n" +   //
                               sp25 + field("ORG") + "0004H\r\n" +      //
                               sp25 + field("MOVWF") + "TRISB\r\n" +    // bank 1
                               sp25 + field("BCF") + "STATUS,5\r\n" +   //
                               sp25 + field("MOVWF") + "ポートB\r\n" +  // bank 0 again
                               sp25 + field("ORG") + "2100H\r\n" +      //
                               sp25 + field("DE") + "001H\r\n";         // 0001 as a data word
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

}  // namespace
}  // namespace hitaki::bench
