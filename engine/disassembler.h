// One disassembly run: from the input file to Disassembler.asm and Disassembler.opa.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_io.h"
#include "listing_check.h"
#include "run_state.h"
#include "user_interface.h"

namespace hitaki {

// Which failure stopped a run.
enum class RunFailure {
  None,
  NoRegisterSection,       // the register file has no section for the device (reported)
  HexRecords,              // the walk stopped at a record it reported: mark, file type, checksum
  InputUnreadable,         // the input cannot be read
  RegisterFileUnreadable,  // the register file cannot be read
  ListingNotCreated,       // a listing file cannot be created
  ListingNotWritten,       // a listing file cannot be written
  ListingNotClosed,        // the listing of a stopped run cannot be put in place in the output folder
  OutputFolderLocked,      // another process held the output folder's lock past the bounded wait
};

// What a run gives back to its caller: how it ended, which file that is about, and what the caller
// saves and shows.
struct RunOutcome {
  enum Kind {
    Completed,  // both listing files are complete
    Stopped,    // a failure the run reported itself through the UserInterface
    FileError,  // a file could not be read or written: `file`, and `reason` as a value
  };
  Kind kind = Completed;
  RunFailure failure = RunFailure::None;
  std::string file;         // the file the failure is about
  std::size_t line = 0;     // a failure found in the input's line (from 1), or 0
  std::string title;        // a reported failure's title
  std::string message;      // a reported failure's text
  FileReason reason;        // a file error's reason, which each program words in its language
  std::string deviceName;   // the device of the run (the device box's text), for the settings
  std::string listingPath;  // Disassembler.asm, for the viewer
  ListingCheck check;       // a completed run's check of its own listing (also handed to the UserInterface)
  // A completed run's image where it does not fit the device (device_fit.h): a sentence each, in
  // the user's language. The run goes on all the same; each program says them.
  std::vector<std::string> deviceWarnings;
};

// A file error as hitaki-cli and the logs word it: "Cannot read the input file F: it is a folder,
// not a file", with the path as ShownText shows it.
std::string EnglishFileError(const RunOutcome& outcome);

// The rule of RunThreads::Auto: a second thread pays only when a core is free for it. On a busy
// machine it takes its time from the other work and adds its own (docs/performance.md). Free means
// the last minute's load average, which counts the run itself, below the number of cores less one
// half.
bool TwoThreadsPay();

// Performs one run of `request` with `state` as the last run left it. The input and the register
// file are read before any listing file is touched, so a file error there leaves the old listings
// alone. Saving the settings, starting the viewer and ending the program are the caller's.
RunOutcome Disassembler(const RunRequest& request, RunState& state, UserInterface& ui);

}  // namespace hitaki
