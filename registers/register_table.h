// The register file: one section per device, one line per register name and address.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text_codec.h"

namespace hitaki {

// The register file's name in the program's folder.
inline constexpr const char* kRegisterFileName = "INC.INC";

// The names of the 256 register addresses (bit 7 is the bank bit) and the names of the device's
// own section. Both outlive a run: a later load only overwrites what its section names.
struct RegisterTables {
  std::array<std::string, 256> RegisterNameTable;
  std::vector<std::string> DeviceRegisterList;  // at most 256 names, in file order

  // The same names as DeviceRegisterList, for the decoder's membership test.
  std::unordered_set<std::string> deviceNames;

  bool IsDeviceRegister(const std::string& name) const { return deviceNames.count(name) != 0; }
};

// The section line searched for: "DEVICE=P" and the device name from its 4th character on.
std::string SectionLineFor(std::string_view deviceName);

// The index of the first line of the decoded register file that equals `sectionLine` exactly, which
// is how a run finds its section and an import a section already there; file.size() when none does.
std::size_t FindSectionLine(const TextLines& file, std::string_view sectionLine);

// Finds the device's section in the decoded register file and fills the tables. Gives false, with
// the tables untouched, when no line equals the section line. A register line whose address lies
// above 00FF names no entry of RegisterNameTable, but its name still counts as the device's own.
bool LoadRegisterTable(const TextLines& file, std::string_view deviceName, RegisterTables& tables);

// The register line layout: name filled to 29 characters, "EQU", 5 spaces, "H'", 4 digits, "'".
std::string RegisterLine(std::string_view name, unsigned address);

// The 962 lines of the built-in register file (UTF-8, without line ends).
const std::vector<std::string>& DefaultRegisterFileLines();

// The built-in register file as it is stored: code page 932, every line ended by CR LF.
std::string DefaultRegisterFileBytes();

// Creates or replaces `path` with the built-in register file, through a temporary file renamed
// over it. False, with the reason in `error`, when it cannot be written.
bool WriteDefaultRegisterFile(const std::string& path, std::string& error);

}  // namespace hitaki
