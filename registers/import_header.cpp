#include "import_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "device_list.h"
#include "file_io.h"
#include "hex_text.h"
#include "register_table.h"
#include "temporary_files.h"

namespace hitaki {
namespace {

// Registers that every device of the core has in both banks, but that the include files declare
// at their bank 0 address only.
constexpr std::array<std::string_view, 6> kCoreRegisters = {"INDF", "PCL", "STATUS",
                                                             "FSR", "PCLATH", "INTCON"};

// A register line's name must leave at least one space before "EQU", or the reader would take
// "EQU" as part of the name and the address would leave columns 40 to 43.
constexpr std::size_t kLongestName = 28;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWith(std::u16string_view line, std::u16string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// A heading such as ";-----Bank1------------------" names a bank; ";----- STATUS Bits ---" does not.
bool NamesABank(std::u16string_view line) {
  const auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
  for (std::size_t i = 0; i + 4 <= line.size(); ++i) {
    if (lower(line[i]) == u'b' && lower(line[i + 1]) == u'a' && lower(line[i + 2]) == u'n' &&
        lower(line[i + 3]) == u'k') {
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] == ';') break;  // the rest is a comment
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ';') ++i;
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// The value of "H'00FF'" or "0x00FF"; nothing for any other form (a symbol, an expression).
std::optional<unsigned> HexValue(std::string_view token) {
  std::string_view digits;
  if (token.size() >= 3 && (token[0] == 'H' || token[0] == 'h') && token[1] == '\'' &&
      token.back() == '\'') {
    digits = token.substr(2, token.size() - 3);
  } else if (token.size() >= 3 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    digits = token.substr(2);
  } else {
    return std::nullopt;
  }
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) {
    const char u = Upper(c);
    if (u >= '0' && u <= '9') {
      value = value * 16 + static_cast<unsigned>(u - '0');
    } else if (u >= 'A' && u <= 'F') {
      value = value * 16 + static_cast<unsigned>(u - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// A name as assemblers read one: letters, digits and "_", not beginning with a digit.
bool IsAssemblerIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The words that an assembler reads as an instruction of one of the three cores, a directive or an
// operator wherever they stand; compared in any case, as gpasm compares them.
constexpr std::string_view kAssemblerWords[] = {
    // Instructions of the mid-range, enhanced and baseline cores.
    "ADDFSR", "ADDLW", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "ASRF", "BCF", "BRA", "BRW", "BSF", "BTFSC",
    "BTFSS", "CALL", "CALLW", "CLRF", "CLRW", "CLRWDT", "COMF", "DECF", "DECFSZ", "GOTO", "INCF", "INCFSZ",
    "IORLW", "IORWF", "LSLF", "LSRF", "MOVF", "MOVIW", "MOVLB", "MOVLP", "MOVLW", "MOVWF", "MOVWI", "NOP",
    "OPTION", "RESET", "RETFIE", "RETLW", "RETURN", "RLF", "RRF", "SLEEP", "SUBLW", "SUBWF", "SUBWFB", "SWAPF",
    "TRIS", "XORLW", "XORWF",
    // Directives, among them every one that the listing writes, and the operators of an operand.
    "BADRAM", "BADROM", "BANKISEL", "BANKSEL", "CBLOCK", "CODE", "CODE_PACK", "CONFIG", "CONSTANT", "DA",
    "DATA", "DB", "DE", "DT", "DW", "ELSE", "END", "ENDC", "ENDIF", "ENDM", "ENDW", "EQU", "ERROR",
    "ERRORLEVEL", "EXITM", "EXPAND", "EXTERN", "FILL", "GLOBAL", "HIGH", "IDATA", "IF", "IFDEF", "IFNDEF",
    "INCLUDE", "LIST", "LOCAL", "LOW", "MACRO", "MESSG", "NOEXPAND", "NOLIST", "ORG", "PAGE", "PAGESEL",
    "PAGESELW", "PROCESSOR", "RADIX", "RES", "SET", "SPACE", "SUBTITLE", "TITLE", "UDATA", "UDATA_ACS",
    "UDATA_OVR", "UDATA_SHR", "UNDEFINE", "UPPER", "VARIABLE", "WHILE", "__BADRAM", "__BADROM", "__CONFIG",
    "__IDLOCS", "__MAXRAM", "__MAXROM",
    // The destinations of the listing's operands (",W", ",F").
    "W", "F"};

bool IsUpperHexDigits(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool ReadElsewhere(std::string_view name) {
  if (EqualsIgnoringCase(name.substr(0, 6), "DEVICE")) return true;  // a section line
  if (name.size() >= 3 && name.size() <= 4 && name[0] == 'A' && IsUpperHexDigits(name.substr(1))) return true;
  if (name.size() == 7 && name.starts_with("LBL") && IsUpperHexDigits(name.substr(3))) return true;
  return std::any_of(std::begin(kAssemblerWords), std::end(kAssemblerWords),
                     [&](std::string_view word) { return EqualsIgnoringCase(name, word); });
}

std::string SectionNameFromHeaderName(std::string_view headerPath) {
  std::string name = FileNameOf(headerPath);
  if (name.size() >= 4 && EqualsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".inc")) {
    name.resize(name.size() - 4);
  }
  if (!name.empty() && (name[0] == 'p' || name[0] == 'P')) name.erase(0, 1);
  for (char& c : name) c = Upper(c);
  // The section line gives the device name that --list-devices prints and the completion offers.
  if (!IsDeviceName("PIC" + name)) return {};
  return name;
}

bool ReadHeaderSection(const TextLines& header, std::string_view headerPath, HeaderSection& section,
                       std::string& error) {
  const std::string shown = ShownText(headerPath);
  const std::string name = SectionNameFromHeaderName(headerPath);
  if (name.empty()) {
    error = "cannot form a device name from the file name of " + shown +
            ": a device name has only letters, digits, _ and - (at most " + std::to_string(kLongestDeviceName) +
            "), and a name like p16f877a.inc gives the device PIC16F877A";
    return false;
  }

  std::size_t i = 0;
  while (i < header.size() && !StartsWith(header.line(i), u";----- Register Files")) ++i;
  if (i == header.size()) {
    error = shown + " has no \";----- Register Files\" part";
    return false;
  }

  section = HeaderSection{};
  struct Taken {
    std::string name;
    unsigned address;
  };
  std::vector<Taken> taken;
  std::bitset<kRegisterAddresses> named;
  for (++i; i < header.size(); ++i) {
    const std::u16string_view line = header.line(i);
    if (StartsWith(line, u";-----") && !NamesABank(line)) break;
    const std::string text = Utf16ToUtf8(line);
    const std::vector<std::string_view> tokens = Tokens(text);
    if (tokens.size() != 3 || !EqualsIgnoringCase(tokens[1], "EQU")) continue;
    const std::optional<unsigned> address = HexValue(tokens[2]);
    if (!address || *address >= kRegisterAddresses) continue;  // beyond bank 31 there is no register
    if (!IsAssemblerIdentifier(tokens[0])) {
      // "DEVICE=P16F84" would end the section when the file is read, a control character would
      // reach the listing: only a name that an assembler reads as one is a register's.
      if (section.skippedNames++ == 0) section.firstSkippedLine = i + 1;
      continue;
    }
    if (ReadElsewhere(tokens[0])) {
      section.readOtherwise.push_back({std::string(tokens[0]), i + 1});
      continue;
    }
    if (Utf8ToUtf16(tokens[0]).size() > kLongestName) {
      error = shown + ":" + std::to_string(i + 1) + ": the register name " + ShownName(tokens[0]) +
              " is longer than " + std::to_string(kLongestName) + " characters";
      return false;
    }
    taken.push_back({std::string(tokens[0]), *address});
    named[*address] = true;
  }
  if (taken.empty()) {
    error = shown + " names no register at H'0000' to H'0FFF' in its Register Files part";
    return false;
  }

  const Core core = CoreOf("PIC" + name);
  const Taken* highest = &taken.front();
  for (const Taken& t : taken) {
    if (t.address > highest->address) highest = &t;
  }
  // The mid-range core has at most 4 banks; registers beyond them belong to another core (the
  // PIC18 headers name theirs at 0F60-0FFF), whose programs this core's words cannot describe.
  if (core == Core::MidRange && highest->address >= 0x200) {
    std::string where;
    AppendHexDigits(where, highest->address, 4);
    error = shown + " names the register " + highest->name + " at H'" + where +
            "', beyond the 4 banks (H'0000' to H'01FF') of the mid-range core, so PIC" + name +
            " is no 14-bit device";
    return false;
  }

  section.sectionLine = "DEVICE=P" + name;
  section.core = core;
  for (const Taken& t : taken) section.registerLines.push_back(RegisterLine(t.name, t.address));
  section.fromHeader = taken.size();
  // The enhanced core reads its core registers through bank 0 in every bank. A mid-range device
  // has them in each of its banks: 2, or 4 when the header names a register from 0100 up.
  if (section.core == Core::Enhanced) {
    section.banks = highest->address / 0x80 + 1;
    return true;
  }
  // The baseline core names 00-0F of every bank through bank 0 where the header has no register of
  // the bank's own there, so no register is repeated; its banks are 20H each.
  if (section.core == Core::Baseline) {
    section.banks = highest->address / 0x20 + 1;
    return true;
  }
  section.banks = highest->address >= 0x100 ? 4 : 2;
  for (unsigned bank = 1; bank < section.banks; ++bank) {
    for (const Taken& t : taken) {
      const bool isCore = std::find(kCoreRegisters.begin(), kCoreRegisters.end(), t.name) != kCoreRegisters.end();
      const unsigned mirror = t.address + bank * 0x80;
      if (!isCore || t.address >= 0x80 || named[mirror]) continue;
      named[mirror] = true;
      section.registerLines.push_back(RegisterLine(t.name, mirror));
      ++section.mirrored;
    }
  }
  return true;
}

std::string AppendSection(std::string bytes, const HeaderSection& section) {
  if (!bytes.empty()) {
    if (bytes.back() == '\r') {
      bytes += '\n';
    } else if (bytes.back() == '\n') {
      if (bytes.size() < 2 || bytes[bytes.size() - 2] != '\r') bytes.insert(bytes.size() - 1, "\r");
    } else {
      bytes += "\r\n";
    }
  }
  AppendCp932Line(bytes, section.sectionLine);
  for (const std::string& line : section.registerLines) AppendCp932Line(bytes, line);
  return bytes;
}

namespace {

// "7 registers of banks 0 and 1 and 4 core registers repeated in bank 1 (enhanced mid-range core);
// skipped ...": what the section holds, for the import's line.
std::string SectionSummary(const HeaderSection& section) {
  const auto banks = [](unsigned first, unsigned last) {
    if (first == last) return "bank " + std::to_string(first);
    return "banks " + std::to_string(first) + (last == first + 1 ? " and " : " to ") + std::to_string(last);
  };
  std::string summary = std::to_string(section.fromHeader) + " registers of " + banks(0, section.banks - 1);
  if (section.mirrored > 0) {
    summary += " and " + std::to_string(section.mirrored) + " core registers repeated in " +
               banks(1, section.banks - 1);
  }
  if (section.core == Core::Enhanced) summary += " (enhanced mid-range core)";
  if (section.core == Core::Baseline) summary += " (baseline 12-bit core)";
  if (section.skippedNames > 0) {
    summary += "; skipped " + std::to_string(section.skippedNames) +
               (section.skippedNames == 1 ? " line whose name is" : " lines whose names are") +
               " not an assembler identifier (letters, digits and _, not beginning with a digit), the first at line " +
               std::to_string(section.firstSkippedLine);
  }
  if (!section.readOtherwise.empty()) {
    // Each by name, the first few: a hostile header may hold thousands.
    constexpr std::size_t kShown = 5;
    summary += "; skipped";
    for (std::size_t k = 0; k < section.readOtherwise.size() && k < kShown; ++k) {
      const HeaderSection::Skipped& skipped = section.readOtherwise[k];
      summary += (k == 0 ? " " : ", ") + ShownName(skipped.name) + " (line " + std::to_string(skipped.line) + ")";
    }
    if (section.readOtherwise.size() > kShown) {
      summary += " and " + std::to_string(section.readOtherwise.size() - kShown) + " more";
    }
    summary += section.readOtherwise.size() == 1 ? ", a name" : ", names";
    summary += " that the register file or the listing reads otherwise";
  }
  return summary;
}

// A file that could not be read or written: the line of the import's message, and the file and the
// reason apart for a program that words them in its own language.
ImportOutcome FileFailure(const std::string& path, bool writing, std::string_view what, FileReason reason) {
  ImportOutcome outcome{ImportOutcome::FileError, std::string(writing ? "cannot write " : "cannot read ") +
                                                      std::string(what) + " " + ShownText(path) + ": " +
                                                      ShownText(EnglishReason(reason))};
  outcome.file = path;
  outcome.writing = writing;
  outcome.reason = std::move(reason);
  return outcome;
}

// The section alone, as the register file would hold it: for a run that reads it from memory.
std::string SectionBytes(const HeaderSection& section) { return AppendSection(std::string(), section); }

}  // namespace

namespace {

// Reads and parses the include file; false with the outcome to give when it cannot be read (a
// FileError) or gives nothing to take (Refused).
bool ReadHeaderFile(const std::string& headerPath, HeaderSection& section, ImportOutcome& failure) {
  std::string bytes;
  FileReason unread;
  if (!ReadFileBytes(headerPath, bytes, unread, kMaxHeaderBytes)) {
    failure = FileFailure(headerPath, false, "the include file", unread);
    return false;
  }
  // An editor's UTF-8 byte-order mark is no part of the first line, as it is none of a HEX file's.
  if (std::string_view(bytes).starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::string error;
  if (!ReadHeaderSection(SplitLines(DecodeCp932(bytes)), headerPath, section, error)) {
    failure = {ImportOutcome::Refused, error + "; nothing was imported"};
    return false;
  }
  return true;
}

}  // namespace

ImportOutcome ImportHeaderForThisRun(const std::string& headerPath, const std::string& why) {
  HeaderSection section;
  ImportOutcome outcome;
  if (!ReadHeaderFile(headerPath, section, outcome)) return outcome;
  outcome = {ImportOutcome::InMemory,
             "took " + section.sectionLine + " for this run only: " + SectionSummary(section) + "; " + why};
  outcome.section = SectionBytes(section);
  return outcome;
}

ImportOutcome ImportHeaderIntoRegisterFile(const std::string& headerPath,
                                           const std::string& registerFilePath,
                                           std::string_view startingContents, RegisterFileWrite how) {
  const std::string shownFile = ShownText(registerFilePath);
  std::string bytes;
  std::string error;
  FileReason unread;
  HeaderSection section;
  if (ImportOutcome failure; !ReadHeaderFile(headerPath, section, failure)) return failure;
  const std::string device = "PIC" + section.sectionLine.substr(8);
  // The register file left as it is, for `why`: the section is the run's, from memory.
  const auto inMemory = [&](const std::string& why) {
    ImportOutcome outcome{ImportOutcome::InMemory,
                          "took " + section.sectionLine + " for this run only: " + SectionSummary(section) +
                              "; the register file " + shownFile + " was left as it is: " + why};
    outcome.section = SectionBytes(section);
    return outcome;
  };

  std::string target = registerFilePath;
  // A symbolic link that the user named keeps pointing at the user's file: the new file replaces
  // its target. A run's own import follows no link (ReadOwnWritableFile).
  if (how == RegisterFileWrite::Named) {
    if (char* resolved = ::realpath(registerFilePath.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  // From the read through the replace, no other writer of the file (another import, start-up's
  // built-in file, the desktop program) may come between, or the last to replace it would drop
  // the sections that the others added.
  const FolderLock lock(FolderOf(target));
  if (!lock.locked()) {
    FileReason locked;
    locked.kind = FileReason::Locked;
    ImportOutcome outcome = FileFailure(registerFilePath, true, "the register file", locked);
    outcome.message = "cannot write the register file " + shownFile + ": " + lock.error();
    return outcome;
  }
  RemoveStaleTemporaryFiles({target}, kStaleTemporaryFileSeconds);
  struct stat before {};
  OwnFileRead own;
  if (how == RegisterFileWrite::OwnFileOnly) {
    own = ReadOwnWritableFile(target, bytes, kMaxRegisterFileBytes);
    if (own.kind == OwnFileRead::NotOwn) return inMemory(own.why);
    if (own.kind == OwnFileRead::Unreadable) {
      return FileFailure(registerFilePath, false, "the register file", own.error);
    }
  } else {
    const bool exists = ::stat(target.c_str(), &before) == 0 || errno != ENOENT;
    if (!exists && !startingContents.empty()) {
      bytes.clear();
    } else if (!ReadFileBytes(target, bytes, unread, kMaxRegisterFileBytes)) {
      return FileFailure(registerFilePath, false, "the register file", unread);
    }
  }
  if (bytes.empty()) bytes = startingContents;
  const TextLines registerFile = SplitLines(DecodeCp932(bytes));
  if (FindSectionLine(registerFile, section.sectionLine) != registerFile.size()) {
    return {ImportOutcome::Refused, "the register file " + shownFile + " already has the section " +
                                        section.sectionLine +
                                        "; it is kept as it is (remove that section by hand to "
                                        "import it again)"};
  }

  if (how == RegisterFileWrite::OwnFileOnly) {
    bool replaced = false;
    if (!ReplaceOwnFile(target, AppendSection(std::move(bytes), section), own, replaced, error)) {
      if (replaced) return inMemory("another file took its name while the import ran");
      return FileFailure(registerFilePath, true, "the register file", FileReason::OfSystemText(error));
    }
  } else {
    if (!WriteFileAtomically(target, AppendSection(std::move(bytes), section), error)) {
      return FileFailure(registerFilePath, true, "the register file", FileReason::OfSystemText(error));
    }
    // The new file is the user's old one: it keeps its permissions.
    if (S_ISREG(before.st_mode)) ::chmod(target.c_str(), before.st_mode & 0777);
  }
  ImportOutcome added{ImportOutcome::Added,
                      "added " + section.sectionLine + " to " + shownFile + ": " + SectionSummary(section) +
                          "; disassemble with --device " + device};
  added.section = SectionBytes(section);
  return added;
}

}  // namespace hitaki
