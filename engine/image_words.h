// The image's words as a device programmer takes them: a word written again at an address (a
// record written twice, as some compilers write the reset vector's; an ID or EEPROM record
// repeated) replaces the earlier one there, in the earlier one's place. The word step asks here
// first for every word; the rare words written again go their own way (word_step.h).
#pragma once

#include <cstdint>
#include <string>

#include "tracker.h"

namespace hitaki {

// What a run found of words written again with another value: how many, and the first of them.
// Words written again with the same value are no news.
struct RewrittenWords {
  std::size_t differing = 0;  // words written again with another value
  std::uint16_t firstAddress = 0;
  std::uint16_t firstEarlier = 0;  // the first one's earlier and later words
  std::uint16_t firstLater = 0;

  void Differ(std::uint16_t address, std::uint16_t earlier, std::uint16_t later) {
    if (differing++ == 0) {
      firstAddress = address;
      firstEarlier = earlier;
      firstLater = later;
    }
  }
};

// The addresses written so far, one bit each.
class WrittenAddresses {
 public:
  // True when `address` was written before; it is written from now on.
  bool Again(std::uint16_t address) {
    const bool again = written_.Contains(address);
    written_.Insert(address);
    return again;
  }

 private:
  AddressSet written_;
};

// The notice of words written again with another value, in hitaki-cli's words: "the image writes
// 2 words again with another value (the first at 0000H: 2805H, then 2806H); the listing keeps the
// later ones, as a programmer does".
std::string EnglishRewrittenWords(const RewrittenWords& rewritten);

}  // namespace hitaki
