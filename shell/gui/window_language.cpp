/*
 * Replaces the application's translators with those of the chosen language. Two static translators
 * are kept so that each call first removes what the previous call installed. For Japanese, Qt's
 * catalogue is loaded from the system path when present, and the program's own catalogue is loaded
 * only when HITAKI_WINDOW_CATALOGUE is defined.
 */
#include "window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace hitaki {

bool UseWindowLanguage(UserLanguage language) {
  static QTranslator own;
  static QTranslator qt;
  QCoreApplication::removeTranslator(&own);
  QCoreApplication::removeTranslator(&qt);
  // Any other language installs nothing and reports success, leaving the tr() texts as written.
  if (language != UserLanguage::Japanese) return true;
  // Qt's catalogue is the system's (qt6-translations-l10n); without it the buttons stay English.
  if (qt.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qt);
  }
#ifdef HITAKI_WINDOW_CATALOGUE
  if (own.load(QStringLiteral(":/i18n/hitaki_ja.qm"))) return QCoreApplication::installTranslator(&own);
#endif
  // Reached when the program's catalogue is absent or fails to load, even though Qt's catalogue
  // may be installed.
  return false;
}

}  // namespace hitaki
