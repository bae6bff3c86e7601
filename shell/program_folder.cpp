#include "program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "file_io.h"

namespace hitaki {

namespace fs = std::filesystem;

std::string ExecutableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return AsFolderPath(exe.parent_path().string());
}

std::string PerUserFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  std::string folder = base + "/hitaki/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

bool IsPerUserFolder(const std::string& executableFolder) {
  fs::path folder(executableFolder);
  if (folder.filename().empty()) folder = folder.parent_path();
  std::error_code ec;
  const bool installed =
      folder.filename() == "bin" && fs::is_directory(folder.parent_path() / "share" / "hitaki", ec);
  return installed || ::access(executableFolder.c_str(), W_OK) != 0;
}

std::string ProgramFolderFor(const std::string& executableFolder) {
  if (IsPerUserFolder(executableFolder)) return PerUserFolder();
  return AsFolderPath(executableFolder);
}

}  // namespace hitaki
