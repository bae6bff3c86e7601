#include "text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "ascii_bytes.h"

namespace hitaki {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// The code page 932 bytes of the characters that the program's own texts hold (the listing's
// header, default subtitle, comments and messages), in the form of a Cp932Memo slot and sorted by
// character: a listing of these texts alone never opens the converter, whose loading (its module,
// the module cache, their relocations and page faults) a short run would otherwise pay. A test
// checks every entry against the converter.
struct KnownCharacter {
  char16_t character;
  std::uint16_t slot;
};
constexpr KnownCharacter kKnownCharacters[] = {
    {u'※', 0x81A6}, {u'①', 0x8740}, {u'②', 0x8741}, {u'あ', 0x82A0}, {u'い', 0x82A2}, {u'え', 0x82A6},
    {u'か', 0x82A9}, {u'が', 0x82AA}, {u'き', 0x82AB}, {u'け', 0x82AF}, {u'こ', 0x82B1}, {u'さ', 0x82B3},
    {u'し', 0x82B5}, {u'じ', 0x82B6}, {u'す', 0x82B7}, {u'せ', 0x82B9}, {u'そ', 0x82BB}, {u'た', 0x82BD},
    {u'っ', 0x82C1}, {u'つ', 0x82C2}, {u'て', 0x82C4}, {u'で', 0x82C5}, {u'な', 0x82C8}, {u'に', 0x82C9},
    {u'の', 0x82CC}, {u'は', 0x82CD}, {u'ま', 0x82DC}, {u'め', 0x82DF}, {u'も', 0x82E0}, {u'よ', 0x82E6},
    {u'ら', 0x82E7}, {u'り', 0x82E8}, {u'る', 0x82E9}, {u'れ', 0x82EA}, {u'を', 0x82F0}, {u'ん', 0x82F1},
    {u'ァ', 0x8340}, {u'ア', 0x8341}, {u'イ', 0x8343}, {u'ェ', 0x8346}, {u'エ', 0x8347}, {u'ク', 0x834E},
    {u'コ', 0x8352}, {u'サ', 0x8354}, {u'ザ', 0x8355}, {u'ジ', 0x8357}, {u'ス', 0x8358}, {u'セ', 0x835A},
    {u'ソ', 0x835C}, {u'タ', 0x835E}, {u'チ', 0x8360}, {u'ッ', 0x8362}, {u'デ', 0x8366}, {u'ト', 0x8367},
    {u'ド', 0x8368}, {u'バ', 0x836F}, {u'フ', 0x8374}, {u'ブ', 0x8375}, {u'プ', 0x8376}, {u'マ', 0x837D},
    {u'ム', 0x8380}, {u'メ', 0x8381}, {u'モ', 0x8382}, {u'ユ', 0x8386}, {u'ラ', 0x8389}, {u'リ', 0x838A},
    {u'ル', 0x838B}, {u'レ', 0x838C}, {u'ン', 0x8393}, {u'・', 0x8145}, {u'ー', 0x815B}, {u'令', 0x97DF},
    {u'任', 0x9443}, {u'作', 0x8DEC}, {u'使', 0x8E67}, {u'優', 0x9744}, {u'先', 0x90E6}, {u'出', 0x8F6F},
    {u'分', 0x95AA}, {u'制', 0x90A7}, {u'又', 0x9694}, {u'命', 0x96BD}, {u'囲', 0x88CD}, {u'変', 0x95CF},
    {u'多', 0x91BD}, {u'失', 0x8EB8}, {u'完', 0x8AAE}, {u'定', 0x92E8}, {u'害', 0x8A51}, {u'張', 0x92A3},
    {u'意', 0x88D3}, {u'拡', 0x8A67}, {u'指', 0x8E77}, {u'損', 0x91B9}, {u'敗', 0x9473}, {u'更', 0x8D58},
    {u'本', 0x967B}, {u'検', 0x8C9F}, {u'業', 0x8BC6}, {u'注', 0x928D}, {u'璧', 0xE0F8}, {u'生', 0x90B6},
    {u'用', 0x9770}, {u'確', 0x8A6D}, {u'範', 0x94CD}, {u'者', 0x8ED2}, {u'見', 0x8CA9}, {u'設', 0x90DD},
    {u'認', 0x9446}, {u'負', 0x9589}, {u'責', 0x90D3}, {u'超', 0x92B4}, {u'逆', 0x8B74}, {u'違', 0x88E1},
    {u'避', 0x94F0}, {u'間', 0x8AD4}, {u'鶲', 0xEA4F}, {u'！', 0x8149}, {u'（', 0x8169}, {u'．', 0x8144},
    {u'：', 0x8146}, {u'Ａ', 0x8260}, {u'Ｃ', 0x8262}, {u'Ｅ', 0x8264}, {u'Ｇ', 0x8266}, {u'Ｉ', 0x8268},
    {u'Ｍ', 0x826C}, {u'Ｏ', 0x826E}, {u'Ｐ', 0x826F}, {u'Ｒ', 0x8271}, {u'Ｓ', 0x8272}, {u'｡', 0x01A1},
    {u'･', 0x01A5}, {u'ｨ', 0x01A8}, {u'ｭ', 0x01AD}, {u'ｮ', 0x01AE}, {u'ｰ', 0x01B0}, {u'ｷ', 0x01B7},
    {u'ｺ', 0x01BA}, {u'ｼ', 0x01BC}, {u'ﾄ', 0x01C4}, {u'ﾌ', 0x01CC}, {u'ﾚ', 0x01DA}, {u'ﾜ', 0x01DC},
    {u'ﾝ', 0x01DD}, {u'ﾞ', 0x01DE},
};

// The memo slot of `c` when the table above holds it, else 0.
std::uint16_t KnownSlot(char16_t c) {
  const auto* const end = std::end(kKnownCharacters);
  const auto* const at = std::lower_bound(std::begin(kKnownCharacters), end, c,
                                          [](const KnownCharacter& k, char16_t v) { return k.character < v; });
  return at != end && at->character == c ? at->slot : 0;
}

// The code page 932 bytes of one character of the basic plane, found once through iconv and then
// kept: a listing repeats the same few Japanese texts on many lines. A slot holds 0 while unknown,
// 1 when code page 932 has no such character, 0x100 + the byte of a single-byte character, or the
// two bytes of a double-byte one (whose lead byte is 81 or above).
class Cp932Memo {
 public:
  // Appends the encoding of `cp`; false when code page 932 cannot hold it.
  bool Append(std::string& out, std::string_view utf8Character, char32_t cp) {
    if (cp > 0xFFFF) return Convert(out, utf8Character) > 0;
    // Blocks of 256 slots, made as characters need them: a listing uses a few hundred characters
    // beyond ASCII, from a few blocks, and a table for the whole plane would touch 32 fresh pages.
    auto& block = blocks_[cp >> 8];
    if (!block) block = std::make_unique<std::uint16_t[]>(256);
    std::uint16_t& slot = block[cp & 0xFF];
    if (slot == 0) slot = KnownSlot(static_cast<char16_t>(cp));
    if (slot == 0) {
      std::string bytes;
      const std::size_t n = Convert(bytes, utf8Character);
      if (n == 0) {
        slot = 1;
      } else if (n == 1) {
        slot = static_cast<std::uint16_t>(0x100 | static_cast<unsigned char>(bytes[0]));
      } else if (n == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81) {
        slot = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                          static_cast<unsigned char>(bytes[1]));
      } else {
        out += bytes;  // a form the slot cannot hold; never kept
        return true;
      }
    }
    if (slot == 1) return false;
    if (slot < 0x200) {
      out += static_cast<char>(slot & 0xFF);
    } else {
      out += static_cast<char>(slot >> 8);
      out += static_cast<char>(slot & 0xFF);
    }
    return true;
  }

