/*
 * Decides which folder holds the register and settings files. ChooseProgramFolder uses the
 * executable's own folder unless IsPerUserFolder finds it installed or not writable. In that case
 * MakePerUserFolder builds the per-user folder and fills in the choice's reason and problem when
 * it fails. CopyMissingFile then seeds the new folder from the files beside the executable.
 */
#include "program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "file_io.h"
#include "register_table.h"
#include "settings_file.h"
#include "text_codec.h"

namespace hitaki {

namespace fs = std::filesystem;

std::string ExecutableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the current folder is used.
  if (ec) return "./";
  return AsFolderPath(exe.parent_path().string());
}

namespace {

// Makes the per-user folder; false with the problem, naming the folder, when it cannot be had.
bool MakePerUserFolder(ProgramFolderChoice& choice) {
  std::string& folder = choice.folder;
  std::string base;
  // An empty or relative XDG_CONFIG_HOME is passed over. Trailing slashes are trimmed, but a lone
  // "/" is kept, so HOME="/home/u/" gives "/home/u/.config".
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base += "/.config";
  } else {
    choice.reason = "neither HOME nor XDG_CONFIG_HOME is set";
    choice.problem = "no folder for INC.INC and Disassembler.ini: " + choice.reason;
    return false;
  }
  folder = base + "/hitaki/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  // `attempted` names the folder whether or not it could be made; a folder that already exists is
  // no error.
  choice.attempted = folder;
  if (ec) {
    choice.reason = std::strerror(ec.value());
    choice.problem = "cannot make the folder " + ShownText(folder) + " for INC.INC and Disassembler.ini: " +
                     choice.reason;
    return false;
  }
  // Both write and search rights are needed to make files inside it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    choice.reason = std::strerror(errno);
    choice.problem = "cannot write in the folder " + ShownText(folder) + " for INC.INC and Disassembler.ini: " +
                     choice.reason;
    return false;
  }
  return true;
}

// A prepared copy beside the executable (a read-only share) gives the per-user folder its start.
void CopyMissingFile(const std::string& from, const std::string& to) {
  const FolderLock lock(FolderOf(to));  // another process may be writing it: take turns
  if (!lock.locked()) return;
  struct stat st {};
  // A target that exists, of any kind, is left alone. Read and write failures are ignored: the
  // copy is only a start.
  if (::stat(to.c_str(), &st) == 0) return;
  std::string bytes;
  FileReason unread;
  if (!ReadFileBytes(from, bytes, unread)) return;
  std::string error;
  WriteFileAtomically(to, bytes, error);
}

}  // namespace

bool IsPerUserFolder(const std::string& executableFolder) {
  fs::path folder(executableFolder);
  // A path ending in "/" has an empty filename, so its parent is taken: "/usr/bin/" is looked at
  // as "/usr/bin".
  if (folder.filename().empty()) folder = folder.parent_path();
  std::error_code ec;
  const bool installed =
      folder.filename() == "bin" && fs::is_directory(folder.parent_path() / "share" / "hitaki", ec);
  return installed || ::access(executableFolder.c_str(), W_OK) != 0;
}

ProgramFolderChoice ChooseProgramFolder(const std::string& executableFolder) {
  const std::string beside = AsFolderPath(executableFolder);
  ProgramFolderChoice choice;
  if (!IsPerUserFolder(executableFolder)) {
    choice.folder = beside;
    return choice;
  }
  if (!MakePerUserFolder(choice)) {
    // MakePerUserFolder may have set a path before failing; clearing it keeps "empty means no
    // folder".
    choice.folder.clear();
    return choice;
  }
  // The copies are made only after the folder is known to be writable.
  for (const char* name : {kRegisterFileName, kSettingsFileName}) {
    CopyMissingFile(beside + name, choice.folder + name);
  }
  return choice;
}

}  // namespace hitaki
