#include "text_codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>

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

// The encoder's own table of the program's characters gives the converter's bytes, and holds
// every character beyond ASCII of the texts a default listing writes.
TEST(TextCodec, KnownCharactersEncodeAsTheConverterEncodes) {
  const std::u16string known = KnownCp932Characters();
  ASSERT_FALSE(known.empty());
  EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
  const iconv_t cd = iconv_open("CP932", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (const char16_t c : known) {
    std::string utf8 = Utf16ToUtf8(std::u16string(1, c));
    char out[8];
    char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    char* to = out;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1)) << utf8;
    EXPECT_EQ(EncodeCp932(utf8), std::string(out, to)) << utf8;
  }
  iconv_close(cd);
  for (const char16_t c : Utf8ToUtf16(";ＰＩＣマイコン用 逆アセンブラー 鶲（Hitaki) 制作者：鶲 ※注意①:本ソフトの使用によっていかなる損害が生じても作者はその責任を負いません｡ ※注意②:このソフトは完璧なものではありません．")) {
    if (c >= 0x80) {
      EXPECT_NE(known.find(c), std::u16string::npos) << Utf16ToUtf8(std::u16string(1, c));
    }
  }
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

// The line reader splits the bytes where SplitLines splits the decoded text, and each line's bytes
// decode to that line: lead bytes before a line end, invalid bytes, lone CR and LF, no last line end.
TEST(TextCodec, ReadsCp932LinesAsTheDecodedTextSplits) {
  const std::string files[] = {
      "",
      "A",
      "\r\n\r\n",
      "a\n\rb",
      "\xEA\x4F\x87\x40\r\nDEVICE=P16F84\r\nX\xA5\rY",
      "\x81\r\n\x81\n\x82\rA\xFF\xFE\r",  // lead bytes with no trail byte before each line end
      "\x81\x40" "DEVICE\n\x82",                  // a double-byte character whose second byte is ASCII
      "plain\r\nascii\r\n",
  };
  for (const std::string& bytes : files) {
    const TextLines decoded = SplitLines(DecodeCp932(bytes));
    Cp932LineReader reader(bytes);
    std::string_view line;
    bool ascii = false;
    std::size_t i = 0;
    while (reader.Next(line, ascii)) {
      ASSERT_LT(i, decoded.size()) << bytes;
      EXPECT_EQ(DecodeCp932(line), decoded.line(i)) << bytes;
      EXPECT_EQ(ascii, std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
      ++i;
    }
    EXPECT_EQ(i, decoded.size()) << bytes;
  }
}

// What the line reader's users rely on, for every byte and byte pair: a byte of 80H or above never
// decodes to an ASCII character, and the ASCII delimiters (line ends, blanks, comma, quote) that
// follow one are never taken into a double-byte character.
TEST(TextCodec, NoCp932CharacterBeyondAsciiDecodesToAscii) {
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    for (unsigned next = 0; next < 0x100; ++next) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(next)};
      const std::u16string text = DecodeCp932(bytes);
      ASSERT_FALSE(text.empty());
      EXPECT_GE(text[0], 0x80) << std::hex << lead << " " << next;
      if (next < 0x80 && text.size() == 2) {
        EXPECT_EQ(text[1], next) << std::hex << lead << " " << next;
      }
      if (next >= 0x80) {
        for (const char16_t c : text) EXPECT_GE(c, 0x80) << std::hex << lead << " " << next;
      }
      for (const char delimiter : {'\r', '\n', ' ', '\t', ',', '"'}) {
        if (next == static_cast<unsigned char>(delimiter)) {
          EXPECT_EQ(text.size(), 2u) << std::hex << lead << " " << next;
        }
      }
    }
  }
}

TEST(TextCodec, CutsByCharacterPosition) {
  EXPECT_EQ(Utf8Mid("PIC16F84", 4), "16F84");
  EXPECT_EQ(Utf8Mid("鶲鶲鶲鶲X", 4), "鶲X");
  EXPECT_EQ(Utf8Mid("PI", 4), "");
  EXPECT_EQ(Utf8Mid("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(ReplaceControlCharacters("a\tb\r\nc\x7f" "鶲"), "a?b??c?鶲");
}

// A name from a file in a message: at most 63 shown characters, then "…", never cut inside a
// character or inside the written-out form of a control character.
TEST(TextCodec, ShownNameCutsAfterAFixedLengthWithAnEllipsis) {
  const std::string a62(62, 'A');
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"PORTA", "PORTA"},
      {std::string(63, 'A'), std::string(63, 'A')},
      {std::string(64, 'A'), std::string(63, 'A') + "…"},
      {a62 + "鶲", a62 + "鶲"},               // a character of three bytes counts once
      {a62 + "鶲鶲", a62 + "鶲…"},
      {a62 + "\x1b", a62 + "…"},             // \x1b would pass the length: left out whole
      {std::string(59, 'A') + "\x1b", std::string(59, 'A') + "\\x1b"},
      {std::string(60, 'A') + "\nB", std::string(60, 'A') + "\\nB"},
      {a62 + "\xFF\xFF", a62 + "\uFFFD…"},   // invalid bytes as U+FFFD, one each
  };
  for (const Case& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << ShownText(c.name);
  // A name of 10 MB costs a message what a real one does.
  EXPECT_EQ(ShownName(std::string(10 << 20, 'N')), std::string(63, 'N') + "…");
  EXPECT_EQ(ShownName("ABCDEF", 3), "ABC…");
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
