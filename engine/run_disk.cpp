/*
 * Implements the real disk: LookAt reads a path's kind and device and inode numbers through stat,
 * and the other methods pass straight to the same-named free functions.
 */
#include "run_disk.h"

#include <sys/stat.h>

#include "input_text.h"
#include "register_table.h"
#include "temporary_files.h"

namespace hitaki {

RunDisk::Look RunDisk::LookAt(const std::string& path) const {
  struct stat st {};
  Look look;
  // Any stat failure, not only a missing path, reads as nothing there, with folder and identity
  // left zero.
  look.exists = ::stat(path.c_str(), &st) == 0;
  if (!look.exists) return look;
  look.folder = S_ISDIR(st.st_mode);
  look.device = static_cast<std::uint64_t>(st.st_dev);
  look.file = static_cast<std::uint64_t>(st.st_ino);
  return look;
}

void RunDisk::SweepStaleFiles(const std::vector<std::string>& paths) const {
  RemoveStaleTemporaryFiles(paths, kStaleTemporaryFileSeconds);
}

bool RunDisk::ReadInput(const std::string& path, InputText& input, FileReason& error) const {
  return hitaki::ReadInput(path, input, error);
}

bool RunDisk::ReadRegisterSection(const std::string& path, std::string_view deviceName, std::string& section,
                                  FileReason& error) const {
  return hitaki::ReadRegisterSection(path, deviceName, section, error);
}

const RunDisk& RealDisk() {
  // A function-local static, built on the first call and shared by every run that takes the real
  // disk.
  static const RunDisk disk;
  return disk;
}

}  // namespace hitaki
