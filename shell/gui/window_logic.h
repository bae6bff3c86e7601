// Everything the main window does apart from drawing its controls: the start-up (Load),
// the run of a double-clicked file, the command-line run and the end of a completed run. It sees
// the window only through WindowControls and the system only through Platform, so the tests drive
// it without a display, a message box or a viewer.
#pragma once

#include <string>
#include <vector>

#include "disassembler.h"
#include "import_header.h"
#include "messages.h"
#include "platform.h"
#include "run_state.h"

namespace hitaki {

inline constexpr const char* kFilePattern = "*.HEX;*.OBJ";

// The titles of the boxes (messages.h): FileErrorTitle for files that a run or its end cannot
// read or write, ImportTitle for an import (Ctrl+I) that was refused or could not be written,
// ViewerErrorTitle when no viewer could be started for the listing.

// The way out that the failure "no register section" names in the desktop program.
inline constexpr const char* kImportWayOut =
    "Ctrl+I in the main window imports the registers of an include file (a chip maker's header)";

// The text of a file box: what failed, the file's path and the reason (already in the window's
// words: WindowReason for a run's file error), one a line; the reason in brackets.
std::string FileBoxText(const std::string& what, const std::string& path, const std::string& reason);

// The listing choices kept in the settings file after its first three lines (exactWords, encoding
// and lineEnds of the result; the rest as a default RunOptions has it), and the lines that keep them.
RunOptions LoadListingChoices(const std::string& programFolder);
std::vector<std::string> ListingChoiceLines(const RunOptions& options, const std::string& programFolder);

// The controls of the main window that start-up presets and that a run reads.
class WindowControls {
 public:
  virtual ~WindowControls() = default;
  virtual void AddDevice(const std::string& name) = 0;          // appends to Combo1's list
  virtual void SetDeviceText(const std::string& text) = 0;      // Combo1's text, as typed
  virtual void SetFilePattern(const std::string& pattern) = 0;  // File1's pattern
  virtual void SetFolder(const std::string& path) = 0;          // Dir1's path; File1 follows
  virtual void SelectOscillator(int index) = 0;                 // the oscillator option `index`, clearing the others
  virtual void SelectFileType(int index) = 0;                   // the file type `index`, clearing the other
  virtual RunOptions Options() const = 0;                       // what a run reads
  // The listing choices of the options menu: exact words, encoding and line ends.
  virtual void SetListingChoices(const RunOptions& choices) = 0;
  // The window's status line: a line the user sees without a click (an import's result).
  virtual void ShowStatus(const std::string& text) = 0;
};

// The main window's own variables: where the files are, and what start-up and the runs set. What
// outlives each run is `run`.
struct WindowState {
  std::string programFolder;  // ends in "/"; INC.INC and Disassembler.ini
  std::string inputPath;
  std::string outputFolder;  // ends in "/" or is empty
  std::string deviceName;
  // No program folder could be had: the runs read the built-in register file from memory.
  bool builtInRegisters = false;
  RunState run;
};

class WindowLogic {
 public:
  WindowLogic(WindowControls& controls, Platform& platform) : controls_(controls), platform_(platform) {}

  // Start-up, once, before the window is shown. When a command-line run completes, the program
  // has been asked to end and the window must not be shown (see ProgramEnded).
  void Load();

  // A double-click on `fileName` in the file list, whose folder is `folderPath`.
  void RunFile(const std::string& folderPath, const std::string& fileName);

  // Ctrl+I: appends the section of the include file `headerPath` to the register file, as
  // hitaki-cli --import-registers does, says so in the status line and puts the device's name into
  // the device box; a refused or failed import gets a box with the reason. The file is read aside
  // (Platform::RunAside), the window answering meanwhile; a second Ctrl+I before the end is ignored.
  void ImportRegisters(const std::string& headerPath);

  // The folder of the include files, from which a run imports a missing section and where the
  // import's file dialog opens: the settings file's HeaderDir= line, else $HITAKI_HEADER_DIR, else
  // gputils' folder.
  std::string HeaderFolder() const;

  // True once a completed run has asked the program to end.
  bool ProgramEnded() const { return ended_; }

  // The window-level state: outlives every run, so a stopped run hands it on to the next.
  WindowState& State() { return state_; }

 private:
  // What an import of ImportRegisters came to: the status line and the device box, or a box.
  void ShowImportOutcome(const ImportOutcome& outcome, const std::string& headerPath);
  void CommandLineRun();
  void ShowFolderOfArgument();
  void RunDisassembler();
  void FinishCompletedRun(const RunOptions& options, const RunOutcome& outcome);

  void ShowFileError(const std::string& what, const std::string& path, const std::string& reason);
  // The register file whose sections the device list offers: empty for the built-in one.
  std::string KnownDevicesFile() const;

  WindowControls& controls_;
  Platform& platform_;
  WindowState state_;
  std::string argumentString_;
  bool importing_ = false;  // an import of ImportRegisters is being read aside
  bool ended_ = false;
  Message deviceFrom_ = Message::DeviceFromBox;  // where the next run's device comes from
};

}  // namespace hitaki
