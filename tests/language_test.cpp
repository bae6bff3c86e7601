#include "language.h"

#include <gtest/gtest.h>

#include "messages.h"
#include "test_support.h"

namespace hitaki {
namespace {

// The locale's variables read as gettext reads them.
TEST(Language, FollowsTheLocaleVariables) {
  struct Case {
    LocaleVariables variables;
    UserLanguage expected;
  };
  const UserLanguage ja = UserLanguage::Japanese;
  const UserLanguage en = UserLanguage::English;
  const Case cases[] = {
      {{"", "", "", ""}, en},                                // nothing set
      {{"", "", "", "ja_JP.UTF-8"}, ja},                     // LANG
      {{"", "", "", "ja"}, ja},
      {{"", "", "", "ja_JP.eucJP@x"}, ja},
      {{"", "", "", "jam_JM"}, en},                          // another language beginning with "ja"
      {{"", "", "", "de_DE.UTF-8"}, en},
      {{"", "", "ja_JP.UTF-8", "en_US.UTF-8"}, ja},          // LC_MESSAGES over LANG
      {{"", "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"}, en},  // LC_ALL over both
      {{"", "ja_JP.UTF-8", "C", "C"}, ja},
      {{"ja", "C.UTF-8", "", ""}, en},                       // a C locale reads no LANGUAGE
      {{"ja", "", "", "POSIX"}, en},
      {{"ja", "", "", ""}, en},                              // nor does no locale at all
      {{"ja:en", "", "", "de_DE.UTF-8"}, ja},                // LANGUAGE over the locale
      {{"fr:en:ja", "", "", "ja_JP.UTF-8"}, en},             // its first language of the two
      {{"fr:ja_JP", "", "", "en_US.UTF-8"}, ja},
      {{"fr", "", "", "ja_JP.UTF-8"}, en},                   // none of them: the program's own
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageOf(c.variables), c.expected)
        << "LANGUAGE=" << c.variables.language << " LC_ALL=" << c.variables.lcAll
        << " LC_MESSAGES=" << c.variables.lcMessages << " LANG=" << c.variables.lang;
  }
}

TEST(Language, ReadsTheEnvironmentAtEachCall) {
  {
    const test::ScopedLocale japanese(test::kJapaneseLocale);
    EXPECT_EQ(CurrentLanguage(), UserLanguage::Japanese);
    EXPECT_EQ(Tr(Message::FileErrorTitle), "ファイル･エラー");
  }
  const test::ScopedLocale english(test::kEnglishLocale);
  EXPECT_EQ(CurrentLanguage(), UserLanguage::English);
  EXPECT_EQ(Tr(Message::FileErrorTitle), "File error");
}

TEST(Messages, FillTheirArguments) {
  EXPECT_EQ(Tr(UserLanguage::Japanese, Message::ReasonInBrackets, {"ファイルではなくフォルダです"}),
            "（ファイルではなくフォルダです）");
  EXPECT_EQ(Tr(UserLanguage::English, Message::ReasonInBrackets, {"{1} stays as given"}), "({1} stays as given)");
  EXPECT_EQ(Tr(UserLanguage::English, Message::ReasonInBrackets), "({0})");  // no argument: the mark stays
}

}  // namespace
}  // namespace hitaki
