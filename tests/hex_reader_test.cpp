#include "hex_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>

#include "test_support.h"

namespace hitaki {
namespace {

struct Walked {
  WalkResult result;
  std::vector<std::string> words;  // "address:bits" in hexadecimal
  bool operator==(const Walked&) const = default;
};

template <typename Lines>
Walked WalkLines(const Lines& lines, Layout layout, const AddressRules& rules) {
  Walked w;
  w.result = WalkHexRecords(
      lines, layout,
      [&](std::uint16_t address, std::uint16_t bits) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X:%04X", address, bits);
        w.words.push_back(buf);
      },
      rules);
  return w;
}

// The text's bytes as the input file, read by ReadInput: ASCII text is walked as its bytes, any
// other text as its decoded lines.
Walked WalkFile(const std::string& bytes, Layout layout, const AddressRules& rules) {
  const test::ScratchFolder folder;
  InputText input;
  FileReason error;
  EXPECT_TRUE(ReadInput(folder.Write("in.hex", bytes), input, error)) << EnglishReason(error);
  return input.ascii() ? WalkLines(input.bytes(), layout, rules) : WalkLines(input.decoded(), layout, rules);
}

// Walks the text both ways, as decoded lines and through the input file, which must agree.
Walked Walk(const std::u16string& text, Layout layout, const AddressRules& rules = {}) {
  const Walked decoded = WalkLines(SplitLines(text), layout, rules);
  EXPECT_EQ(WalkFile(EncodeCp932(Utf16ToUtf8(text)), layout, rules), decoded) << Utf16ToUtf8(text);
  return decoded;
}

struct WalkCase {
  const char* name;
  std::u16string text;
  Layout layout;
  WalkResult result;
  std::vector<std::string> words;
};

const WalkCase kCases[] = {
    {"empty file", u"", Layout::Inhx8m, WalkResult::Completed, {}},
    // The end-of-file record is the last line read: a compiler's trailing comment is no record.
    {"end-of-file record ends the walk", u":00000001FF\r\n:02000000FF00FF\r\n;PIC16F690", Layout::Inhx8m,
     WalkResult::Completed, {}},
    {"end-of-file record with a bad sum", u":00000001FE\r\n;PIC16F690", Layout::Inhx8m, WalkResult::Checksum, {}},
    // ID and configuration words at 2000 to 2008 are their low 14 bits; elsewhere a high digit
    // above 3 is still the wrong layout.
    {"config word with high bits set", u":02400E0038E791", Layout::Inhx8m, WalkResult::Completed,
     {"2007:2738"}},
    {"second config word with high bits set, inhx16", u":01200800FFFFD9", Layout::Inhx16,
     WalkResult::Completed, {"2008:3FFF"}},
    {"high bits at 2009 are the wrong layout", u":0240120038E78D", Layout::Inhx8m, WalkResult::FileType, {}},
    {"config word at 2007", u":02400E00F13F80", Layout::Inhx8m, WalkResult::Completed, {"2007:3FF1"}},
    // A byte address is read unsigned: from 8000 up it is no negative number.
    {"byte address FF00", u":02FF00000000FF", Layout::Inhx8m, WalkResult::Completed, {"7F80:0000"}},
    {"byte address 8000", u":028000008C00F2", Layout::Inhx8m, WalkResult::Completed, {"4000:008C"}},
    {"record across byte 10000 keeps counting", u":10FFF80000000000000000000000000000000000F9",
     Layout::Inhx8m, WalkResult::Completed,
     {"7FFC:0000", "7FFD:0000", "7FFE:0000", "7FFF:0000", "8000:0000", "8001:0000", "8002:0000", "8003:0000"}},
    {"odd byte addresses 0003 and 0005", u":020003000000FB\n:020005000000F9", Layout::Inhx8m,
     WalkResult::Completed, {"0002:0000", "0002:0000"}},
    {"inhx16 two words", u":02001000280A3FFF7E", Layout::Inhx16, WalkResult::Completed,
     {"0010:280A", "0011:3FFF"}},
    // An odd byte count ends in half a word: the line fails as bad data, after its whole words.
    {"odd byte count fails its line", u":030000000A283F8C", Layout::Inhx8m, WalkResult::Checksum, {"0000:280A"}},
    {"odd byte count with a good checksum", u":03000000013002CA", Layout::Inhx8m, WalkResult::Checksum,
     {"0000:3001"}},
    {"picee words", u"280A\r\n3FFF\r\n0000", Layout::Picee, WalkResult::Completed,
     {"0000:280A", "0001:3FFF", "0002:0000"}},
    {"picee short word", u"280A3F", Layout::Picee, WalkResult::Completed, {"0000:280A", "0001:003F"}},
    {"picee blank line gives no word", u"\r\n0001", Layout::Picee, WalkResult::Completed,
     {"0001:0001"}},
    {"low byte first read as inhx16", u":02000000FF3FC0", Layout::Inhx16, WalkResult::FileType, {}},
    {"lower case digits", u":02400e00f13f80", Layout::Inhx8m, WalkResult::Completed, {"2007:3FF1"}},
    {"trailing space passes", u":02400E00F13F80 ", Layout::Inhx8m, WalkResult::Completed,
     {"2007:3FF1"}},
    {"trailing digit fails after its words", u":02400E00F13F80A", Layout::Inhx8m,
     WalkResult::Checksum, {"2007:3FF1"}},
    {"wrong checksum after the words", u":0400000007280000CE\n:00000001FF", Layout::Inhx8m,
     WalkResult::Checksum, {"0000:2807", "0001:0000"}},
    {"no record mark", u"X\n:00000001FF", Layout::Inhx8m, WalkResult::RecordMark, {}},
    {"blank line in hex", u"\n:00000001FF", Layout::Inhx8m, WalkResult::RecordMark, {}},
    // Record types other than 00 give no word; their checksum is still tested.
    {"extended address record", u":020000040000FA", Layout::Inhx8m, WalkResult::Completed, {}},
    {"extended address record, bad sum", u":020000040000FB", Layout::Inhx8m, WalkResult::Checksum, {}},
    // Addresses FF80 to FF87 skip the plausibility test; FF88 is tested again. INHX16 reaches them
    // (in INHX8M, byte FF0E is word 7F87).
    {"ff80 to ff87 untested", u":02FF8700FFFFFFFF7C", Layout::Inhx16, WalkResult::FileType, {"FF87:3FFF"}},
    {"7f87 is tested", u":04FF0E00FFFFFFFFF2", Layout::Inhx8m, WalkResult::FileType, {}},
    {"inhx16 wraps past 7FFF", u":027FFF003FFF3FFF04", Layout::Inhx16, WalkResult::Completed,
     {"7FFF:3FFF", "8000:3FFF"}},
    {"byte count of one fails its line", u":01000000AB54", Layout::Inhx8m, WalkResult::Checksum, {}},
    // An extended address record holds two bytes (INHX16: one word); a count of 1 would read the
    // checksum into the address.
    {"extended address record of one byte", u":0100000401FA\n:00000001FF", Layout::Inhx8m, WalkResult::Checksum,
     {}},
    {"extended address record of three bytes", u":03000004000100F8", Layout::Inhx8m, WalkResult::Checksum, {}},
    {"inhx16 extended address record of one word", u":010000040001FA\n:010000003FFFC1", Layout::Inhx16,
     WalkResult::AddressRange, {}},
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkTable : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkTable, WordsAndResult) {
  const WalkCase& c = GetParam();
  const Walked w = Walk(c.text, c.layout);
  EXPECT_EQ(w.result, c.result);
  EXPECT_EQ(w.words, c.words);
}

INSTANTIATE_TEST_SUITE_P(Records, WalkTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST(WalkHexRecords, InhxShortWordAndPiceeLengths) {
  // A word cut short by the line's end: its two pieces overlap, AB1 becomes B1AB.
  const Walked shortWord = Walk(u":040000000102AB1", Layout::Inhx8m);
  EXPECT_EQ(shortWord.words, (std::vector<std::string>{"0000:0201", "0001:31AB"}));
  EXPECT_EQ(shortWord.result, WalkResult::Checksum);
  // PICEE word counts: length 6 gives 2 words, 10 gives 2, 14 gives 4, 5 gives 1.
  for (const auto& [text, count] : std::vector<std::pair<std::u16string, std::size_t>>{
           {u"000100", 2}, {u"0001000200", 2}, {u"00010002000300", 4}, {u"00010", 1}, {u"0001000", 2}}) {
    EXPECT_EQ(Walk(text, Layout::Picee).words.size(), count);
  }
}

// Extended address records, as INHX32 images carry them, read for each core. A word beyond byte
// address FFFF is marked ("+"), since the mid-range core has no memory there.
TEST(WalkHexRecords, ExtendedAddressRecords) {
  struct Case {
    const char* name;
    std::u16string text;
    Core core;
    WalkResult result;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      // ID words at 8000, the configuration word FFE4 at 8007 taken as its low 14 bits.
      {"enhanced id and config", u":020000040001F9\n:040000003412FFFFB8\n:02000E00E4FF0D", Core::Enhanced,
       WalkResult::Completed, {"8000:1234+", "8001:3FFF+", "8007:3FE4+"}},
      {"enhanced eeprom", u":020000040001F9\n:02E000004100DD", Core::Enhanced, WalkResult::Completed,
       {"F000:0041+"}},
      {"segment record", u":020000021000EC\n:02E000004100DD", Core::Enhanced, WalkResult::Completed,
       {"F000:0041+"}},
      // With a record, addresses are unsigned: byte 8000 is word 4000, not C000.
      {"upper 0 makes addresses unsigned", u":020000040000FA\n:028000008C00F2", Core::MidRange,
       WalkResult::Completed, {"4000:008C"}},
      {"a record back to upper 0", u":020000040001F9\n:020000040000FA\n:028000008C00F2", Core::Enhanced,
       WalkResult::Completed, {"4000:008C"}},
      // Under a mid-range name the words beyond FFFF keep their addresses and their low 14 bits.
      {"mid-range upper 1", u":020000040001F9\n:02000E00E4FF0D\n:02E000004100DD", Core::MidRange,
       WalkResult::Completed, {"8007:3FE4+", "F000:0041+"}},
      {"record running past FFFF", u":020000040000FA\n:04FFFE0000000000FF", Core::MidRange,
       WalkResult::Completed, {"7FFF:0000", "8000:0000+"}},
      // Beyond byte 1FFFF neither core has memory: stopped before any word of the record is taken.
      {"upper 2", u":020000040002F8\n:02000400FFFFFC", Core::Enhanced, WalkResult::AddressRange, {}},
      {"mid-range upper 2", u":020000040002F8\n:02000400FFFFFC", Core::MidRange, WalkResult::AddressRange, {}},
      // The enhanced core's ID and configuration words skip the plausibility test, not its program.
      {"enhanced high bits in program memory", u":02400000E4FFDB", Core::Enhanced, WalkResult::FileType, {}},
      {"mid-range high bits at 2000", u":02400000E4FFDB", Core::MidRange, WalkResult::Completed, {"2000:3FE4"}},
  };
  for (const Case& c : cases) {
    const TextLines lines = SplitLines(c.text);
    std::vector<std::string> words;
    const WalkResult result = WalkHexRecords(
        lines, Layout::Inhx8m,
        [&](std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%04X:%04X%s", address, bits, beyond16Bits ? "+" : "");
          words.push_back(buf);
        },
        AddressRulesFor(c.core));
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(words, c.words) << c.name;
  }
  // Without a record the addresses are unsigned too; in INHX16 records reach word FFFF.
  EXPECT_EQ(Walk(u":028000008C00F2", Layout::Inhx8m, AddressRulesFor(Core::Enhanced)).words,
            (std::vector<std::string>{"4000:008C"}));
  EXPECT_EQ(Walk(u":020000040000FA\n:01FFFF003FFFC3", Layout::Inhx16).words, (std::vector<std::string>{"FFFF:3FFF"}));
  EXPECT_EQ(Walk(u":020000040001F9\n:010000003FFFC1", Layout::Inhx16).result, WalkResult::AddressRange);
}

// Lines of hexadecimal digits only are read by a fast path; it must agree with the general one,
// on lines held as UTF-16 and on lines held as bytes.
template <typename CharT>
void CheckChecksumFastPath() {
  std::mt19937 random(7);
  const char digits[] = "0123456789ABCDEFabcdef";
  for (std::size_t length = 1; length <= 48; ++length) {
    for (int trial = 0; trial < 300; ++trial) {
      std::basic_string<CharT> line(1, CharT(':'));
      for (std::size_t i = 1; i < length; ++i) line += CharT(digits[random() % 22]);
      // Half the lines get a right checksum pair in place, so both answers are tried.
      if (trial % 2 == 0 && length >= 3) {
        unsigned sum = 0;
        const auto pairs = static_cast<std::size_t>(HalfRoundedToEven(static_cast<std::int64_t>(length) - 2));
        for (std::size_t j = 1; j + 1 <= 2 * pairs; j += 2) {
          sum += ReadAsHex(std::basic_string_view<CharT>(line).substr(j, 2));
        }
        if (2 * pairs + 2 < length) {
          char buf[3];
          std::snprintf(buf, sizeof buf, "%02X", (256 - (sum & 0xFF)) & 0xFF);
          line[2 * pairs + 1] = CharT(buf[0]);
          line[2 * pairs + 2] = CharT(buf[1]);
        }
      }
      const std::basic_string_view<CharT> view(line);
      ASSERT_TRUE(detail::AllHexDigits(view, 1));
      ASSERT_EQ(detail::HexOnlyChecksumPasses(view), detail::ChecksumPasses(view)) << length << " " << trial;
    }
  }
}

TEST(WalkHexRecordsFastPath, ChecksumAgreesWithTheGeneralTestAtEveryLength) {
  CheckChecksumFastPath<char16_t>();
  CheckChecksumFastPath<char>();
}

// Lines held as bytes are tested eight characters at a time: every byte value, at every place of
// such a step and of the bytes after the last one, must count as a digit exactly when it is one.
TEST(WalkHexRecordsFastPath, EveryByteIsJudgedAsTheDigitItIs) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool digit = std::isxdigit(static_cast<int>(byte)) != 0;
    for (std::size_t at = 1; at < 20; ++at) {
      std::string line = ":0123456789abcdefABCD";
      line[at] = static_cast<char>(byte);
      ASSERT_EQ(detail::AllHexDigits(std::string_view(line), 1), digit) << byte << " at " << at;
    }
  }
}

