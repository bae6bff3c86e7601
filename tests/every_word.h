// One word at a time on a fresh run of one core, through the run's own door: each core's table of
// words and their texts goes through the same test (every_word_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "word_run.h"

namespace hitaki::test {

// A word of a core's table, and the core it is read on.
struct CoreWord {
  const CoreRun* core;
  WordCase word;
};
inline void PrintTo(const CoreWord& c, std::ostream* os) {
  *os << c.core->name << " ";
  PrintTo(c.word, os);
}

// A core's table as the test's cases.
template <std::size_t N>
std::vector<CoreWord> OnCore(const CoreRun& core, const WordCase (&table)[N]) {
  std::vector<CoreWord> cases;
  for (const WordCase& word : table) cases.push_back({&core, word});
  return cases;
}

class EveryWord : public ::testing::TestWithParam<CoreWord> {
 protected:
  WordRun run{*GetParam().core};
};

}  // namespace hitaki::test