 private:
  // Converts one character through iconv; gives the number of bytes appended (0: no such character).
  static std::size_t Convert(std::string& out, std::string_view utf8Character) {
    static thread_local Iconv cd("CP932", "UTF-8");
    char* in = const_cast<char*>(utf8Character.data());
    std::size_t inLeft = utf8Character.size();
    char buf[8];
    char* outp = buf;
    std::size_t outLeft = sizeof buf;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd.get(), &in, &inLeft, &outp, &outLeft);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0 || outp == buf) return 0;
    out.append(buf, static_cast<std::size_t>(outp - buf));
    return static_cast<std::size_t>(outp - buf);
  }

  std::unique_ptr<std::uint16_t[]> blocks_[256];
};

// Length of the UTF-8 sequence that begins with `lead`, or 0 when it cannot begin one.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes one UTF-8 character at `pos`; gives its code point and advances `pos`. An invalid
// sequence gives U+FFFD and advances by one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  const std::size_t n = Utf8SequenceLength(lead);
  if (n == 1) {
    ++pos;
    return lead;
  }
  if (n == 0 || pos + n > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++pos;
    return 0xFFFD;
  }
  pos += n;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsAsciiText(std::string_view s) { return ascii::IsAscii(s); }

std::u16string KnownCp932Characters() {
  std::u16string characters;
  for (const KnownCharacter& k : kKnownCharacters) characters += k.character;
  return characters;
}