TEST(WalkHexRecordsFastPath, WordsAgreeWithTheGeneralReading) {
  for (const Layout layout : {Layout::Inhx8m, Layout::Inhx16, Layout::Picee}) {
    for (unsigned value = 0; value <= 0xFFFF; ++value) {
      char buf[5];
      std::snprintf(buf, sizeof buf, value & 1 ? "%04X" : "%04x", value);
      const std::u16string wide(buf, buf + 4);
      const detail::WordReading fast = detail::ReadHexOnlyWord(std::u16string_view(wide), layout);
      const detail::WordReading general = detail::ReadWord(std::u16string_view(wide), layout);
      ASSERT_EQ(fast.value, general.value) << buf;
      ASSERT_EQ(fast.highDigit, general.highDigit) << buf;
      const detail::WordReading bytes = detail::ReadHexOnlyWord(std::string_view(buf, 4), layout);
      ASSERT_EQ(bytes.value, general.value) << buf;
      ASSERT_EQ(bytes.highDigit, general.highDigit) << buf;
    }
  }
}

// ReadInput keeps an ASCII file as its bytes and finds its lines itself; they must be the lines
// that decoding and SplitLines give, at every kind of line end and around the 8-byte steps of its
// search.
TEST(ReadInput, AsciiLinesAreTheDecodedLines) {
  std::vector<std::string> texts = {
      "", "\r\n", "\n", "\r", "\r\r\n", "\n\r", "a", "a\r\nb", "a\rb\nc\r\n", "ab\n\n\ncd",
      "no line end at the end", std::string("nul\0and tab\there\r\n", 18), "\x0b\x0c\x0e\x1f\x7f\r\n",
      ":00000001FF\r\n:02400E00F13F80\r\n", "\xEA\x4F\r\n:00000001FF\r\n",  // the second: not ASCII
  };
  // Line ends at every position of an 8-byte step, alone and in pairs.
  std::mt19937 random(11);
  const char pieces[] = {'0', 'A', ':', ' ', '\r', '\n'};
  for (int n = 0; n < 400; ++n) {
    std::string text;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) text += pieces[random() % 6];
    texts.push_back(text);
  }
  const test::ScratchFolder folder;
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    InputText input;
    FileReason error;
    ASSERT_TRUE(ReadInput(folder.Write("in.hex", text), input, error)) << EnglishReason(error);
    // A file whose first line ends in LF CR is read with LF CR line ends (see below).
    const std::size_t lf = text.find('\n');
    if (lf != std::string::npos && lf + 1 < text.size() && text[lf + 1] == '\r' && (lf == 0 || text[lf - 1] != '\r')) {
      continue;
    }
    const TextLines expected = SplitLines(DecodeCp932(text));
    const bool ascii = std::none_of(text.begin(), text.end(), [](char c) { return c & 0x80; });
    ASSERT_EQ(input.ascii(), ascii);
    ASSERT_EQ(input.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::u16string got = ascii ? DecodeCp932(input.bytes().line(i)) : std::u16string(input.decoded().line(i));
      ASSERT_EQ(got, expected.line(i)) << "line " << i;
    }
  }
}

