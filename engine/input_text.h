// The input file as text: its lines, held as the file's own bytes when it is ASCII (every HEX and
// PICEE file), decoded from code page 932 otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "file_io.h"
#include "large_buffer.h"
#include "text_codec.h"

namespace hitaki {

// The longest line a record can have: ":", the count, the address, the type, 255 counted units of
// data (bytes of two digits, or in INHX16 words of four), the checksum, and CR LF.
inline constexpr std::size_t kLongestRecordLine = 1 + 2 + 4 + 2 + 255 * 4 + 2 + 2;

// The most bytes a run reads of its input: a UTF-8 byte-order mark and kMaxInputLines of the
// longest lines (kMaxInputLines: file_io.h). A longer file cannot be one that the run takes, and is
// not read beyond them.
inline constexpr std::size_t kMaxInputBytes = 3 + kMaxInputLines * kLongestRecordLine;

class InputText;

// Reads the whole input file into lines (code page 932; a line ends at CR LF, LF CR, CR or LF; a
// UTF-8 byte-order mark at its start is no part of the first line). False, with the reason in
// `error`, when it cannot be read, is longer than kMaxInputBytes or holds more than
// kMaxInputLines lines.
bool ReadInput(const std::string& path, InputText& input, FileReason& error);

// Lines of ASCII text held as the file's own bytes, split as SplitLines splits: a line ends at
// CR LF, a lone CR or a lone LF. Code page 932 keeps ASCII as it is, so these are the characters
// that decoding would give, one byte each.
class ByteLines {
 public:
  std::size_t size() const { return count_; }
  std::size_t characters() const { return starts_ ? starts_[count_] : 0; }
  std::string_view line(std::size_t i) const {
    const char* const text = buffer_.data();
    const std::size_t start = starts_[i];
    std::size_t end = starts_[i + 1];
    // The line end is whatever CR and LF stand before the next line's start (none after the last
    // line when the file does not end with one).
    if (end > start && text[end - 1] == '\n') --end;
    if (end > start && text[end - 1] == '\r') --end;
    return {text + start, end - start};
  }

 private:
  friend bool ReadInput(const std::string& path, InputText& input, FileReason& error);
  LargeBuffer buffer_;  // the file's bytes, then the start of every line and the end of the text
  const std::size_t* starts_ = nullptr;
  std::size_t count_ = 0;
};

// The input file's text. A HEX or PICEE file is ASCII, so it is walked as its bytes; a file with any
// other byte is decoded from code page 932 into UTF-16 lines.
class InputText {
 public:
  bool ascii() const { return ascii_; }
  const ByteLines& bytes() const { return bytes_; }
  const TextLines& decoded() const { return decoded_; }
  std::size_t size() const { return ascii_ ? bytes_.size() : decoded_.size(); }
  std::size_t characters() const { return ascii_ ? bytes_.characters() : decoded_.text.size(); }

 private:
  friend bool ReadInput(const std::string& path, InputText& input, FileReason& error);
  bool ascii_ = true;
  ByteLines bytes_;
  TextLines decoded_;
};

}  // namespace hitaki