std::u16string DecodeCp932(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Plain ASCII needs no converter: code page 932 keeps 00-7F as they are. A HEX file is all
    // ASCII, so its runs are widened in one go.
    const std::size_t run = ascii::AsciiRunEnd(bytes, pos);
    if (run > pos) {
      const std::size_t at = out.size();
      out.resize(at + (run - pos));
      const char* from = bytes.data() + pos;
      char16_t* to = out.data() + at;
      for (std::size_t n = run - pos; n > 0; --n) *to++ = static_cast<unsigned char>(*from++);
      pos = run;
      continue;
    }
    // A double-byte character, a half-width katakana or an invalid byte: one character at a time.
    static thread_local Iconv cd("UTF-16LE", "CP932");
    const std::size_t take = std::min<std::size_t>(2, bytes.size() - pos);
    bool decoded = false;
    for (std::size_t len = 1; len <= take && !decoded; ++len) {
      char* in = const_cast<char*>(bytes.data() + pos);
      std::size_t inLeft = len;
      char buf[8];
      char* outp = buf;
      std::size_t outLeft = sizeof buf;
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
      const std::size_t r = iconv(cd.get(), &in, &inLeft, &outp, &outLeft);
      if (r != static_cast<std::size_t>(-1) && inLeft == 0 && outp - buf == 2) {
        out += static_cast<char16_t>(static_cast<unsigned char>(buf[0]) |
                                     (static_cast<unsigned char>(buf[1]) << 8));
        pos += len;
        decoded = true;
      }
    }
    if (!decoded) {
      out += u'\uFFFD';
      ++pos;
    }
  }
  return out;
}

namespace {

// AppendCp932 for a text with characters beyond ASCII.
[[gnu::noinline]] void AppendCp932Mixed(std::string& out, std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t run = ascii::AsciiRunEnd(utf8, pos);
    out.append(utf8.data() + pos, run - pos);
    pos = run;
    if (pos >= utf8.size()) break;
    const std::size_t start = pos;
    const char32_t cp = NextCodePoint(utf8, pos);
    static thread_local Cp932Memo memo;
    if (cp == 0xFFFD || !memo.Append(out, utf8.substr(start, pos - start), cp)) out += '?';
  }
}

}  // namespace

void AppendCp932(std::string& out, std::string_view utf8) {
  // Most texts are ASCII throughout (every instruction's): one test and one append.
  if (IsAsciiText(utf8)) {
    out += utf8;
    return;
  }
  AppendCp932Mixed(out, utf8);
}

std::string EncodeCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendCp932(out, utf8);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = NextCodePoint(utf8, pos);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      const char32_t v = cp - 0x10000;
      out += static_cast<char16_t>(0xD800 | (v >> 10));
      out += static_cast<char16_t>(0xDC00 | (v & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string SanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) AppendUtf8(out, NextCodePoint(bytes, pos));
  return out;
}

namespace {

// Appends the code point as a message shows it (ShownText); gives the characters appended.
std::size_t AppendShown(std::string& out, char32_t cp) {
  if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
    AppendUtf8(out, cp);
    return 1;
  }
  constexpr char kDigits[] = "0123456789abcdef";
  switch (cp) {
    case '\n':
      out += "\\n";
      return 2;
    case '\r':
      out += "\\r";
      return 2;
    case '\t':
      out += "\\t";
      return 2;
    default:
      out += cp < 0x80 ? "\\x" : "\\u00";
      out += kDigits[cp >> 4];
      out += kDigits[cp & 15];
      return cp < 0x80 ? 4 : 6;
  }
}

}  // namespace

std::string ShownText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) AppendShown(out, NextCodePoint(bytes, pos));
  return out;
}

std::string ShownName(std::string_view bytes, std::size_t longest) {
  std::string out;
  std::size_t shown = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t at = pos;
    std::string piece;
    const std::size_t length = AppendShown(piece, NextCodePoint(bytes, pos));
    if (shown + length > longest) {
      pos = at;
      break;
    }
    out += piece;
    shown += length;
  }
  if (pos < bytes.size()) out += "…";
  return out;
}

std::string Utf8Mid(std::string_view utf8, std::size_t first, std::size_t count) {
  std::size_t pos = 0;
  std::size_t index = 1;
  while (pos < utf8.size() && index < first) {
    NextCodePoint(utf8, pos);
    ++index;
  }
  const std::size_t begin = pos;
  std::size_t taken = 0;
  while (pos < utf8.size() && taken < count) {
    NextCodePoint(utf8, pos);
    ++taken;
  }
  return std::string(utf8.substr(begin, pos - begin));
}

std::string ReplaceControlCharacters(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

TextLines SplitLines(std::u16string text) {
  TextLines lines;
  const std::size_t n = text.size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c > u'\r' || (c != u'\r' && c != u'\n')) continue;  // one test for nearly every character
    lines.starts.push_back(static_cast<std::uint32_t>(start));
    lines.lengths.push_back(static_cast<std::uint32_t>(i - start));
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) {
    lines.starts.push_back(static_cast<std::uint32_t>(start));
    lines.lengths.push_back(static_cast<std::uint32_t>(n - start));
  }
  lines.text = std::move(text);
  return lines;
}

bool Cp932LineReader::Next(std::string_view& line, bool& ascii) {
  const std::size_t n = bytes_.size();
  if (pos_ >= n) return false;
  const char* const text = bytes_.data();
  const std::size_t start = pos_;
  unsigned char seen = 0;
  std::size_t i = start;
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= '\r' && (c == '\r' || c == '\n')) break;
    seen |= c;
  }
  line = bytes_.substr(start, i - start);
  ascii = seen < 0x80;
  if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
  pos_ = i + 1;
  return true;
}

}  // namespace hitaki
