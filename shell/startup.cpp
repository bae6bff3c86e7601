#include "startup.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "file_io.h"
#include "register_backup.h"
#include "register_table.h"
#include "settings_file.h"
#include "text_codec.h"

namespace hitaki {
namespace {

class Startup {
 public:
  explicit Startup(const StartupRequest& request)
      : folder_(request.programFolder),
        registerPath_(request.programFolder + kRegisterFileName),
        settingsPath_(request.programFolder + kSettingsFileName),
        testRegisterFile_(request.testRegisterFile) {}

  StartupOutcome Run() {
    outcome_.presets = DefaultPresets();
    const FolderLock lock(folder_);
    if (!lock.locked()) {
      outcome_.refusal = "cannot start up in the program folder: " + lock.error();
      return std::move(outcome_);
    }
    // Neither file is read or replaced when it is not a file: a FIFO, a device or a socket of that
    // name is the user's, and reading it could wait for ever. A folder is kept aside as a file is.
    std::string what;
    if (testRegisterFile_ && !(what = SpecialFileKind(registerPath_)).empty()) {
      outcome_.refusal = "Cannot read the register file " + ShownText(registerPath_) + ": " + what;
      return std::move(outcome_);
    }
    // Nor is one far larger than any real one: a sparse file of 64 GB would take the run's memory.
    if (testRegisterFile_ && !(what = TooLargeKind(registerPath_, kMaxRegisterFileBytes)).empty()) {
      outcome_.refusal = "Cannot read the register file " + ShownText(registerPath_) + ": " + what;
      return std::move(outcome_);
    }
    if ((what = SpecialFileKind(settingsPath_)).empty()) what = TooLargeKind(settingsPath_, kMaxSettingsBytes);
    if (!what.empty()) {
      outcome_.refusal = "Cannot read the settings file " + ShownText(settingsPath_) + ": " + what;
      return std::move(outcome_);
    }
    bool registerItemRead = !testRegisterFile_;
    std::string reason;
    if (!TestRegisterFile(registerItemRead, reason) || !LoadPresets(reason)) Recover(registerItemRead, reason);
    return std::move(outcome_);
  }

 private:
  // The register-file test: false, with the reason, when it fails.
  bool TestRegisterFile(bool& itemRead, std::string& reason) {
    if (!testRegisterFile_) return true;
    // Only the first item is wanted: the file is read a piece at a time, never held whole, but
    // read to its end, so that a file that cannot be read fails the test as before.
    FirstItemScanner scanner;
    FileReason unread;
    if (!ReadFilePieces(registerPath_, [&](std::string_view piece) { scanner.Take(piece); }, unread)) {
      const std::string error = EnglishReason(unread);
      std::error_code ec;
      reason = std::filesystem::exists(registerPath_, ec) || ec ? "the register file could not be read: " + error
                                                                : "there was no register file";
      return false;
    }
    const std::optional<bool> itemEmpty = scanner.Finish();
    if (!itemEmpty) {  // a file of zero bytes holds no item
      reason = "the register file was empty";
      return false;
    }
    if (!*itemEmpty) {
      itemRead = true;
      return true;
    }
    return WriteRegisterFile("its first line was blank", reason) &&
           WriteSettings("the register file was replaced", reason);
  }

  // The settings into presets: false, with the reason, when the file cannot be used.
  bool LoadPresets(std::string& reason) {
    const std::optional<StoredSettings> stored = LoadSettings(folder_);
    if (!stored) {
      reason = "there was no settings file, or it held fewer than three lines";
      return false;
    }
    const std::optional<WindowPresets> presets = PresetsFrom(*stored);
    if (!presets) {
      reason = "the settings file held a file type other than 0 or 1";
      return false;
    }
    outcome_.presets = *presets;
    return true;
  }

  // Once, silently as far as a window goes: what it writes is said in `done`.
  void Recover(bool registerItemRead, const std::string& reason) {
    outcome_.recovered = true;
    std::string problem;
    if (!registerItemRead && !WriteRegisterFile(reason, problem)) outcome_.problems.push_back(problem);
    // The settings follow a register file written anew; otherwise they are rewritten for their own reason.
    if (!WriteSettings(registerItemRead ? reason : "the register file was written anew", problem)) {
      outcome_.problems.push_back(problem);
    }
    if (!LoadPresets(problem)) {
      outcome_.problems.push_back(problem + "; the defaults are used");
      outcome_.presets = DefaultPresets();
    }
  }

  bool WriteRegisterFile(const std::string& why, std::string& failure) {
    std::string keptAs;
    std::string error;
    if (!ReplaceWithDefaultRegisterFile(registerPath_, keptAs, error)) {
      failure = "cannot write the built-in register file " + ShownText(registerPath_) + ": " + error;
      return false;
    }
    if (!keptAs.empty()) outcome_.done.push_back("kept the old register file as " + ShownText(keptAs));
    outcome_.done.push_back("wrote the built-in register file " + ShownText(registerPath_) + " (" + why + ")");
    return true;
  }

  bool WriteSettings(const std::string& why, std::string& failure) {
    std::string error;
    if (!WriteDefaultSettings(folder_, error)) {
      failure = "cannot write the settings file " + ShownText(settingsPath_) + ": " + error;
      return false;
    }
    outcome_.done.push_back("wrote the default settings file " + ShownText(settingsPath_) + " (" + why + ")");
    return true;
  }

  const std::string folder_;
  const std::string registerPath_;
  const std::string settingsPath_;
  const bool testRegisterFile_;
  StartupOutcome outcome_;
};

}  // namespace

StartupOutcome StartUp(const StartupRequest& request) { return Startup(request).Run(); }

}  // namespace hitaki
