#include "cli.h"

#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <utility>

#include "disassembler.h"
#include "file_io.h"
#include "import_header.h"
#include "register_table.h"
#include "settings_file.h"
#include "text_codec.h"

namespace hitaki {
namespace {

constexpr const char* kUsage =
    "Usage: hitaki-cli [options] INPUT\n"
    "       hitaki-cli --import-registers HEADER [--register-file PATH]\n"
    "Disassembles a PIC16 (14-bit core) program image into Disassembler.asm and\n"
    "Disassembler.opa (code page 932, CR LF) in the input file's folder.\n"
    "\n"
    "  --device NAME          device, as typed into the device box (default: the settings\n"
    "                         file's device, else PIC16F84)\n"
    "  --format inhx8m|inhx16 layout of the HEX file (default: the settings file's, else\n"
    "                         inhx8m, which also reads INHX32's address records)\n"
    "  --picee                the input is a plain dump of 4-digit hex words\n"
    "  --osc LP|XT|HS|RC|none oscillator option (default: the settings file's, else LP)\n"
    "  --code-protect         tick Code Protect\n"
    "  --power-reset          tick Power Reset Enable\n"
    "  --wdt                  tick WDT\n"
    "  --subtitle TEXT        text of the SUBTITLE line\n"
    "  --include NAME         file name of the INCLUDE line\n"
    "  --config window|file   for a configuration word in the input: take the options given\n"
    "                         here (window) or the word's own bits (file, the default)\n"
    "  --output-dir DIR       folder of the two listing files (default: the input's folder)\n"
    "  --register-file PATH   register file (default: INC.INC in the program's folder)\n"
    "  --encoding cp932|utf-8 encoding of both listing files (default: cp932); utf-8\n"
    "                         has no byte-order mark and keeps the CR LF line ends\n"
    "  --exact-words          write a word that the assemblers would not both write back\n"
    "                         from its text (ignored bits such as 3FFF read as ADDLW 0FFH,\n"
    "                         CLRW, TRIS) as DW with its text as a comment, so that the\n"
    "                         listing reassembles to the image bit for bit\n"
    "  --import-registers HEADER\n"
    "                         append the registers of a chip maker's include file\n"
    "                         (e.g. /usr/share/gputils/header/p16f877a.inc) to the\n"
    "                         register file as a new section (DEVICE=P16F877A), then\n"
    "                         stop; takes no INPUT and no other option but\n"
    "                         --register-file. A device that already has a section is\n"
    "                         refused.\n"
    "  --help, --version\n"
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
    "The device name decides the instruction set: PIC12F1xxx, PIC16F1xxx and their LF\n"
    "twins (three digits or more after the 1) have the enhanced mid-range core (49\n"
    "instructions, 32 banks by MOVLB, program to 7FFF, ID and configuration words from\n"
    "8000, data EEPROM at F000); every other name the mid-range core.\n"
    "See hitaki-cli(1).\n"
    "\n"
    "Exit status: 0 completed, 1 the run stopped at a failure it reports (wrong record\n"
    "mark, file type or checksum, an address from byte 20000 on, no register\n"
    "section for the device) or an import was refused, 2 bad usage, 3 a file that\n"
    "cannot be read or written.\n";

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
  bool exactWords = false;
  std::optional<std::string> importHeader;
  std::string runFlag;  // the first flag given that only a run reads, for the import's usage check
  std::string input;
  bool help = false;
  bool version = false;
};

// The seam as a terminal sees it: failures on stderr, the question answered by --config. A
// failure names the file it is about: the register file for a missing section, else the input.
class TerminalInterface : public UserInterface {
 public:
  TerminalInterface(std::ostream& err, bool windowWins, std::string input, std::string registerFile)
      : err_(err), windowWins_(windowWins), input_(std::move(input)), registerFile_(std::move(registerFile)) {}
  void ReportFailure(const std::string& title, const std::string& text) override {
    const std::string& file = title == kRegisterFailureTitle ? registerFile_ : input_;
    err_ << "hitaki-cli: " << SanitizeUtf8(file) << ": " << title << ": " << text << "\n";
  }
  // As compilers name a place: the input, its line, then the message.
  void ReportFailureAtLine(std::size_t line, const std::string& title, const std::string& text) override {
    err_ << "hitaki-cli: " << SanitizeUtf8(input_) << ":" << line << ": " << title << ": " << text << "\n";
  }
  bool AskYesNo(const std::string&, const std::string&) override { return windowWins_; }

