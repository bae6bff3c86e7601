#include "window_logic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "ascii_case.h"
#include "auto_import.h"
#include "device_list.h"
#include "disassembler.h"
#include "file_io.h"
#include "hex_reader.h"
#include "import_header.h"
#include "language.h"
#include "messages.h"
#include "program_folder.h"
#include "settings_file.h"
#include "startup.h"
#include "text_codec.h"

namespace hitaki {

namespace {

// The path as the user can find it again: a listing written beside a relative input is shown
// from the root.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

// The run's seam to the user in the window: the failure "no register section" adds, after the
// message of its own, what was looked for and the way out.
class RunInterface : public PlatformUserInterface {
 public:
  RunInterface(Platform& platform, std::string registerHint, std::string inputPath)
      : PlatformUserInterface(platform), registerHint_(std::move(registerHint)), inputPath_(std::move(inputPath)) {}
  // A failure in a line of the input names the file and the line under the message.
  void ReportFailureAtLine(std::size_t line, const std::string& title, const std::string& text) override {
    if (line == 0) return ReportFailure(title, text);
    PlatformUserInterface::ReportFailure(
        title, text + "\n" + Tr(Message::FailureAtLine, {ShownText(AbsolutePath(inputPath_)), std::to_string(line)}));
  }
  void ReportFailure(const std::string& title, const std::string& text) override {
    const bool noSection = title == Tr(Message::RegisterFailureTitle) && text == Tr(Message::RegisterFailureText);
    PlatformUserInterface::ReportFailure(title, noSection && !registerHint_.empty() ? text + "\n\n" + registerHint_ : text);
  }

