// The run's own calls to the file system beside writing its two listing files: looking at a path,
// the sweep of temporary files that killed runs left, reading the input and the register file's
// section. They stand behind one small interface, so a test can put a disk of its own in their
// place where a real file adds nothing (two names of one file, a sweep that is counted); a run
// takes the real disk unless its request names another (RunRequest::disk).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"

namespace hitaki {

class InputText;

class RunDisk {
 public:
  // What a look at a path finds: whether anything is there, whether it is a folder, and which
  // file it is (two paths with the same device and file number name one file).
  struct Look {
    bool exists = false;
    bool folder = false;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool SameFileAs(const Look& other) const {
      return exists && other.exists && device == other.device && file == other.file;
    }
  };

  virtual ~RunDisk() = default;
  virtual Look LookAt(const std::string& path) const;
  // Removes the stale temporary files beside `paths` (RemoveStaleTemporaryFiles).
  virtual void SweepStaleFiles(const std::vector<std::string>& paths) const;
  virtual bool ReadInput(const std::string& path, InputText& input, FileReason& error) const;
  virtual bool ReadRegisterSection(const std::string& path, std::string_view deviceName, std::string& section,
                                   FileReason& error) const;
};

// The real disk, which every run takes unless its request names another.
const RunDisk& RealDisk();

}  // namespace hitaki
