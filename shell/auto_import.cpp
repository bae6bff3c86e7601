#include "auto_import.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "file_io.h"
#include "ascii_case.h"
#include "device_list.h"
#include "import_header.h"
#include "register_table.h"
#include "temporary_files.h"
#include "text_codec.h"

namespace hitaki {
namespace {

std::string AsFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool IsDigitOrUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }
bool IsDigitOrLower(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

// Whether the register file at `path` has the device's section; true also when it cannot be read,
// which the run then reports itself.
bool HasSection(const std::string& path, std::string_view deviceName) {
  std::string section;
  FileReason error;
  return !ReadRegisterSection(path, deviceName, section, error) || !section.empty();
}

// "0666" for the permission bits of `mode`.
std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// Why the folder `folder` lets another user change what it holds, or empty.
std::string UntrustedFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return {};  // the read says what is wrong
  if (!TrustedOwner(st.st_uid)) {
    return "its folder " + SanitizeUtf8(folder) + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
    return "its folder " + SanitizeUtf8(folder) + " may be written by other users (mode " + ModeText(st.st_mode) +
           ") and is not sticky";
  }
  return {};
}

}  // namespace

std::string UntrustedHeader(const std::string& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return {};  // the read says what is wrong
  std::string why = UntrustedFolder(FolderOf(path).empty() ? "." : FolderOf(path));
  if (!why.empty()) return why;
  if (S_ISLNK(named.st_mode)) {
    if (!TrustedOwner(named.st_uid)) {
      return "it is a link of another user's (uid " + std::to_string(named.st_uid) + ")";
    }
    // What the link names, in its own folder.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      const std::string target = resolved;
      std::free(resolved);
      if (!(why = UntrustedFolder(FolderOf(target))).empty()) return why;
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  if (!TrustedOwner(st.st_uid)) return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "other users may write it (mode " + ModeText(st.st_mode) + ")";
  }
  return {};
}

std::string HeaderFolder(const std::optional<std::string>& option, const std::optional<std::string>& setting) {
  if (option && !option->empty()) return AsFolder(*option);
  if (setting && !setting->empty()) return AsFolder(*setting);
  if (const char* variable = std::getenv(kHeaderFolderVariable); variable && *variable) return AsFolder(variable);
  return kDefaultHeaderFolder;
}

std::optional<std::string> HeaderFileFor(std::string_view deviceName, const std::string& folder) {
  if (deviceName.size() <= 3 || !IsDeviceName(deviceName)) return std::nullopt;
  const std::string_view name = deviceName.substr(3);
  if (!std::all_of(name.begin(), name.end(), IsDigitOrUpper)) return std::nullopt;
  std::string file = "p";
  for (const char c : name) file += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return AsFolder(folder) + file + ".inc";
}

namespace {

// The header that an import of `deviceName` may read, in `result.header`: true when there is one.
// Otherwise `result` is what the run gets: no include file, or one passed over and why.
bool TrustedHeaderFor(std::string_view deviceName, const std::string& headerFolder, AutoImport& result) {
  const std::optional<std::string> header = HeaderFileFor(deviceName, headerFolder);
  result.kind = AutoImport::NoHeader;
  if (!header) return false;
  result.header = *header;
  // Only a name that is not there is "no include file": a link loop or a folder that cannot be
  // searched reaches the import, whose file error names the file and the system's reason.
  if (::access(header->c_str(), F_OK) != 0 && errno == ENOENT) return false;
  if (std::string why = UntrustedHeader(*header); !why.empty()) {
    result.kind = AutoImport::PassedOver;
    result.message = std::move(why);
    return false;
  }
  return true;
}

}  // namespace

AutoImport ImportMissingSection(std::string_view deviceName, const std::string& registerFile,
                                const std::string& headerFolder) {
  AutoImport result;
  result.sectionLine = SectionLineFor(deviceName);
  // What an import killed outright left beside the register file goes first, as a run sweeps its
  // listings' folder: at least five minutes old, ours by name and user, held open by no process.
  RemoveStaleTemporaryFiles({registerFile}, kStaleTemporaryFileSeconds);
  if (HasSection(registerFile, deviceName)) return result;
  if (!TrustedHeaderFor(deviceName, headerFolder, result)) return result;
  const ImportOutcome imported =
      ImportHeaderIntoRegisterFile(result.header, registerFile, {}, RegisterFileWrite::OwnFileOnly);
  if (imported.kind == ImportOutcome::Added) {
    result.kind = AutoImport::Imported;
    // The import's own advice to disassemble with --device is what is being done.
    result.message = imported.message.substr(0, imported.message.rfind("; disassemble with"));
    return result;
  }
  if (imported.kind == ImportOutcome::InMemory) {
    result.kind = AutoImport::ImportedForThisRun;
    result.message = imported.message;
    result.section = imported.section;
    return result;
  }
  // Refused because another program imported the section first: it is there now.
  if (HasSection(registerFile, deviceName)) {
    result.kind = AutoImport::NotNeeded;
    return result;
  }
  result.kind = imported.kind == ImportOutcome::FileError ? AutoImport::FileError : AutoImport::Failed;
  result.message = imported.message;
  result.file = imported.file;
  result.writing = imported.writing;
  result.reason = imported.reason;
  return result;
}

