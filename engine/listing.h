// Both listing files of a run, Disassembler.opa and Disassembler.asm, written side by side and put
// in place together.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "large_buffer.h"
#include "listing_file.h"
#include "run_state.h"

namespace hitaki {

// Both listing files; a line goes to both unless written to one of them.
struct Listing {
  LargeBuffer bodyMemory;  // a long body's buffers and texts; declared first, so it outlives the files
  ListingFile opa;
  ListingFile asm_;

  explicit Listing(ListingEncoding encoding) : opa(encoding), asm_(encoding) {}
  void Both(std::string_view line) {
    opa.WriteLine(line);
    asm_.WriteLine(line);
  }
  bool ok() const { return opa.ok() && asm_.ok(); }

  // Ends both files and puts them in place together: both are finished first, and neither
  // replaces its old file unless both were written whole. The two renames are made under a lock
  // on `folder`, so runs writing into one folder at once leave both files from the same run.
  // False with the reason in error().
  bool Close(const std::string& folder) {
    const bool opaFinished = opa.Finish();  // both are finished, whatever the first gives
    if (!asm_.Finish() || !opaFinished) {
      opa.Discard();
      asm_.Discard();
      return false;
    }
    const int lock = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const bool committed = opa.Commit() && asm_.Commit();
    if (!committed) asm_.Discard();
    if (lock >= 0) ::close(lock);  // releases the lock
    return committed;
  }
  const std::string& error() const { return opa.ok() ? asm_.error() : opa.error(); }
};

}  // namespace hitaki
