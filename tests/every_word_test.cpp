#include "every_word.h"

#include <string>

namespace hitaki::test {
namespace {

// A defined word gives its text and counts no error; an undefined one keeps its place as a DW line
// and counts one. Only a MOVLB of the table may leave bank 0.
TEST_P(EveryWord, GivesItsText) {
  const WordCase& c = GetParam().word;
  EXPECT_EQ(run.Decode(c.word), c.text);
  const bool undefined = c.text.ends_with(";Undefined Instruction");
  EXPECT_EQ(run.state.errorCount, undefined ? 1 : 0);
  if (!c.text.starts_with(Field("MOVLB"))) {
    EXPECT_EQ(run.state.bankCounter, 0);
  }
}

}  // namespace
}  // namespace hitaki::test