 private:
  std::ostream& err_;
  bool windowWins_;
  std::string input_;
  std::string registerFile_;
};

// Parses the flags; gives an error text on bad usage.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, CliOptions& o) {
  bool inputSeen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> inlineValue;
    if (flag.rfind("--", 0) == 0 && flag.find('=') != std::string::npos) {
      inlineValue = flag.substr(flag.find('=') + 1);
      flag = flag.substr(0, flag.find('='));
    }
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto needs = [&](std::optional<std::string>& into) -> std::optional<std::string> {
      into = value();
      if (!into) return "option " + flag + " needs a value";
      return std::nullopt;
    };
    // A switch takes no value: "--wdt=off" must not tick WDT.
    static constexpr const char* kSwitches[] = {"--help",        "--version", "--picee",      "--code-protect",
                                                "--power-reset", "--wdt",     "--exact-words"};
    for (const char* name : kSwitches) {
      if (inlineValue && flag == name) {
        return "option " + flag + " takes no value (given " + SanitizeUtf8(args[i]) + ")";
      }
    }
    std::optional<std::string> v;
    const bool takenByRun = flag != "--help" && flag != "-h" && flag != "--version" &&
                            flag != "--register-file" && flag != "--import-registers" &&
                            flag != "--" && flag.size() > 1 && flag[0] == '-';
    if (takenByRun && o.runFlag.empty()) o.runFlag = flag;
    if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--version") {
      o.version = true;
    } else if (flag == "--device") {
      if (auto e = needs(v)) return e;
      o.device = *v;
    } else if (flag == "--format") {
      if (auto e = needs(v)) return e;
      if (*v == "inhx8m") {
        o.fileType = 0;
      } else if (*v == "inhx16") {
        o.fileType = 1;
      } else {
        return "--format takes inhx8m or inhx16, not " + SanitizeUtf8(*v);
      }
    } else if (flag == "--picee") {
      o.picee = true;
    } else if (flag == "--osc") {
      if (auto e = needs(v)) return e;
      const char* names[] = {"LP", "XT", "HS", "RC"};
      std::optional<int> index;
      for (int k = 0; k < 4; ++k) {
        if (*v == names[k]) index = k;
      }
      if (*v == "none") index = -1;
      if (!index) return "--osc takes LP, XT, HS, RC or none, not " + SanitizeUtf8(*v);
      o.oscillator = *index;
    } else if (flag == "--code-protect") {
      o.codeProtect = 1;
    } else if (flag == "--power-reset") {
      o.powerReset = 1;
    } else if (flag == "--wdt") {
      o.wdt = 1;
    } else if (flag == "--subtitle") {
      if (auto e = needs(v)) return e;
      o.subtitle = *v;
    } else if (flag == "--include") {
      if (auto e = needs(v)) return e;
      o.include = *v;
    } else if (flag == "--config") {
      if (auto e = needs(v)) return e;
      if (*v != "window" && *v != "file") return "--config takes window or file, not " + SanitizeUtf8(*v);
      o.configFromWindow = *v == "window";
    } else if (flag == "--output-dir") {
      if (auto e = needs(v)) return e;
      o.outputDir = *v;
    } else if (flag == "--register-file") {
      if (auto e = needs(v)) return e;
      o.registerFile = *v;
    } else if (flag == "--encoding") {
      if (auto e = needs(v)) return e;
      if (*v == "cp932") {
        o.encoding = ListingEncoding::Cp932;
      } else if (*v == "utf-8") {
        o.encoding = ListingEncoding::Utf8;
      } else {
        return "--encoding takes cp932 or utf-8, not " + SanitizeUtf8(*v);
      }
    } else if (flag == "--exact-words") {
      o.exactWords = true;
    } else if (flag == "--import-registers") {
      if (auto e = needs(v)) return e;
      if (o.importHeader) return "--import-registers given twice";
      o.importHeader = *v;
    } else if (flag == "--") {
      for (++i; i < args.size(); ++i) {
        if (inputSeen) return "more than one INPUT given";
        o.input = args[i];
        inputSeen = true;
      }
    } else if (flag.size() > 1 && flag[0] == '-') {
      return "unknown option " + SanitizeUtf8(flag);
    } else {
      if (inputSeen) return "more than one INPUT given";
      o.input = args[i];
      inputSeen = true;
    }
  }
  if (o.importHeader && !o.help && !o.version) {
    if (inputSeen) return "--import-registers takes no INPUT";
    if (!o.runFlag.empty()) return "--import-registers does not go with " + SanitizeUtf8(o.runFlag);
    return std::nullopt;
  }
  if (!inputSeen && !o.help && !o.version) return "no INPUT given";
  return std::nullopt;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes the built-in register file when the default one is missing or has zero bytes; a file
