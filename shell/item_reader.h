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

}  // namespace hitaki
