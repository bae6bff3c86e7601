// Shared pieces of the desktop program's tests: QTest's printing of our texts and HEX lines.
#pragma once

#include <gmock/gmock.h>

#include <QTest>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hex_records.h"
#include "test_support.h"
#include "window_language.h"

// Failure messages that show the texts compared.
namespace QTest {
template <>
inline char* toString<std::string>(const std::string& text) {
  return QTest::toString(QString::fromStdString(text));
}
template <>
inline char* toString<std::vector<std::string>>(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& t : texts) list << QString::fromStdString(t);
  return QTest::toString(list.join(QStringLiteral(" | ")));
}
}  // namespace QTest

// QVERIFY with a GoogleMock matcher (HasSubstr, ElementsAre, ...): a failure prints what the
// matcher wanted and the value that was there.
#define QVERIFY_THAT(value, matcher)                                                             \
  do {                                                                                            \
    const auto& qverifyThatValue = (value);                                                       \
    const auto qverifyThatMatcher = ::testing::SafeMatcherCast<decltype(qverifyThatValue)>(matcher); \
    if (!qverifyThatMatcher.Matches(qverifyThatValue)) {                                          \
      std::ostringstream qverifyThatText;                                                         \
      qverifyThatText << #value << " ";                                                           \
      qverifyThatMatcher.DescribeTo(&qverifyThatText);                                            \
      qverifyThatText << "\n  Actual: " << ::testing::PrintToString(qverifyThatValue);             \
      QFAIL(qverifyThatText.str().c_str());                                                       \
    }                                                                                             \
  } while (false)

namespace hitaki::test {

using ::testing::HasSubstr;

// The desktop program's tests use the one scratch folder of all the tests.
using Folder = ScratchFolder;

// One INHX8M data record of `words` from word address `address`, CR LF ended. `spoilChecksum`
// makes its checksum wrong.
inline std::string Record(unsigned address, const std::vector<unsigned>& words, bool spoilChecksum = false) {
  return test::Inhx8mRecord(address, words, spoilChecksum) + "\r\n";
}

inline const std::string kEndRecord = ":00000001FF\r\n";

// The locale `lang` for the object's life, with the window's catalogues of its language; the
// language of the locale before it comes back with the object's end.
class WindowLocale {
 public:
  explicit WindowLocale(const char* lang) : locale_(lang) { loaded_ = UseWindowLanguage(CurrentLanguage()); }
  ~WindowLocale() {
    locale_.reset();
    UseWindowLanguage(CurrentLanguage());
  }
  WindowLocale(const WindowLocale&) = delete;
  WindowLocale& operator=(const WindowLocale&) = delete;
  // False when the program was built without its Japanese catalogue.
  bool Loaded() const { return loaded_; }

 private:
  std::optional<ScopedLocale> locale_;
  bool loaded_ = false;
};

}  // namespace hitaki::test