TEST(ReadInput, RefusesMoreLinesThanItTakes) {
  const test::ScratchFolder folder;
  FileReason error;
  InputText input;
  std::string lines;
  for (std::size_t i = 0; i < kMaxInputLines; ++i) lines += ":00000001FF\r\n";
  EXPECT_TRUE(ReadInput(folder.Write("in.hex", lines), input, error));
  EXPECT_EQ(input.size(), kMaxInputLines);
  // One line more, and a few more after it, counted to the end; as bytes and decoded alike.
  for (const std::string& tail : {std::string("X"), std::string("\r\n\r\n\xEA\x4F")}) {
    error = FileReason();
    EXPECT_FALSE(ReadInput(folder.Write("in.hex", lines + tail), input, error));
    const std::size_t count = kMaxInputLines + (tail == "X" ? 1 : 3);
    EXPECT_EQ(error.kind, FileReason::TooManyLines);
    EXPECT_EQ(EnglishReason(error), "it has " + std::to_string(count) + " lines; at most 32767 are read");
    EXPECT_EQ(input.size(), 0u);
  }
  EXPECT_FALSE(ReadInput(folder.path() + "missing.hex", input, error));
  EXPECT_FALSE(ReadInput(folder.path(), input, error));
  EXPECT_EQ(error.kind, FileReason::Folder);
  EXPECT_EQ(EnglishReason(error), "it is a folder, not a file");
}

}  // namespace
}  // namespace hitaki

