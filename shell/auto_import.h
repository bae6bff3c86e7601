// A device without a section in the register file gets one from the chip maker's include file that
// gputils installs (p16f877a.inc for PIC16F877A), imported as --import-registers imports it, before
// the run looks for the section. Both programs call it before each run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"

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
// a name with lower-case letters ("pic16f84", which looks for DEVICE=P16f84), with anything but
// ASCII letters and digits after its 3rd character (a space, a "/"), or that no device can have
// (IsDeviceName: too long). The file need not exist.
std::optional<std::string> HeaderFileFor(std::string_view deviceName, const std::string& folder);

// What the automatic import came to.
struct AutoImport {
  enum Kind {
    NotNeeded,  // the register file has the section (or cannot be read: the run says so)
    Imported,   // the section was appended from `header`
    // The section was taken from `header` for this run only: the register file may not be written
    // by a run (a link, another user's file, a mode without the owner's write bit); `message` says
    // what was taken and why the file was left, `section` holds it for RunRequest::sectionInMemory.
    ImportedForThisRun,
    NoHeader,   // no include file gives the section; `header` is the one looked for, or empty
    Failed,     // the include file was there but gave no section; `message` says why
    // The include file cannot be read, or the register file cannot be written (a FIFO, no
    // permission, a full disk): a file error like any other, which ends the run before a listing
    // is touched. `message` says which file and why; `file`, `writing` and `reason` apart.
    FileError,
    // The include file was there but could have been written by another user (UntrustedHeader):
    // it was not read; `message` says why.
    PassedOver,
  };
  Kind kind = NotNeeded;
  std::string sectionLine;  // "DEVICE=P16F877A": the line the run looks for
  std::string header;       // the include file imported or looked for
  std::string message;      // Imported, ImportedForThisRun: what was taken; Failed: the reason
  std::string section;      // ImportedForThisRun: the section's lines as the register file holds them
  std::string file;         // FileError: the file that could not be read or written
  bool writing = false;     // FileError: it was being written
  FileReason reason;        // FileError: why
};

// Why the automatic import may not trust the include file at `path`, or empty when it may. As ssh's
// StrictModes: the file (and a link at its name) must be the caller's or root's, with no write
// bit for group or others, and its folder (and the folder of what a link names) the caller's or
// root's and writable by no other user unless it is sticky. Otherwise another user could have put
// register names of their choice into the user's register file.
std::string UntrustedHeader(const std::string& path);

// When the register file at `registerFile` has no section for `deviceName`, imports it from its
// include file in `headerFolder` (HeaderFileFor) with ImportHeaderIntoRegisterFile, as
// --import-registers does, but writing only a register file of the user's own that the name itself
// is (RegisterFileWrite::OwnFileOnly). An include file that UntrustedHeader refuses is passed over.
// A section that another program added in the meantime counts as there.
AutoImport ImportMissingSection(std::string_view deviceName, const std::string& registerFile,
                                const std::string& headerFolder);

// Where there is no register file to write (no program folder: HOME unset or not writable, so the
// run reads the built-in register names): a device that the built-in names lack gets its section
// from its include file for this run alone (ImportedForThisRun, the message ending in `why`), by
// the same rules of which header is read as ImportMissingSection.
AutoImport ImportSectionForThisRun(std::string_view deviceName, const std::string& headerFolder,
                                   const std::string& why);

// The line that follows the failure "no register section" in English: what was looked for, in
// which register file and which include file, then `wayOut` (how this program imports a header).
std::string NoSectionHint(const AutoImport& looked, const std::string& registerFile, std::string_view wayOut);

// The device names that a run can use out of the box: the names of the register file's sections
// ("PIC" and the section line from its 9th character) and of the include files in `headerFolder`
// that HeaderFileFor would find for them, PIC17 and PIC18 parts left out; sorted, each once. Only
// names that a device can have (IsDeviceName) are given: the section lines of other names go to
// `leftOut` as they stand, in file order. A register file that is empty or cannot be read counts
// as the built-in one, which start-up writes in its place; a header folder that cannot be read
// adds nothing.
std::vector<std::string> KnownDevices(const std::string& registerFile, const std::string& headerFolder,
                                      std::vector<std::string>* leftOut = nullptr);

// The known device that `typed` names in another case or without its "PIC" ("pic16f1827",
// "16F877A"): the one name of `known` equal to it, or to "PIC" and it, letters in either case.
// Empty when `typed` is a known name as it stands, and when it names none or more than one.
std::string KnownDeviceFor(std::string_view typed, const std::vector<std::string>& known);

// The device list that the window offers: the built-in list first, in its order, then the other
// known devices (KnownDevices), sorted.
std::vector<std::string> DevicesToOffer(const std::vector<std::string>& known);

}  // namespace hitaki