 private:
  std::string registerHint_;
  std::string inputPath_;
};

// A file error's reason in Japanese: the program's own reasons in its words, the system's as it
// gives them.
std::string JapaneseReason(const FileReason& reason) {
  switch (reason.kind) {
    case FileReason::System:
      return reason.systemText;
    case FileReason::Folder:
      return "ファイルではなくフォルダです";
    case FileReason::Fifo:
      return "ファイルではなくFIFOです";
    case FileReason::Socket:
      return "ファイルではなくソケットです";
    case FileReason::Device:
      return "ファイルではなくデバイスです";
    case FileReason::NotRegular:
      return "通常のファイルではありません";
    case FileReason::TooManyLines:
      return std::to_string(reason.count) + "行あります（読み込めるのは" + std::to_string(kMaxInputLines) + "行までです）";
    case FileReason::SourceFile:
      return "読み込むファイルと同じです";
    case FileReason::TooLong:
      return "長すぎます（読み込めるのは" + std::to_string(kMaxInputLines) + "行までです）";
    case FileReason::Locked:
      return "ほかのプロセスがロックしています";
    case FileReason::TooLarge:
      return "大きすぎます（読み込めるのは" + std::to_string(reason.count) + "バイトまでです）";
  }
  return reason.systemText;
}

// A file error's reason in the user's language.
std::string WindowReason(const FileReason& reason) {
  return CurrentLanguage() == UserLanguage::Japanese ? JapaneseReason(reason) : EnglishReason(reason);
}

}  // namespace

RunOptions LoadListingChoices(const std::string& programFolder) {
  RunOptions choices;
  choices.exactWords = LoadSettingLine(programFolder, kExactWordsKey) == "1";
  if (LoadSettingLine(programFolder, kEncodingKey) == "UTF-8") choices.encoding = ListingEncoding::Utf8;
  if (LoadSettingLine(programFolder, kLineEndsKey) == "LF") choices.lineEnds = LineEnds::Lf;
  return choices;
}

std::vector<std::string> ListingChoiceLines(const RunOptions& options, const std::string& programFolder) {
  // A choice as it is by default adds no line; a line the file has already is set either way.
  std::vector<std::string> lines;
  const auto add = [&](std::string_view key, bool chosen, const char* value) {
    if (chosen || LoadSettingLine(programFolder, key)) lines.push_back(std::string(key) + value);
  };
  add(kExactWordsKey, options.exactWords, options.exactWords ? "1" : "0");
  add(kEncodingKey, options.encoding == ListingEncoding::Utf8,
      options.encoding == ListingEncoding::Utf8 ? "UTF-8" : "CP932");
  add(kLineEndsKey, options.lineEnds == LineEnds::Lf, options.lineEnds == LineEnds::Lf ? "LF" : "CRLF");
  return lines;
}

std::string FileBoxText(const std::string& what, const std::string& path, const std::string& reason) {
  std::string text = what + "\n" + ShownText(path);
  if (!reason.empty()) text += "\n" + Tr(Message::ReasonInBrackets, {reason});
  return text;
}

void WindowLogic::Load() {
  // 1. The device list, unsorted.
  for (const std::string_view name : kDeviceList) controls_.AddDevice(std::string(name));
  // 2. The program's folder, by the same rule as the command-line tool.
  const std::string executableFolder = platform_.ExecutableFolder();
  const ProgramFolderChoice folder = ChooseProgramFolder(executableFolder);
  state_.programFolder = folder.folder;
  // 3 and 4. The lists show the program's folder; but an installed program keeps its files in the
  // per-user folder, where no input files are, so there the lists start where the user is.
  controls_.SetFilePattern(kFilePattern);
  controls_.SetFolder(IsPerUserFolder(executableFolder) ? platform_.CurrentFolder() : state_.programFolder);
  // 5.
  argumentString_ = platform_.ArgumentString();
  state_.outputFolder = FolderOf(argumentString_);
  // 6 to 16. The register-file test, the settings and the recovery: the start-up both programs
  // share. The recovery is silent here; only what it could not write goes to the terminal.
  // Without a program folder there is no file to test, recover or save: the runs use the built-in
  // register names and the window the default settings. The user hears of it once, here.
  StartupOutcome startup;
  startup.presets = DefaultPresets();
  if (state_.programFolder.empty()) {
    state_.builtInRegisters = true;
    platform_.Beep();
    platform_.ShowMessage(Tr(Message::FileErrorTitle),
                          FileBoxText(Tr(Message::NoProgramFolder), folder.attempted.empty() ? "~/.config/hitaki/" : folder.attempted,
                                      folder.reason));
  } else {
    startup = StartUp({state_.programFolder});
  }
  for (const std::string& problem : startup.problems) platform_.Warn(problem);
  if (!startup.refusal.empty()) platform_.Warn(startup.refusal + "; the default settings are used");
  const WindowPresets& presets = startup.presets;
  state_.deviceName = presets.deviceName;  // 9, repaired
  state_.run.bankCounter = 0;              // 10
  // 11, 14 and 16: the conversion tables are constants of the decoder; there is nothing to fill.
  state_.run.oscillatorName = presets.oscillatorName;  // 12: another text selects no option
  if (presets.selectedOscillator >= 0) controls_.SelectOscillator(presets.selectedOscillator);
  controls_.SelectFileType(presets.fileType);  // 13: the file type lives in the window's option
  controls_.SetDeviceText(state_.deviceName);  // 15: as text, also a name not in the list
  if (!state_.programFolder.empty()) controls_.SetListingChoices(LoadListingChoices(state_.programFolder));
  // After the built-in list, every other device that the register file and the header folder
  // know, as --list-devices gives them.
  const std::vector<std::string> offered = DevicesToOffer(KnownDevices(KnownDevicesFile(), HeaderFolder()));
  for (std::size_t i = kDeviceList.size(); i < offered.size(); ++i) controls_.AddDevice(offered[i]);
  // The command-line run's device is the settings file's, the last run's.
  deviceFrom_ = state_.programFolder.empty() || startup.recovered ? Message::DeviceFromDefault
                                                                  : Message::DeviceFromSettings;
  CommandLineRun();                            // 17
  // 18. A run closes its listing files itself, also when it stops; the window is shown next, its
  // lists at the folder of what the command line named (where the user goes on with that file).
  if (!ended_ && !argumentString_.empty()) ShowFolderOfArgument();
}

// Step 17: an argument string holding ".HEX", in any case as file names on the original platform
// are (gpasm writes "p877.hex"), is the input of a run at once. Another argument that names no
// file that can be read (a mistyped name) gets the box a missing input gets; a folder, or a file
// of another kind, starts no run.
void WindowLogic::CommandLineRun() {
  if (argumentString_.empty()) return;
  if (ContainsIgnoringAsciiCase(argumentString_, ".HEX")) {
    state_.inputPath = argumentString_;
    RunDisassembler();
    return;
  }
  struct stat st {};
  if (::stat(argumentString_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  const int fd = ::open(argumentString_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    ShowFileError(Tr(Message::InputUnreadable), AbsolutePath(argumentString_), std::strerror(errno));
    return;
  }
  ::close(fd);
}

// The lists open at the folder the argument names, or at the folder of the file it names
// (outputFolder); where there is no such folder, at the current one, where the name was typed.
void WindowLogic::ShowFolderOfArgument() {
  std::error_code ec;
  std::string folder = state_.outputFolder;
  if (std::filesystem::is_directory(argumentString_, ec)) folder = argumentString_;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = platform_.CurrentFolder();
  controls_.SetFolder(folder);
}

void WindowLogic::RunFile(const std::string& folderPath, const std::string& fileName) {
  deviceFrom_ = Message::DeviceFromBox;
  state_.outputFolder = AsFolderPath(folderPath);
  state_.inputPath = state_.outputFolder + fileName;
  RunDisassembler();
}

// One run with the window as it stands. A run that stops has shown its own box and hands its
// state on; a file it cannot read or write gets a box here, and the window stays open either way.
void WindowLogic::RunDisassembler() {
  RunRequest request;
  request.inputPath = state_.inputPath;
  request.outputFolder = state_.outputFolder;
  request.registerFile = state_.programFolder + kRegisterFileName;
  request.builtInRegisters = state_.builtInRegisters;
  request.options = controls_.Options();
  // Under the listing: the device and where it came from, what the run did besides the listing
  // and where the image does not fit the device. A name in another case, or without its "PIC", is
  // the known device it names: the box shows that name from now on, and the status line says so
  // once.
  std::vector<std::string> notes;
  if (const std::string known = KnownDeviceFor(request.options.deviceName, KnownDevices(KnownDevicesFile(), HeaderFolder()));
      !known.empty()) {
    notes.push_back(Tr(Message::DeviceTakenAs, {ShownName(request.options.deviceName), known}));
    controls_.ShowStatus(notes.back());
    controls_.SetDeviceText(known);
    request.options.deviceName = known;
  }
  state_.deviceName = request.options.deviceName;  // the device of the run, also of one that stops
  notes.push_back(Tr(deviceFrom_, {ShownName(request.options.deviceName),
                                   ShownText(state_.programFolder + kSettingsFileName)}));
  // A device without a section gets it from its include file before the run, said in the status
  // line and under the listing; where none can be had, the failure's box names what was looked for
  // and the way out.
  std::string hint;
  {
    // Without a program folder the section is the run's alone.
    const AutoImport looked =
        state_.builtInRegisters
            ? ImportSectionForThisRun(request.options.deviceName, HeaderFolder(), "there is no program folder to keep it in")
            : ImportMissingSection(request.options.deviceName, request.registerFile, HeaderFolder());
    if (looked.kind == AutoImport::Imported || looked.kind == AutoImport::ImportedForThisRun) {
      notes.push_back("Imported " + ShownText(looked.header) + ": " + ShownText(looked.message));
      controls_.ShowStatus(notes.back());
      request.sectionInMemory = looked.section;
    } else if (looked.kind == AutoImport::FileError) {
      // A file error as any other: its box, and no listing touched.
      const bool header = looked.file == looked.header;
      ShowFileError(Tr(header           ? Message::HeaderUnreadable
                       : looked.writing ? Message::RegisterFileNotWritten
                                        : Message::RegisterFileUnreadable),
                    looked.file, WindowReason(looked.reason));
      return;
    } else if (looked.kind != AutoImport::NotNeeded) {
      hint = ShownText(NoSectionHint(looked, state_.builtInRegisters ? "the built-in register names" : request.registerFile,
                                     kImportWayOut));
    }
  }
  RunInterface ui(platform_, hint, request.inputPath);
  const RunOutcome outcome = Disassembler(request, state_.run, ui);
  std::string note;
  for (const std::string& line : notes) note += (note.empty() ? "" : "\n") + line;
  for (const std::string& warning : outcome.deviceWarnings) note += "\n" + Tr(Message::WarningPrefix) + warning;
  platform_.SetListingNote(note);
  switch (outcome.kind) {
    case RunOutcome::Completed:
      FinishCompletedRun(request.options, outcome);
      break;
    case RunOutcome::Stopped:
      break;
    case RunOutcome::FileError: {
      Message what = Message::ListingNotWritten;
      if (outcome.failure == RunFailure::InputUnreadable) what = Message::InputUnreadable;
      if (outcome.failure == RunFailure::RegisterFileUnreadable) what = Message::RegisterFileUnreadable;
      if (outcome.failure == RunFailure::ListingNotCreated) what = Message::ListingNotCreated;
      ShowFileError(Tr(what), outcome.file, WindowReason(outcome.reason));
      break;
    }
  }
}

// The end of a completed run: save the settings, show the listing, end the program.
void WindowLogic::FinishCompletedRun(const RunOptions& options, const RunOutcome& outcome) {
  // The file-type option alone: a run read as PICEE still stores the option that is selected.
  const int fileType = options.inhx16 ? 1 : 0;
  std::string error;
  if (!state_.programFolder.empty() &&
      !SaveSettings(state_.programFolder, fileType, outcome.deviceName, state_.run.oscillatorName, error,
                    ListingChoiceLines(options, state_.programFolder))) {
    ShowFileError(Tr(Message::SettingsNotSaved), state_.programFolder + kSettingsFileName, error);
  }
  // The listing is complete either way. The viewer ends the program when it is closed; without
  // one the user learns where the listing is, and the program ends at once.
  const std::string& listing = outcome.listingPath;
  ended_ = true;
  if (platform_.ShowListing(listing)) return;
  platform_.Beep();
  platform_.ShowMessage(Tr(Message::ViewerErrorTitle), FileBoxText(Tr(Message::NoViewer), AbsolutePath(listing), {}));
  platform_.EndProgram(0);
}

void WindowLogic::ImportRegisters(const std::string& headerPath) {
  if (state_.programFolder.empty()) {
    platform_.Beep();
    platform_.ShowMessage(Tr(Message::ImportTitle), FileBoxText(Tr(Message::NoFolderForImport), headerPath, {}));
    return;
  }
  // The header is read aside (up to kMaxHeaderBytes, a file on a slow share may take a while), so
  // the window keeps answering; one import at a time, the result shown when it is done.
  if (importing_) return;
  importing_ = true;
  auto outcome = std::make_shared<ImportOutcome>();
  const std::string registerFile = state_.programFolder + kRegisterFileName;
  platform_.RunAside(
      [outcome, headerPath, registerFile] {
        *outcome = ImportHeaderIntoRegisterFile(headerPath, registerFile, DefaultRegisterFileBytes());
      },
      [this, outcome, headerPath] {
        importing_ = false;
        ShowImportOutcome(*outcome, headerPath);
      });
}

void WindowLogic::ShowImportOutcome(const ImportOutcome& outcome, const std::string& headerPath) {
  if (outcome.kind != ImportOutcome::Added) {
    platform_.Beep();
    platform_.ShowMessage(Tr(Message::ImportTitle), ShownText(outcome.message));
    return;
  }
  // The import's advice to disassemble with --device is the device box's text here.
  controls_.ShowStatus(ShownText(outcome.message.substr(0, outcome.message.rfind("; disassemble with"))));
  controls_.SetDeviceText("PIC" + SectionNameFromHeaderName(headerPath));
}

std::string WindowLogic::KnownDevicesFile() const {
  return state_.builtInRegisters ? std::string() : state_.programFolder + kRegisterFileName;
}

std::string WindowLogic::HeaderFolder() const {
  return hitaki::HeaderFolder(std::nullopt, state_.programFolder.empty()
                                                ? std::nullopt
                                                : LoadHeaderFolderSetting(state_.programFolder));
}

void WindowLogic::ShowFileError(const std::string& what, const std::string& path, const std::string& reason) {
  platform_.Beep();
  platform_.ShowMessage(Tr(Message::FileErrorTitle), FileBoxText(what, path, reason));
}

}  // namespace hitaki
