#include "text_codec.h"

#include <gtest/gtest.h>

#include "hex_text.h"

namespace hitaki {
namespace {

TEST(TextCodec, DecodesCp932AndReplacesInvalidBytesOneByOne) {
  // 鶲 is EA 4F, ① is 87 40, half-width ･ is A5.
  EXPECT_EQ(DecodeCp932("\xEA\x4F\x87\x40\xA5" "A"), u"鶲①･A");
  // A lead byte followed by a byte that cannot trail it: one U+FFFD, then the space.
  EXPECT_EQ(DecodeCp932("\x81\x20"), u"\uFFFD ");
  // A lead byte at the very end.
  EXPECT_EQ(DecodeCp932("A\x82"), u"A\uFFFD");
  EXPECT_EQ(DecodeCp932("\xFF\xFE"), u"\uFFFD\uFFFD");
}

TEST(TextCodec, EncodesCp932AndWritesQuestionMarksForTheRest) {
  EXPECT_EQ(EncodeCp932("鶲①･A"), "\xEA\x4F\x87\x40\xA5" "A");
  EXPECT_EQ(EncodeCp932("a€b"), "a?b");              // no euro sign in code page 932
  EXPECT_EQ(EncodeCp932("x\uFFFDy"), "x?y");         // an undecodable input byte
  EXPECT_EQ(EncodeCp932("a\xC3(b"), "a?(b");         // invalid UTF-8
  EXPECT_EQ(EncodeCp932("😀"), "?");                 // beyond the basic plane
}

// ASCII text is copied as it stands, tested eight bytes at a time: a character beyond ASCII at any
// place of texts of every length around those chunks is still encoded.
TEST(TextCodec, EncodesACharacterBeyondAsciiWhereverItStands) {
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string ascii(length, 'a');
    EXPECT_EQ(EncodeCp932(ascii), ascii);
    for (std::size_t at = 0; at <= length; ++at) {
      const std::string text = ascii.substr(0, at) + "鶲" + ascii.substr(at);
      EXPECT_EQ(EncodeCp932(text), ascii.substr(0, at) + "\xEA\x4F" + ascii.substr(at)) << length << " " << at;
    }
  }
}

TEST(TextCodec, SplitsLinesAtCrLfLoneCrAndLoneLf) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb\r\n", {u"a", u"b"}},
      {u"a\rb\nc", {u"a", u"b", u"c"}},
      {u"a\n\nb", {u"a", u"", u"b"}},
      {u"\r\n\r\n", {u"", u""}},
      {u"a\n\rb", {u"a", u"", u"b"}},  // LF CR is two line ends
  };
  for (const Case& c : cases) {
    const TextLines lines = SplitLines(c.text);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines.line(i), c.lines[i]);
  }
}

TEST(TextCodec, CutsByCharacterPosition) {
  EXPECT_EQ(Utf8Mid("PIC16F84", 4), "16F84");
  EXPECT_EQ(Utf8Mid("鶲鶲鶲鶲X", 4), "鶲X");
  EXPECT_EQ(Utf8Mid("PI", 4), "");
  EXPECT_EQ(Utf8Mid("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(ReplaceControlCharacters("a\tb\r\nc\x7f" "鶲"), "a?b??c?鶲");
}

TEST(HexText, ReadsAsHexadecimal) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", 0},     {"", 0},       {"G1", 0},       {"1G", 1},       {" 1 F", 0x1F},
      {"ff", 255},  {"7FFF", 0x7FFF}, {"8000", -32768}, {"FF80", -128}, {"FFFF", -1},
      {"\t0C", 12}, {"2007", 0x2007}, {"C", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAsHex(std::string_view(c.text)), c.value) << c.text;
}

TEST(HexText, HalvesRoundToEven) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2},   {5, 2},    {7, 4},
                                       {-1, 0}, {-3, -2}, {-255, -128}, {-256, -128}, {0x801D, 0x400E}};
  for (const auto& [n, half] : cases) EXPECT_EQ(HalfRoundedToEven(n), half) << n;
}

}  // namespace
}  // namespace hitaki
