// A device without a section in the register file gets one from the chip maker's include file that
// gputils installs (p16f877a.inc for PIC16F877A), imported as --import-registers imports it, before
// the run looks for the section. Both programs call it before each run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hitaki {

// Where gputils installs its include files, and the environment variable that names another folder.
inline constexpr const char* kDefaultHeaderFolder = "/usr/share/gputils/header/";
inline constexpr const char* kHeaderFolderVariable = "HITAKI_HEADER_DIR";

// The folder of the include files, ending in "/": `option` (hitaki-cli's --header-dir) when given,
// else `setting` (the settings file's HeaderDir= line), else the environment variable, else
// gputils' folder. An empty value counts as not given.
std::string HeaderFolder(const std::optional<std::string>& option, const std::optional<std::string>& setting);

// The include file in `folder` whose section is exactly the one a run of `deviceName` looks for:
// "p" and the name from its 4th character, in lower case, and ".inc" ("PIC16F877A" gives
// p16f877a.inc, whose section is DEVICE=P16F877A). Nothing when no file name gives that section:
// a name with lower-case letters ("pic16f84", which looks for DEVICE=P16f84), or with anything
// but ASCII letters and digits after its 3rd character (a space, a "/"). The file need not exist.
std::optional<std::string> HeaderFileFor(std::string_view deviceName, const std::string& folder);

// What the automatic import came to.
struct AutoImport {
  enum Kind {
    NotNeeded,  // the register file has the section (or cannot be read: the run says so)
    Imported,   // the section was appended from `header`
    NoHeader,   // no include file gives the section; `header` is the one looked for, or empty
    Failed,     // the include file was there but its import failed; `message` says why
  };
  Kind kind = NotNeeded;
  std::string sectionLine;  // "DEVICE=P16F877A": the line the run looks for
  std::string header;       // the include file imported or looked for
  std::string message;      // Imported: what was added; Failed: the reason
};

// When the register file at `registerFile` has no section for `deviceName`, imports it from its
// include file in `headerFolder` (HeaderFileFor) with ImportHeaderIntoRegisterFile, as
// --import-registers does. A section that another program added in the meantime counts as there.
AutoImport ImportMissingSection(std::string_view deviceName, const std::string& registerFile,
                                const std::string& headerFolder);

// The line that follows the failure "no register section" in English: what was looked for, in
// which register file and which include file, then `wayOut` (how this program imports a header).
std::string NoSectionHint(const AutoImport& looked, const std::string& registerFile, std::string_view wayOut);

// The device names that a run can use out of the box: the names of the register file's sections
// ("PIC" and the section line from its 9th character) and of the include files in `headerFolder`
// that HeaderFileFor would find for them, PIC17 and PIC18 parts left out; sorted, each once. A
// register file that is empty or cannot be read counts as the built-in one, which start-up writes
// in its place; a header folder that cannot be read adds nothing.
std::vector<std::string> KnownDevices(const std::string& registerFile, const std::string& headerFolder);

}  // namespace hitaki
