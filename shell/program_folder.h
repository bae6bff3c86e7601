// Where the program keeps its register file and settings file.
#pragma once

#include <string>

namespace hitaki {

// The folder of the running executable, ending in "/".
std::string ExecutableFolder();

// The program's folder for an executable in `executableFolder`: that folder itself, so a build
// tree or an unpacked copy keeps its files beside itself; but the per-user folder
// ($XDG_CONFIG_HOME/hitaki/, by default ~/.config/hitaki/, created when needed) for an installed
// program (in PREFIX/bin with PREFIX/share/hitaki present) or a folder that cannot be written.
std::string ProgramFolderFor(const std::string& executableFolder);

// True when `ProgramFolderFor` chose the per-user folder.
bool IsPerUserFolder(const std::string& executableFolder);

// The per-user folder, ending in "/"; created when it is missing.
std::string PerUserFolder();

}  // namespace hitaki
