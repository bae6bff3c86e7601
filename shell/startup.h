// Start-up of both programs: what happens in the program's folder before the first run. The
// desktop program calls it from Load, the command before its run; both follow one rule.
#pragma once

#include <string>
#include <vector>

#include "settings_file.h"

namespace hitaki {

struct StartupRequest {
  std::string programFolder;  // ends in "/"; holds INC.INC and Disassembler.ini
  // False when the run reads a register file named by the user instead of the program folder's:
  // then start-up leaves INC.INC alone and only reads the settings.
  bool testRegisterFile = true;
};

struct StartupOutcome {
  WindowPresets presets;              // the stored settings as presets, or the defaults
  std::vector<std::string> done;      // each file written or kept aside, with the reason
  std::vector<std::string> problems;  // what could not be written even by the recovery
  bool recovered = false;             // the recovery ran
  // Non-empty when start-up wrote nothing and read no settings (the presets are the defaults):
  // the register file or the settings file is something other than a file or a folder (a FIFO
  // would hang the read, a device never end it), or another process held the program folder's
  // lock too long. A run should not go on; the command ends with status 3.
  std::string refusal;
};

// The register-file test, then the settings read into presets. The test reads the first item of
// INC.INC: an empty one (a blank first line) means the built-in register file is written, the old
// file kept as a backup, and the default settings too. A failure (INC.INC missing, unreadable or of
// zero bytes; the settings file missing, with fewer than three items or a file type other than 0
// or 1; a default file that cannot be written) starts the recovery, once: the built-in register
// file unless the test read an item, the default settings, and the settings read again. When even
// that fails the presets are the defaults and `problems` says why. The whole of it holds the
// program folder's lock (FolderLock), so that start-up in two processes at once, or beside an
// import into INC.INC, never writes over what the other has just written.
StartupOutcome StartUp(const StartupRequest& request);

}  // namespace hitaki
