// The items of a text file as the settings file and the register file's first line are read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hitaki {

// Reads items from decoded text: an item ends at a comma or a line end, blanks in front of it are
// skipped, an item that begins with a double quote runs to the next one. An empty or blank line is
// an empty item.
class ItemReader {
 public:
  explicit ItemReader(std::u16string_view text) : text_(text) {}
  // The next item, or nothing when the text has no more.
  std::optional<std::string> Next();

 private:
  void SkipLineEnd();
  std::u16string_view text_;
  std::size_t pos_ = 0;
};

// Whether the first item of the code page 932 `bytes` is empty, as ItemReader over their decoded
// text reads it; nothing when they hold no item. Told from the bytes without decoding them: the
// blanks, commas, quotes and line ends that decide it are ASCII bytes that no double-byte character
// holds, and every other byte decodes to a character.
std::optional<bool> FirstItemIsEmpty(std::string_view cp932Bytes);

// The same over bytes handed over a piece at a time, as a file is read: the answer is known from
// the first bytes that are not blanks, and the pieces after them are only counted as read.
class FirstItemScanner {
 public:
  void Take(std::string_view piece);
  // After the last piece: whether the first item is empty; nothing when there were no bytes.
  std::optional<bool> Finish() const;

 private:
  enum class State { Start, Blanks, Quote, Decided };
  State state_ = State::Start;
  bool empty_ = false;
};

}  // namespace hitaki
