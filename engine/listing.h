// Both listing files of a run, Disassembler.opa and Disassembler.asm, written side by side and put
// in place together.
#pragma once

#include <string>
#include <string_view>

#include "file_io.h"
#include "large_buffer.h"
#include "listing_file.h"
#include "run_state.h"
#include "temporary_files.h"

namespace hitaki {

// Both listing files; a line goes to both unless written to one of them.
struct Listing {
  LargeBuffer bodyMemory;  // a long body's buffers and texts; declared first, so it outlives the files
  ListingFile opa;
  ListingFile asm_;

  explicit Listing(ListingEncoding encoding, LineEnds lineEnds = LineEnds::CrLf) : opa(encoding, lineEnds), asm_(encoding, lineEnds) {}
  void Both(std::string_view line) {
    opa.WriteLine(line);
    asm_.WriteLine(line);
  }
  bool ok() const { return opa.ok() && asm_.ok(); }

  // Ends both files and puts them in place together: both are finished first, and neither
  // replaces its old file unless both were written whole. The two renames are made under a lock
  // on `folder` (FolderLock), so runs writing into one folder at once leave both files from the
  // same run. False with the reason in error().
  bool Close(const std::string& folder) {
    const bool opaFinished = opa.Finish();  // both are finished, whatever the first gives
    if (!asm_.Finish() || !opaFinished) {
      opa.Discard();
      asm_.Discard();
      return false;
    }
    // Another process may hold the lock for ever (another user, on a shared folder): after a
    // bounded wait the run gives up, leaving the old files and no temporary file.
    const FolderLock lock(folder);
    if (!lock.locked()) {
      opa.Discard();
      asm_.Discard();
      lockError = lock.reason();
      return false;
    }
    // SIGINT, SIGTERM and SIGHUP wait until both names are in place: a pair is whole unless the
    // process is killed outright between the two renames.
    const EndingSignalsHeldBack heldBack;
    const bool committed = opa.Commit() && asm_.Commit();
    if (!committed) asm_.Discard();
    return committed;
  }
  // Why Close failed: the file's own reason, or that the folder's lock could not be had.
  const std::string& error() const {
    if (!lockError.empty()) return lockError;
    return opa.ok() ? asm_.error() : opa.error();
  }
  std::string lockError;  // Close found the folder locked by another process: "it is locked ..."
};

}  // namespace hitaki
