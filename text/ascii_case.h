// Comparing texts without regard to the case of the letters A to Z, as names are compared where
// the user may type either case (an oscillator's name, a file's extension).
#pragma once

#include <algorithm>
#include <string_view>

namespace hitaki {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// True when `text` holds `needle` anywhere, either case.
constexpr bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (EqualsIgnoringAsciiCase(text.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

}  // namespace hitaki
