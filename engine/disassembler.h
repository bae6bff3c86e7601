// One disassembly run: from the input file to Disassembler.asm and Disassembler.opa.
#pragma once

#include <string>
#include <utility>

#include "run_state.h"
#include "user_interface.h"

namespace hitaki {

struct RunOutcome {
  enum Kind {
    Completed,  // both listing files are complete
    Stopped,    // a failure the run reported itself through the UserInterface
    FileError,  // a file could not be read or written; `message` names it and the reason
  };
  // For a FileError: which file failed and how, so that each front end words it in its own way.
  enum FileProblem {
    NoProblem,
    InputUnreadable,         // `path` is the input file
    RegisterFileUnreadable,  // `path` is the register file
    ListingNotCreated,       // `path` is a listing file
    ListingNotWritten,       // `path` is a listing file, or the output folder
  };
  RunOutcome() = default;
  RunOutcome(Kind k, std::string text) : kind(k), message(std::move(text)) {}

  Kind kind = Completed;
  std::string message;  // a stop's message text; a file error's English line, naming the file
  FileProblem problem = NoProblem;
  std::string path;
  std::string reason;  // the system's reason, or the run's own ("it is a folder, not a file")
};

// The texts of the register failure.
inline constexpr const char* kRegisterFailureTitle = "レジスタ設定エラー";
inline constexpr const char* kRegisterFailureText =
    "INCLUDEファイルから指定されたデバイスのレジスタ設定が見つかりません";

// Whether a long run reads its input ahead and writes its two listing files on threads of their
// own. Auto, the default, does so while the machine has a core to spare; the listing is the same
// either way. Tests and measurements fix it.
enum class RunThreads { Auto, One, Two };
void SetRunThreads(RunThreads threads);

// Performs one run with `state` and the window's `options` as they stand. The input and the
// register file are read before any listing file is touched, so a file error there leaves the old
// listings alone. Saving the settings, starting the viewer and ending the program are the caller's.
RunOutcome Disassembler(RunState& state, const RunOptions& options, UserInterface& ui);

}  // namespace hitaki
