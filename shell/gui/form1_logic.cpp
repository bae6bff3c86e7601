#include "form1_logic.h"

#include <optional>

#include "device_list.h"
#include "disassembler.h"
#include "file_io.h"
#include "program_folder.h"
#include "settings_file.h"
#include "startup.h"
#include "text_codec.h"

namespace hitaki {

void Form1Logic::Form_Load() {
  // 1. The device list, unsorted.
  for (const std::string_view name : kDeviceList) controls_.AddDevice(std::string(name));
  // 2. The program's folder, by the same rule as the command-line tool.
  const std::string executableFolder = platform_.ExecutableFolder();
  state_.ProgramFolder = ProgramFolderFor(executableFolder);
  // 3 and 4. The lists show the program's folder; but an installed program keeps its files in the
  // per-user folder, where no input files are, so there the lists start where the user is.
  controls_.SetFilePattern(kFilePattern);
  controls_.SetFolder(IsPerUserFolder(executableFolder) ? platform_.CurrentFolder() : state_.ProgramFolder);
  // 5.
  argumentString_ = platform_.ArgumentString();
  state_.OutputFolder = FolderOf(argumentString_);
  // 6 to 16. The register-file test, the settings and the recovery: the start-up both programs
  // share. The recovery is silent here; only what it could not write goes to the terminal.
  const StartupOutcome startup = StartUp({state_.ProgramFolder});
  for (const std::string& problem : startup.problems) platform_.Warn(problem);
  const WindowPresets& presets = startup.presets;
  state_.DeviceName = presets.deviceName;  // 9, repaired
  state_.run.BankCounter = 0;              // 10
  // 11, 14 and 16: the conversion tables are constants of the decoder; there is nothing to fill.
  state_.run.OscillatorName = presets.oscillatorName;  // 12: another text selects no option
  if (presets.selectedOscillator >= 0) controls_.SelectOscillator(presets.selectedOscillator);
  controls_.SelectFileType(presets.fileType);  // 13: the file type lives in the window's option
  controls_.SetDeviceText(state_.DeviceName);  // 15: as text, also a name not in the list
  CommandLineRun();                            // 17
  // 18. A run closes its listing files itself, also when it stops; the window is shown next.
}

// Step 17: an argument string holding ".HEX" (exact case) is the input of a run at once.
void Form1Logic::CommandLineRun() {
  if (argumentString_.find(".HEX") == std::string::npos) return;
  state_.InputPath = argumentString_;
  RunDisassembler();
}

void Form1Logic::File1_DblClick(const std::string& folderPath, const std::string& fileName) {
  state_.OutputFolder = AsFolderPath(folderPath);
  state_.InputPath = state_.OutputFolder + fileName;
  RunDisassembler();
}

// One run with the window as it stands. A run that stops has shown its own box and hands its
// state on; a file it cannot read or write gets a box here, and the window stays open either way.
void Form1Logic::RunDisassembler() {
  RunRequest request;
  request.InputPath = state_.InputPath;
  request.OutputFolder = state_.OutputFolder;
  request.RegisterFile = state_.ProgramFolder + kRegisterFileName;
  request.options = controls_.Options();
  state_.DeviceName = request.options.Combo1;  // the device of the run, also of one that stops
  PlatformUserInterface ui(platform_);
  const RunOutcome outcome = Disassembler(request, state_.run, ui);
  switch (outcome.kind) {
    case RunOutcome::Completed:
      FinishCompletedRun(request.options, outcome);
      break;
    case RunOutcome::Stopped:
      break;
    case RunOutcome::FileError:
      platform_.Beep();
      platform_.ShowMessage(kFileErrorTitle, outcome.message);
      break;
  }
}

// The end of a completed run: save the settings, show the listing, end the program.
void Form1Logic::FinishCompletedRun(const RunOptions& options, const RunOutcome& outcome) {
  // The file-type option alone: a run read as PICEE still stores the option that is selected.
  const int fileType = options.FileT1 ? 1 : 0;
  std::string error;
  if (!SaveSettings(state_.ProgramFolder, fileType, outcome.deviceName, state_.run.OscillatorName, error)) {
    platform_.Beep();
    platform_.ShowMessage(kFileErrorTitle, "Cannot save the settings file " +
                                               SanitizeUtf8(state_.ProgramFolder + kSettingsFileName) + ": " +
                                               error);
  }
  if (!platform_.LaunchViewer(outcome.listingPath)) {
    platform_.Warn("no viewer could be started for " + SanitizeUtf8(outcome.listingPath) + "; the listing is complete");
  }
  ended_ = true;
  platform_.EndProgram(0);
}

}  // namespace hitaki
