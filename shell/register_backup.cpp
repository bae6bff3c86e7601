#include "register_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_io.h"
#include "register_table.h"
#include "text_codec.h"

namespace hitaki {

std::optional<std::string> KeepBackup(const std::string& path, std::string& error) {
  // Far more names than anyone keeps; the bound only stops a loop on a folder full of backups.
  constexpr int kMaxBackups = 10000;
  for (int n = 0; n < kMaxBackups; ++n) {
    const std::string candidate = path + ".bak" + (n == 0 ? std::string() : std::to_string(n));
    if (::link(path.c_str(), candidate.c_str()) == 0) return candidate;
    if (errno == EEXIST) continue;
    // link() refuses folders and some file systems; a move that never replaces will do there.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      return candidate;
    }
    if (errno == EEXIST) continue;
    error = "cannot keep a backup as " + ShownText(candidate) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  error = "cannot keep a backup of " + ShownText(path) + ": no free backup name";
  return std::nullopt;
}

bool ReplaceWithDefaultRegisterFile(const std::string& path, std::string& keptAs, std::string& error) {
  keptAs.clear();
  const std::string builtIn = DefaultRegisterFileBytes();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0)) {
    // Only a file that already holds the built-in contents goes without a backup: nothing of the
    // user's would be lost. An unreadable file is kept as it is.
    std::string bytes;
    FileReason readError;
    const bool same = S_ISREG(st.st_mode) && ReadFileBytes(path, bytes, readError) && bytes == builtIn;
    if (!same) {
      const std::optional<std::string> backup = KeepBackup(path, error);
      if (!backup) return false;
      keptAs = *backup;
    }
  }
  if (!WriteDefaultRegisterFile(path, error)) {
    error = "cannot write " + ShownText(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace hitaki