namespace hitaki {
namespace {

std::vector<std::string> InputLines(const std::string& bytes) {
  const test::ScratchFolder folder;
  InputText input;
  FileReason error;
  EXPECT_TRUE(ReadInput(folder.Write("in.hex", bytes), input, error)) << EnglishReason(error);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < input.size(); ++i) {
    lines.push_back(input.ascii() ? std::string(input.bytes().line(i)) : Utf16ToUtf8(input.decoded().line(i)));
  }
  return lines;
}

TEST(ReadInput, TakesLfCrLineEndsAndAByteOrderMarkAtTheStart) {
  const std::vector<std::string> two = {":020000000000FE", ":00000001FF"};
  EXPECT_EQ(InputLines(":020000000000FE\n\r:00000001FF\n\r"), two);
  EXPECT_EQ(InputLines("\xEF\xBB\xBF:020000000000FE\r\n:00000001FF\r\n"), two);
  EXPECT_EQ(InputLines("\xEF\xBB\xBF:020000000000FE\n\r:00000001FF"), two);
  // CR LF, and LF CR only after a first line that ends so; a mark elsewhere stays in its line.
  EXPECT_EQ(InputLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(InputLines("a\n\n\rb"), (std::vector<std::string>{"a", "", "", "b"}));
  const std::vector<std::string> marked = InputLines("a\r\n\xEF\xBB\xBF" "b");
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_NE(marked[1], "b");  // decoded from code page 932 as it stands
}

TEST(ReadInput, ReadsNoFileLongerThanItsLinesCanFill) {
  // The longest line a record can have, kMaxInputLines times, and a byte-order mark: a file one
  // byte longer is refused by its size, before a byte of it is read (a 64 GB sparse file, or one
  // that grows without end, would otherwise fill the memory).
  EXPECT_EQ(kLongestRecordLine, 1033u);
  const test::ScratchFolder folder;
  const std::string path = folder.Write("in.hex", "");
  InputText input;
  FileReason error;
  std::filesystem::resize_file(path, kMaxInputBytes + 1);
  EXPECT_FALSE(ReadInput(path, input, error));
  EXPECT_EQ(error.kind, FileReason::TooLong);
  EXPECT_EQ(EnglishReason(error),
            "it is longer than the 33848314 bytes that 32767 lines of records can fill; at most 32767 lines are read");
  std::filesystem::resize_file(path, kMaxInputBytes);
  EXPECT_TRUE(ReadInput(path, input, error)) << EnglishReason(error);  // one line of NUL bytes
  EXPECT_EQ(input.size(), 1u);
}

}  // namespace
}  // namespace hitaki
