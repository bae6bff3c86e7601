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

}  // namespace hitaki