// with content is never replaced.
bool EnsureDefaultRegisterFile(const std::string& path, std::ostream& err) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) return true;
  std::string error;
  if (!WriteDefaultRegisterFile(path, error)) {
    err << "hitaki-cli: cannot write the register file " << SanitizeUtf8(path) << ": " << error << "\n";
    return false;
  }
  return true;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, const std::string& programFolder, std::ostream& out,
           std::ostream& err, const std::string& folderProblem) {
  CliOptions o;
  if (const auto problem = ParseArgs(args, o)) {
    err << "hitaki-cli: " << *problem << "\nTry 'hitaki-cli --help'.\n";
    return kExitUsage;
  }
  if (o.help) {
    out << kUsage;
    return kExitCompleted;
  }
  if (o.version) {
    out << "hitaki-cli 2.57.45\n";
    return kExitCompleted;
  }

  const bool noProgramFolder = programFolder.empty();
  if (noProgramFolder && !(o.importHeader && o.registerFile)) {
    err << "hitaki-cli: " << (folderProblem.empty() ? "no program folder" : folderProblem)
        << (o.importHeader ? "\n"
            : o.registerFile ? "; the default settings are used\n"
                             : "; the built-in register names and the default settings are used\n");
  }
  if (o.importHeader) {
    if (noProgramFolder && !o.registerFile) return kExitFileError;
    RunState folder;
    folder.ProgramFolder = programFolder;
    folder.RegisterFilePath = o.registerFile.value_or("");
    // The default file, when missing or empty, gets the built-in sections first, as a run would
    // write it; a file given by --register-file must exist.
    const ImportOutcome outcome =
        ImportHeaderIntoRegisterFile(*o.importHeader, folder.RegisterFile(),
                                     o.registerFile ? std::string() : DefaultRegisterFileBytes());
    switch (outcome.kind) {
      case ImportOutcome::Added:
        out << "hitaki-cli: " << outcome.message << "\n";
        return kExitCompleted;
      case ImportOutcome::Refused:
        err << "hitaki-cli: " << outcome.message << "\n";
        return kExitStopped;
      case ImportOutcome::FileError:
        err << "hitaki-cli: " << outcome.message << "\n";
        return kExitFileError;
    }
    return kExitFileError;
  }

  // The settings file gives the defaults, read as start-up reads it; it is never written here.
  WindowPresets presets = DefaultPresets();
  if (const auto stored = noProgramFolder ? std::nullopt : LoadSettings(programFolder)) {
    if (const auto read = PresetsFrom(*stored)) presets = *read;
  }

  RunState state;
  state.ProgramFolder = programFolder;
  state.OscillatorName = presets.oscillatorName;
  state.FileType = presets.fileType;
  state.InputPath = o.input;
  if (o.outputDir) {
    state.OutputFolder = *o.outputDir;
    if (!state.OutputFolder.empty() && state.OutputFolder.back() != '/') state.OutputFolder += '/';
  } else {
    state.OutputFolder = FolderOf(o.input);
  }
  if (!state.OutputFolder.empty() && !IsFolder(state.OutputFolder)) {
    err << "hitaki-cli: the output folder " << SanitizeUtf8(state.OutputFolder)
        << " does not exist or is not a folder\n";
    return kExitFileError;
  }
  if (o.registerFile) {
    state.RegisterFilePath = *o.registerFile;
  } else if (noProgramFolder) {
    state.BuiltInRegisters = true;
  } else if (!EnsureDefaultRegisterFile(state.RegisterFile(), err)) {
    return kExitFileError;
  }

  RunOptions options;
  options.Combo1 = o.device.value_or(presets.deviceName);
  options.Text1 = o.subtitle;
  options.Text2 = o.include;
  options.FileT1 = o.fileType.value_or(presets.fileType) == 1;
  options.Check4 = o.picee;
  options.Check1 = o.codeProtect;
  options.Check2 = o.powerReset;
  options.Check3 = o.wdt;
  options.SelectedOscillator = o.oscillator.value_or(presets.selectedOscillator);
  options.encoding = o.encoding;
  options.exactWords = o.exactWords;

  TerminalInterface ui(err, o.configFromWindow, state.InputPath,
                       state.BuiltInRegisters ? "the built-in register names" : state.RegisterFile());
  const RunOutcome outcome = Disassembler(state, options, ui);
  switch (outcome.kind) {
    case RunOutcome::Completed:
      out << "Wrote " << SanitizeUtf8(state.OutputFolder) << "Disassembler.asm and "
          << SanitizeUtf8(state.OutputFolder) << "Disassembler.opa\n";
      return kExitCompleted;
    case RunOutcome::Stopped:
      return kExitStopped;
    case RunOutcome::FileError:
      err << "hitaki-cli: " << outcome.message << "\n";
      return kExitFileError;
  }
  return kExitFileError;
}

}  // namespace hitaki
