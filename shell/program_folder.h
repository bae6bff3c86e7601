// Where the program keeps its register file and settings file.
#pragma once

#include <string>

namespace hitaki {

// The folder of the running executable, ending in "/".
std::string ExecutableFolder();

// The program's folder, or why there is none.
struct ProgramFolderChoice {
  std::string folder;   // ends in "/"; empty when no folder could be had
  std::string problem;    // when `folder` is empty: an English line naming the folder and the reason
  std::string attempted;  // the folder that could not be had ("" when nothing names one)
  std::string reason;     // the system's reason
};

// The program's folder for an executable in `executableFolder`: that folder itself, so a build
// tree or an unpacked copy keeps its files beside itself; but the per-user folder
// ($XDG_CONFIG_HOME/hitaki/, by default ~/.config/hitaki/) for an installed program (in PREFIX/bin
// with PREFIX/share/hitaki present) or a folder that cannot be written. The per-user folder is
// made when it is missing, and gets a copy of the INC.INC and Disassembler.ini that sit beside the
// executable when it lacks them. When it cannot be made or written (HOME unset or read-only),
// there is no program folder: never a shared one, which another user could prepare.
ProgramFolderChoice ChooseProgramFolder(const std::string& executableFolder);

// True when `ChooseProgramFolder` looks for the per-user folder.
bool IsPerUserFolder(const std::string& executableFolder);

}  // namespace hitaki
