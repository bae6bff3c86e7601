#include "language.h"

#include <cstdlib>

namespace hitaki {

namespace {

// "ja" alone or followed by a territory, a code set or a modifier.
bool IsJapanese(std::string_view locale) {
  return locale.starts_with("ja") && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

bool IsEnglish(std::string_view locale) {
  return locale.starts_with("en") && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

UserLanguage LanguageOf(const LocaleVariables& variables) {
  std::string_view locale = variables.lcAll;
  if (locale.empty()) locale = variables.lcMessages;
  if (locale.empty()) locale = variables.lang;
  if (locale.empty() || locale == "C" || locale.starts_with("C.") || locale == "POSIX") return UserLanguage::English;
  if (variables.language.empty()) return IsJapanese(locale) ? UserLanguage::Japanese : UserLanguage::English;
  // A list of languages replaces the locale's own: a program without the first one's texts takes
  // the next, and one without any of them speaks its own language, English.
  std::string_view rest = variables.language;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (IsJapanese(entry)) return UserLanguage::Japanese;
    if (IsEnglish(entry)) return UserLanguage::English;
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return UserLanguage::English;
}

UserLanguage CurrentLanguage() {
  return LanguageOf({Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")});
}

}  // namespace hitaki
