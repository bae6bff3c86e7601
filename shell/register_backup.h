// Start-up replaces a register file that it cannot use with the built-in one; whatever the user
// had there is kept beside it first.
#pragma once

#include <optional>
#include <string>

namespace hitaki {

// Keeps the file (or folder) at `path` under the first free name of path.bak, path.bak1,
// path.bak2, ...; an existing backup is never replaced. A file is kept as a second link, so `path`
// itself stays in place until it is replaced; a folder, or a file on a file system without links,
// is moved. Gives the name used, or nothing with the reason in `error`.
std::optional<std::string> KeepBackup(const std::string& path, std::string& error);

// Writes the built-in register file at `path`, first keeping a backup of a file there that has
// content other than the built-in one; `keptAs` gives the backup's name, or is empty when none was
// needed. False with the reason in `error`; then `path` is unchanged.
bool ReplaceWithDefaultRegisterFile(const std::string& path, std::string& keptAs, std::string& error);

}  // namespace hitaki
