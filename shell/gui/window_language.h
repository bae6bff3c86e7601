// The desktop program's own texts in the user's language. They are written in English in the code
// (tr()); a Japanese locale gets them from the catalogue translations/hitaki_ja.ts, which lrelease
// builds into the program, and Qt's own texts (the buttons of the boxes, the file dialog) from
// Qt's catalogue where the system has it. The run's messages come from messages.h.
#pragma once

#include "language.h"

namespace hitaki {

// Installs the catalogues of `language` in the running application, in place of those of an
// earlier call (a test switches languages so). False when the program was built without its
// catalogue (no Qt Linguist tools at build time) and `language` is Japanese: the window then
// stays in English.
bool UseWindowLanguage(UserLanguage language);

}  // namespace hitaki
