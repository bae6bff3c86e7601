#include "cli.h"

#include <getopt.h>
#include <sys/stat.h>

#include <new>
#include <optional>
#include <ostream>
#include <utility>

#include "ascii_case.h"
#include "auto_import.h"
#include "cli_options.h"
#include "device_list.h"
#include "disassembler.h"
#include "file_io.h"
#include "hitaki_version.h"
#include "image_words.h"
#include "import_header.h"
#include "messages.h"
#include "register_table.h"
#include "settings_file.h"
#include "startup.h"
#include "text_codec.h"

namespace hitaki {
namespace {

constexpr const char* kUsageHead =
    "Usage: hitaki-cli [options] INPUT\n"
    "       hitaki-cli --import-registers HEADER [--register-file PATH]\n"
    "       hitaki-cli --list-devices [--register-file PATH] [--header-dir DIR]\n"
    "Disassembles a PIC10, PIC12 or PIC16 program image (12-bit baseline, 14-bit\n"
    "mid-range or enhanced core) into Disassembler.asm and Disassembler.opa\n"
    "(code page 932, CR LF) in the input file's folder.\n"
    "\n";

constexpr const char* kUsageTail =
    "\n"
    "The program's folder is the executable's own, or ~/.config/hitaki (XDG_CONFIG_HOME)\n"
    "for an installed program. INC.INC there is written with the built-in register\n"
    "names when missing or empty; Disassembler.ini there gives the defaults and is\n"
    "never written by this command.\n"
    "\n"
    "The register file holds a section per device: the line DEVICE=P and the device\n"
    "name from its 4th character on (DEVICE=P16F84), then a line per register: the\n"
    "name filled to 29 characters, EQU, 5 spaces, H'XXXX' (the address in columns\n"
    "40-43: the bank times 80H plus the file address, so 0080-00FF is bank 1). Lines\n"
    "beginning with \";\" are comments. Outside the 28 devices of the built-in list,\n"
    "and wherever the device's symbols do not give the word back, __CONFIG holds the\n"
    "configuration word's address and value.\n"
    "\n"
    "The device name decides the instruction set: the baseline parts (PIC10F2xx,\n"
    "PIC12F5xx, PIC12C5xx, PIC16F5x, PIC16C5x and the others that gputils knows) have the\n"
    "12-bit core (33 instructions, configuration word at 0FFF); PIC12F1xxx, PIC16F1xxx\n"
    "and their LF twins (three digits or more after the 1) the enhanced mid-range core\n"
    "(49 instructions, 32 banks by MOVLB, program to 7FFF, ID and configuration words\n"
    "from 8000, data EEPROM at F000); every other name the mid-range core. A name in\n"
    "another case or without its PIC (16f877a) is the known device it names.\n"
    "Messages are in Japanese where the locale is Japanese (LANG=ja_JP.UTF-8), else in\n"
    "English.\n"
    "See hitaki-cli(1) and docs/command-line.md.\n"
    "\n"
    "Exit status: 0 completed, 1 the run stopped at a failure it reports (wrong record\n"
    "mark, file type or checksum, an address from byte 20000 on, no register\n"
    "section for the device) or an import was refused, 2 bad usage, 3 a file that\n"
    "cannot be read or written.\n";

// The way out of the failure "no register section", after what was looked for.
constexpr const char* kNoSectionWayOut =
    "import a header with: hitaki-cli --import-registers HEADER (or name the folder of the include files "
    "with --header-dir DIR)";

// Why a section taken from an include file is the run's alone where there is no program folder.
constexpr const char* kNoFolderToKeep = "there is no program folder to keep it in";

struct CliOptions {
  std::optional<std::string> device;
  std::optional<int> fileType;
  bool picee = false;
  std::optional<int> oscillator;  // OSCc index, -1 for none
  int codeProtect = 0;
  int powerReset = 0;
  int wdt = 0;
  std::string subtitle;
  std::string include;
  bool configFromWindow = false;
  std::optional<std::string> outputDir;
  std::optional<std::string> registerFile;
  ListingEncoding encoding = ListingEncoding::Cp932;
  LineEnds lineEnds = LineEnds::CrLf;
  bool exactWords = false;
  std::optional<std::string> importHeader;
  std::optional<std::string> headerDir;
  bool listDevices = false;
  std::string runFlag;  // the first flag given that only a run reads, for the import's usage check
  std::string input;
  bool help = false;
  bool version = false;
};

// The seam as a terminal sees it: the question answered by --config. A reported failure is
// written from the run's outcome, which names the file it is about.
class TerminalInterface : public UserInterface {
 public:
  TerminalInterface(bool windowWins, CliOutput& output) : windowWins_(windowWins), output_(output) {}
  void ReportFailure(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return windowWins_; }
  // The check of the listing, on stderr: its first line after the program's name, each group on
  // a line of its own.
  void ReportListingCheck(const ListingCheck& check) override {
    std::string text;
    for (const std::string& line : EnglishListingCheck(check)) {
      text += "hitaki-cli: ";
      text += ShownText(line) + "\n";
    }
    output_.Err(text);
  }
  void ReportRewrittenWords(const RewrittenWords& rewritten) override {
    output_.Err("hitaki-cli: " + EnglishRewrittenWords(rewritten) + "\n");
  }