AutoImport ImportSectionForThisRun(std::string_view deviceName, const std::string& headerFolder,
                                   const std::string& why) {
  AutoImport result;
  result.sectionLine = SectionLineFor(deviceName);
  RegisterSectionReader builtIn(deviceName);
  builtIn.Take(DefaultRegisterFileBytes());
  if (!builtIn.Finish().empty()) return result;
  if (!TrustedHeaderFor(deviceName, headerFolder, result)) return result;
  const ImportOutcome imported = ImportHeaderForThisRun(result.header, why);
  result.kind = imported.kind == ImportOutcome::InMemory    ? AutoImport::ImportedForThisRun
                : imported.kind == ImportOutcome::FileError ? AutoImport::FileError
                                                            : AutoImport::Failed;
  result.message = imported.message;
  result.section = imported.section;
  result.file = imported.file;
  result.writing = imported.writing;
  result.reason = imported.reason;
  return result;
}

std::string NoSectionHint(const AutoImport& looked, const std::string& registerFile, std::string_view wayOut) {
  std::string hint = "no section " + ShownName(looked.sectionLine) + " in " + SanitizeUtf8(registerFile);
  switch (looked.kind) {
    case AutoImport::Failed:
      hint += ", and the import of " + SanitizeUtf8(looked.header) + " failed: " + looked.message;
      break;
    case AutoImport::PassedOver:
      hint += ", and the include file " + SanitizeUtf8(looked.header) + " was passed over: " + looked.message;
      break;
    case AutoImport::NoHeader:
      if (!looked.header.empty()) {
        hint += ", and no include file " + SanitizeUtf8(looked.header) + " to import it from";
      } else {
        hint += ", and no include file's name gives that section (a device name is read exactly, case included)";
      }
      break;
    default:
      break;
  }
  return hint + "; " + std::string(wayOut);
}

std::vector<std::string> KnownDevices(const std::string& registerFile, const std::string& headerFolder,
                                      std::vector<std::string>* leftOut) {
  std::vector<std::string> names;
  std::string bytes;
  FileReason error;
  if (registerFile.empty() || !ReadFileBytes(registerFile, bytes, error, kMaxRegisterFileBytes) || bytes.empty()) {
    bytes = DefaultRegisterFileBytes();
  }
  {
    constexpr std::string_view kSection = "DEVICE=P";
    const TextLines lines = SplitLines(DecodeCp932(bytes));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string text = Utf16ToUtf8(lines.line(i));
      if (text.size() <= kSection.size() || !text.starts_with(kSection)) continue;
      std::string name = "PIC" + text.substr(8);
      if (IsDeviceName(name)) {
        names.push_back(std::move(name));
      } else if (leftOut) {
        leftOut->push_back(text);
      }
    }
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(AsFolder(headerFolder).c_str()), ::closedir);
  if (folder) {
    while (const dirent* entry = ::readdir(folder.get())) {
      const std::string_view file = entry->d_name;
      if (file.size() <= 5 || file.front() != 'p' || !file.ends_with(".inc")) continue;
      const std::string_view name = file.substr(1, file.size() - 5);
      // PIC17 and PIC18 parts have no 14-bit core; p16f1xxx.inc only includes the others.
      if (!std::all_of(name.begin(), name.end(), IsDigitOrLower) || name.starts_with("17") ||
          name.starts_with("18") || name.find("xxx") != std::string_view::npos) {
        continue;
      }
      std::string device = "PIC";
      for (const char c : name) device += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      names.push_back(device);
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string KnownDeviceFor(std::string_view typed, const std::vector<std::string>& known) {
  if (typed.empty() || std::find(known.begin(), known.end(), typed) != known.end()) return {};
  std::string found;
  for (const std::string& name : known) {
    const bool same = EqualsIgnoringAsciiCase(name, typed) ||
                      (name.size() == typed.size() + 3 && EqualsIgnoringAsciiCase(name.substr(0, 3), "PIC") &&
                       EqualsIgnoringAsciiCase(std::string_view(name).substr(3), typed));
    if (!same) continue;
    if (!found.empty()) return {};  // two names in two cases: the user must say which
    found = name;
  }
  return found;
}

std::vector<std::string> DevicesToOffer(const std::vector<std::string>& known) {
  std::vector<std::string> offered(kDeviceList.begin(), kDeviceList.end());
  for (const std::string& name : known) {
    if (std::find(kDeviceList.begin(), kDeviceList.end(), name) == kDeviceList.end()) offered.push_back(name);
  }
  return offered;
}

}  // namespace hitaki
