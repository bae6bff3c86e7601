// The language of the program's messages: Japanese where the user's locale is Japanese, English
// everywhere else. The listing files' own texts never depend on it.
#pragma once

#include <string_view>

namespace hitaki {

enum class UserLanguage { English, Japanese };

// The locale's variables as the environment gives them; a missing one is empty.
struct LocaleVariables {
  std::string_view language;    // LANGUAGE: languages in order of preference, split by ':'
  std::string_view lcAll;       // LC_ALL
  std::string_view lcMessages;  // LC_MESSAGES
  std::string_view lang;        // LANG
};

// The language by the rule that gettext follows: the locale of the messages is LC_ALL, else
// LC_MESSAGES, else LANG; none, "C" or "POSIX" is English, and LANGUAGE is then not read.
// Otherwise a LANGUAGE that is set decides by its first entry that is Japanese or English (English
// where it names neither), and an empty one leaves it to the locale. "ja", "ja_JP", "ja_JP.UTF-8" and "ja_JP@x" are
// Japanese.
UserLanguage LanguageOf(const LocaleVariables& variables);

// The language of this process's environment, read at each call: a test that sets the variables
// gets its language at once.
UserLanguage CurrentLanguage();

}  // namespace hitaki