 private:
  bool windowWins_;
  CliOutput& output_;
};

// Sets the option `id` from its value; gives an error text when the value is not one it takes.
std::optional<std::string> TakeOption(CliOptionId id, const std::string& v, CliOptions& o) {
  switch (id) {
    case CliOptionId::Help:
      o.help = true;
      break;
    case CliOptionId::Version:
      o.version = true;
      break;
    case CliOptionId::Device:
      o.device = v;
      break;
    case CliOptionId::Format:
      // INHX32 is INHX8M with address records, which the INHX8M reader follows.
      if (v == "inhx8m" || v == "inhx32") {
        o.fileType = 0;
      } else if (v == "inhx16") {
        o.fileType = 1;
      } else {
        return "--format takes inhx8m, inhx16 or inhx32, not " + ShownText(v);
      }
      break;
    case CliOptionId::Picee:
      o.picee = true;
      break;
    case CliOptionId::Osc: {
      std::optional<int> index;
      for (int k = 0; k < 4; ++k) {
        if (EqualsIgnoringAsciiCase(v, kOscillatorCaptions[k])) index = k;
      }
      if (EqualsIgnoringAsciiCase(v, "none")) index = -1;
      if (!index) return "--osc takes LP, XT, HS, RC or none, not " + ShownText(v);
      o.oscillator = *index;
      break;
    }
    case CliOptionId::CodeProtect:
      o.codeProtect = 1;
      break;
    case CliOptionId::PowerReset:
      o.powerReset = 1;
      break;
    case CliOptionId::Wdt:
      o.wdt = 1;
      break;
    case CliOptionId::Subtitle:
      o.subtitle = v;
      break;
    case CliOptionId::Include:
      // The name goes between the quotes of the INCLUDE line, which has no way to hold a quote.
      if (v.find('"') != std::string::npos) {
        return "--include takes a file name without a \" (given " + ShownText(v) + ")";
      }
      o.include = v;
      break;
    case CliOptionId::Config:
      if (v != "window" && v != "file") return "--config takes window or file, not " + ShownText(v);
      o.configFromWindow = v == "window";
      break;
    case CliOptionId::OutputDir:
      o.outputDir = v;
      break;
    case CliOptionId::RegisterFile:
      o.registerFile = v;
      break;
    case CliOptionId::Encoding:
      if (v == "cp932") {
        o.encoding = ListingEncoding::Cp932;
      } else if (v == "utf-8") {
        o.encoding = ListingEncoding::Utf8;
      } else {
        return "--encoding takes cp932 or utf-8, not " + ShownText(v);
      }
      break;
    case CliOptionId::LineEnds:
      if (v == "crlf") {
        o.lineEnds = LineEnds::CrLf;
      } else if (v == "lf") {
        o.lineEnds = LineEnds::Lf;
      } else {
        return "--line-ends takes crlf or lf, not " + ShownText(v);
      }
      break;
    case CliOptionId::ExactWords:
      o.exactWords = true;
      break;
    case CliOptionId::HeaderDir:
      o.headerDir = v;
      break;
    case CliOptionId::ListDevices:
      o.listDevices = true;
      break;
    case CliOptionId::ImportRegisters:
      if (o.importHeader) return "--import-registers given twice";
      o.importHeader = v;
      break;
  }
  return std::nullopt;
}

// Parses the arguments with getopt_long over the option table, which also gives "--opt=value",
// "--opt value", a unique beginning of a name and "--" their usual meaning. Gives an error text on
// bad usage.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, CliOptions& o) {
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // ':' first: a missing value is told apart from an unknown option
  for (std::size_t i = 0; i < kCliOptions.size(); ++i) {
    const CliOption& row = kCliOptions[i];
    const int hasArg = row.value == CliValue::None ? no_argument : required_argument;
    longOptions.push_back({row.name, hasArg, nullptr, static_cast<int>(256 + i)});
    if (row.shortName != 0) {
      shortOptions += row.shortName;
      if (hasArg == required_argument) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back("hitaki-cli");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  optind = 0;  // a fresh scan: the command may run more than once in a process
  opterr = 0;  // the messages are ours
  for (;;) {
    optopt = 0;
    const int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1) break;
    if (c == ':' || c == '?') {
      // A short option is told by its character; a long one stands at optind - 1.
      const bool isShort = optopt > 0 && optopt < 256;
      const std::string given =
          isShort ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
      const CliOption* row = FindCliOption(given);
      if (c == ':') return "option " + ShownText(row ? std::string("--") + row->name : given) + " needs a value";
      if (row && row->value == CliValue::None && !isShort) {
        return "option --" + std::string(row->name) + " takes no value (given " + ShownText(given) + ")";
      }
      const std::string name = given.substr(0, given.find('='));
      int begun = 0;
      for (const CliOption& option : kCliOptions) begun += ("--" + std::string(option.name)).starts_with(name);
      if (!isShort && begun > 1) return "option " + ShownText(name) + " is ambiguous";
      return "unknown option " + ShownText(name);
    }
    const CliOption* taken = nullptr;
    for (const CliOption& row : kCliOptions) {
      if (c >= 256 ? &row == &kCliOptions[static_cast<std::size_t>(c - 256)] : row.shortName == c) taken = &row;
    }
    if (!taken) return "unknown option";  // getopt_long gives only what the table holds
    if (taken->runOnly && o.runFlag.empty()) o.runFlag = std::string("--") + taken->name;
    if (auto problem = TakeOption(taken->id, optarg ? optarg : "", o)) return problem;
  }
  const int inputs = argc - optind;
  if (inputs > 1) return "more than one INPUT given";
  if (inputs == 1) o.input = argv[optind];

  if (o.importHeader && !o.help && !o.version) {
    if (inputs == 1) return "--import-registers takes no INPUT";
    if (!o.runFlag.empty()) return "--import-registers does not go with " + ShownText(o.runFlag);
    if (o.listDevices) return "--import-registers does not go with --list-devices";
    return std::nullopt;
  }
  if (o.listDevices && inputs == 1) return "--list-devices takes no INPUT";
  if (inputs == 0 && !o.help && !o.version && !o.listDevices) return "no INPUT given";
  return std::nullopt;
}

// Standard output or standard error as the command writes to it: `stream << a << b;` makes one
// message of its pieces, handed over whole at the end of the statement.
class TextStream {
 public:
  TextStream(CliOutput& output, bool error) : output_(output), error_(error) {}

