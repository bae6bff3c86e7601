// Text at the file boundary: the listing, register and settings files are code page 932 with CR LF.
// Inside the program text is UTF-8 (std::string) or, where columns are counted, UTF-16 code units
// (every code page 932 character lies in the basic plane, so one unit is one character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hitaki {

// Decodes code page 932 bytes. A byte that does not begin a valid character becomes one U+FFFD and
// decoding goes on with the next byte, so no input stops a run.
std::u16string DecodeCp932(std::string_view bytes);

// Encodes UTF-8 text as code page 932. Every character that code page 932 cannot hold (and every
// byte that is not valid UTF-8) becomes "?".
std::string EncodeCp932(std::string_view utf8);

// The characters whose code page 932 bytes the encoder knows without the converter (those of the
// program's own texts), in ascending order.
std::u16string KnownCp932Characters();

// True when every byte of `s` is ASCII (below 80H): in UTF-8 and in code page 932 alike, the
// characters are then the bytes themselves.
bool IsAsciiText(std::string_view s);

// Appends the encoding of `utf8` to `out`; ASCII runs are copied as they stand.
void AppendCp932(std::string& out, std::string_view utf8);

// Appends `utf8` as one line of a code page 932 file: its encoding and CR LF.
inline void AppendCp932Line(std::string& out, std::string_view utf8) {
  AppendCp932(out, utf8);
  out += "\r\n";
}

// UTF-8 <-> UTF-16 for text already decoded. Invalid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

// Replaces invalid UTF-8 by U+FFFD, so the text is safe to show on a UTF-8 terminal.
std::string SanitizeUtf8(std::string_view bytes);

// A path or a value as a message shows it on a terminal: invalid UTF-8 as U+FFFD, and every control
// character written out (TAB as \t, LF as \n, CR as \r, the other C0 ones and DEL as \x1b and the
// like, the C1 ones U+0080-U+009F as \u009b and the like), so that no value can move the cursor,
// change the colours or forge a line of its own.
std::string ShownText(std::string_view bytes);

// The most characters of a name or a line from a file that a message shows.
inline constexpr std::size_t kShownNameLength = 63;

// A name or a line that a file gave (a register name, a section line, a device name), as a
// message shows it: as ShownText, and cut after at most `longest` shown characters with "…", never
// inside a character or its written-out form. A hostile file's 10 MB name then costs a message
// no more than a real one, in a terminal and in a message box alike; only the shown part is read.
std::string ShownName(std::string_view bytes, std::size_t longest = kShownNameLength);

// The characters of `text` from 1-based position `first`, at most `count` of them (npos: to the
// end). A piece that starts beyond the end is empty.
std::string Utf8Mid(std::string_view utf8, std::size_t first, std::size_t count = std::string::npos);

// Characters U+0000-U+001F and U+007F become "?", so a value cannot break a listing line.
std::string ReplaceControlCharacters(std::string_view utf8);

// Splits decoded text into lines. A line ends at CR LF, a lone CR or a lone LF; the text after the
// last line end is a last line when it is not empty. Empty text gives no lines.
struct TextLines {
  std::u16string text;                 // the decoded file
  std::vector<std::uint32_t> starts;   // start of each line in `text`
  std::vector<std::uint32_t> lengths;  // length of each line, line end excluded

  std::size_t size() const { return starts.size(); }
  std::u16string_view line(std::size_t i) const {
    return std::u16string_view(text).substr(starts[i], lengths[i]);
  }
};
TextLines SplitLines(std::u16string text);

// The lines of code page 932 bytes, one at a time, split as SplitLines splits the decoded text.
// CR and LF are never part of a double-byte character (nor is any byte below 40H), so a line's
// bytes are the bytes of the decoded line; a line of ASCII bytes is its own text, and any other
// line decoded on its own (DecodeCp932) gives the characters that decoding the whole file gives
// there. Every character decoded from a byte of 80H or above is itself 80H or above: a line with
// such a byte never equals an ASCII text. A file is thus read without decoding its ASCII lines.
class Cp932LineReader {
 public:
  explicit Cp932LineReader(std::string_view bytes) : bytes_(bytes) {}
  // The next line's bytes (line end excluded) and whether they are all ASCII; false at the end.
  bool Next(std::string_view& line, bool& ascii);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace hitaki