  class Message {
   public:
    template <typename T>
    Message(const TextStream& stream, const T& first) : stream_(stream) {
      *this << first;
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message() {
      if (stream_.error_) {
        stream_.output_.Err(text_);
      } else {
        stream_.output_.Out(text_);
      }
    }
    Message& operator<<(std::string_view piece) {
      text_ += piece;
      return *this;
    }
    Message& operator<<(std::size_t number) {
      text_ += std::to_string(number);
      return *this;
    }

   private:
    const TextStream& stream_;
    std::string text_;
  };

  template <typename T>
  Message operator<<(const T& piece) const {
    return Message(*this, piece);
  }

 private:
  CliOutput& output_;
  bool error_;
};

// The command's text into two streams.
class StreamOutput : public CliOutput {
 public:
  StreamOutput(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  void Out(std::string_view text) override { out_ << text; }
  void Err(std::string_view text) override { err_ << text; }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

int RunCommand(const std::vector<std::string>& args, const std::string& programFolder, CliOutput& output,
               const std::string& folderProblem);

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, const std::string& programFolder, std::ostream& out,
           std::ostream& err, const std::string& folderProblem) {
  StreamOutput output(out, err);
  return RunCli(args, programFolder, output, folderProblem);
}

int RunCli(const std::vector<std::string>& args, const std::string& programFolder, CliOutput& output,
           const std::string& folderProblem) {
  // Memory that runs out anywhere ends the run as a file that cannot be read does: a message and
  // status 3, the temporary listing files removed as the stack unwinds, the old listings kept.
  try {
    return RunCommand(args, programFolder, output, folderProblem);
  } catch (const std::bad_alloc&) {
    output.Err("hitaki-cli: out of memory: the run stopped; the old listing files are kept\n");
    return kExitFileError;
  }
}

namespace {

int RunCommand(const std::vector<std::string>& args, const std::string& programFolder, CliOutput& output,
               const std::string& folderProblem) {
  const TextStream out(output, false);
  const TextStream err(output, true);
  CliOptions o;
  if (const auto problem = ParseArgs(args, o)) {
    err << "hitaki-cli: " << *problem << "\nTry 'hitaki-cli --help'.\n";
    return kExitUsage;
  }
  if (o.help) {
    out << kUsageHead << CliOptionsHelp() << kUsageTail;
    return kExitCompleted;
  }
  if (o.version) {
    out << "hitaki-cli " << kVersion << "\n";
    return kExitCompleted;
  }

  const bool noProgramFolder = programFolder.empty();
  // The header folder: --header-dir, the settings file's HeaderDir=, $HITAKI_HEADER_DIR, gputils'.
  const auto headerFolder = [&] {
    return HeaderFolder(o.headerDir, noProgramFolder ? std::nullopt : LoadHeaderFolderSetting(programFolder));
  };
  if (o.listDevices) {
    // What the completion offers for --device; nothing is written, so a missing register file
    // counts as the built-in one that a run's start-up would write.
    const std::string registerFile = o.registerFile.value_or(noProgramFolder ? "" : programFolder + kRegisterFileName);
    std::vector<std::string> leftOut;
    for (const std::string& name : KnownDevices(registerFile, headerFolder(), &leftOut)) out << name << "\n";
    for (const std::string& line : leftOut) {
      err << "hitaki-cli: left out the section " << ShownName(line) << " of " << ShownText(registerFile)
          << ": a device name has only letters, digits, _ and - (at most " << kLongestDeviceName << ")\n";
    }
    return kExitCompleted;
  }
  if (noProgramFolder && !(o.importHeader && o.registerFile)) {
    err << "hitaki-cli: " << (folderProblem.empty() ? std::string("no program folder") : ShownText(folderProblem))
        << (o.importHeader ? "\n"
            : o.registerFile ? "; the default settings are used\n"
                             : "; the built-in register names and the default settings are used\n");
  }
  if (o.importHeader) {
    if (noProgramFolder && !o.registerFile) return kExitFileError;
    // The default file, when missing or empty, gets the built-in sections first, as a run would
    // write it; a file given by --register-file must exist.
    const ImportOutcome outcome =
        ImportHeaderIntoRegisterFile(*o.importHeader, o.registerFile.value_or(programFolder + kRegisterFileName),
                                     o.registerFile ? std::string() : DefaultRegisterFileBytes());
    switch (outcome.kind) {
      case ImportOutcome::Added:
      case ImportOutcome::InMemory:  // only a run's own import leaves the file
        out << "hitaki-cli: " << ShownText(outcome.message) << "\n";
        return kExitCompleted;
      case ImportOutcome::Refused:
        err << "hitaki-cli: " << ShownText(outcome.message) << "\n";
        return kExitStopped;
      case ImportOutcome::FileError:
        err << "hitaki-cli: " << ShownText(outcome.message) << "\n";
        return kExitFileError;
    }
    return kExitFileError;
  }

  RunRequest request;
  request.inputPath = o.input;
  request.outputFolder = o.outputDir ? AsFolderPath(*o.outputDir) : FolderOf(o.input);
  if (!request.outputFolder.empty() && !IsFolder(request.outputFolder)) {
    err << "hitaki-cli: the output folder " << ShownText(request.outputFolder)
        << " does not exist or is not a folder\n";
    return kExitFileError;
  }
  request.registerFile = o.registerFile.value_or(programFolder + kRegisterFileName);
  request.builtInRegisters = !o.registerFile && noProgramFolder;

  // Start-up, by the desktop program's rule; what it writes is said here. A register file of the
  // user's own leaves the program folder's INC.INC alone.
  // Without a program folder there is nothing to test or read: the defaults.
  StartupOutcome startup;
  startup.presets = DefaultPresets();
  if (!noProgramFolder) startup = StartUp({programFolder, /*testRegisterFile=*/!o.registerFile});
  for (const std::string& line : startup.done) err << "hitaki-cli: " << ShownText(line) << "\n";
  for (const std::string& line : startup.problems) err << "hitaki-cli: " << ShownText(line) << "\n";
  if (!startup.refusal.empty()) {
    err << "hitaki-cli: " << startup.refusal << "\n";
    return kExitFileError;
  }
  const WindowPresets& presets = startup.presets;
  RunState state;
  state.oscillatorName = presets.oscillatorName;

  RunOptions& options = request.options;
  options.deviceName = o.device.value_or(presets.deviceName);
  options.subtitle = o.subtitle;
  options.includeFileName = o.include;
  options.inhx16 = o.fileType.value_or(presets.fileType) == 1;
  options.picee = o.picee;
  options.codeProtect = o.codeProtect;
  options.powerUpTimer = o.powerReset;
  options.watchdogTimer = o.wdt;
  options.selectedOscillator = o.oscillator.value_or(presets.selectedOscillator);
  options.encoding = o.encoding;
  options.exactWords = o.exactWords;
  options.lineEnds = o.lineEnds;

  // The device, and where it came from: --device, else the settings file's (the desktop program's
  // last run), else the default. A name in another case, or without its "PIC", is the known device
  // it names, said once.
  const std::string knownFrom = request.builtInRegisters ? std::string() : request.registerFile;
  if (const std::string known = KnownDeviceFor(options.deviceName, KnownDevices(knownFrom, headerFolder()));
      !known.empty()) {
    err << "hitaki-cli: " << Tr(Message::DeviceTakenAs, {ShownName(options.deviceName), known}) << "\n";
    options.deviceName = known;
  }
  const std::string device = ShownName(options.deviceName);
  err << "hitaki-cli: "
      << (o.device                                     ? Tr(Message::DeviceFromOption, {device})
          : noProgramFolder || startup.recovered ? Tr(Message::DeviceFromDefault, {device})
                                                       : Tr(Message::DeviceFromSettings,
                                                            {device, ShownText(programFolder + kSettingsFileName)}))
      << "\n";

  // A device without a section gets it from its include file, said once; without a program
  // folder there is no register file to add it to, and the section is the run's alone.
  std::optional<AutoImport> looked;
  {
    looked = request.builtInRegisters ? ImportSectionForThisRun(options.deviceName, headerFolder(), kNoFolderToKeep)
                                      : ImportMissingSection(options.deviceName, request.registerFile, headerFolder());
    if (looked->kind == AutoImport::Imported || looked->kind == AutoImport::ImportedForThisRun) {
      err << "hitaki-cli: imported " << ShownText(looked->header) << ": " << ShownText(looked->message) << "\n";
    }
    // An include file that cannot be read or a register file that cannot be written is a file
    // error as any other: said, status 3, and no listing touched.
    if (looked->kind == AutoImport::FileError) {
      err << "hitaki-cli: " << ShownText(looked->message) << "\n";
      return kExitFileError;
    }
    request.sectionInMemory = looked->section;
  }

  TerminalInterface ui(o.configFromWindow, output);
  const RunOutcome outcome = Disassembler(request, state, ui);
  switch (outcome.kind) {
    case RunOutcome::Completed:
      for (const std::string& warning : outcome.deviceWarnings) {
        err << "hitaki-cli: " << Tr(Message::WarningPrefix) << ShownText(warning) << "\n";
      }
      out << "Wrote " << ShownText(request.outputFolder) << "Disassembler.asm and "
          << ShownText(request.outputFolder) << "Disassembler.opa\n";
      return kExitCompleted;
    case RunOutcome::Stopped: {
      // As compilers name a place: the file, the line where there is one, then the message.
      err << "hitaki-cli: "
          << (request.builtInRegisters && outcome.failure == RunFailure::NoRegisterSection
                  ? std::string("the built-in register names")
                  : ShownText(outcome.file));
      if (outcome.line > 0) err << ":" << outcome.line;
      // A hint after the message (the other HEX layout) on a line of its own.
      const std::size_t cut = outcome.message.find('\n');
      err << ": " << outcome.title << ": " << ShownText(outcome.message.substr(0, cut)) << "\n";
      if (cut != std::string::npos) err << "hitaki-cli: " << ShownText(outcome.message.substr(cut + 1)) << "\n";
      if (looked && outcome.failure == RunFailure::NoRegisterSection) {
        err << "hitaki-cli: "
            << ShownText(NoSectionHint(*looked, request.builtInRegisters ? "the built-in register names" : request.registerFile,
                                       kNoSectionWayOut))
            << "\n";
      }
      return kExitStopped;
    }
    case RunOutcome::FileError:
      err << "hitaki-cli: " << EnglishFileError(outcome) << "\n";
      return kExitFileError;
  }
  return kExitFileError;
}

}  // namespace
}  // namespace hitaki
