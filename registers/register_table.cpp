#include "register_table.h"


#include "hex_text.h"

namespace hitaki {

std::string SectionLineFor(std::string_view deviceName) {
  return "DEVICE=P" + Utf8Mid(deviceName, 4);
}

namespace {

bool StartsWithDevice(std::u16string_view line) { return line.substr(0, 6) == u"DEVICE"; }

}  // namespace

std::size_t FindSectionLine(const TextLines& file, std::string_view sectionLine) {
  const std::u16string wanted = Utf8ToUtf16(sectionLine);
  std::size_t i = 0;
  while (i < file.size() && file.line(i) != wanted) ++i;
  return i;
}

bool LoadRegisterTable(const TextLines& file, std::string_view deviceName, RegisterTables& tables) {
  std::size_t i = FindSectionLine(file, SectionLineFor(deviceName));
  if (i == file.size()) return false;

  tables.DeviceRegisterList.clear();
  tables.deviceNames.clear();
  for (++i; i < file.size(); ++i) {
    const std::u16string_view line = file.line(i);
    if (StartsWithDevice(line)) break;
    if (line.empty() || line[0] == u';') continue;

    const std::size_t space = line.find(u' ');
    const std::string name = Utf16ToUtf8(line.substr(0, space));
    // Columns 40 to 43 hold the address.
    const std::int32_t address = line.size() >= 40 ? ReadAsHex(line.substr(39, 4)) : 0;
    if (address >= 0 && address <= 0xFF) tables.RegisterNameTable[address] = name;
    // The list holds 256 names; the lines past them still name their addresses.
    if (tables.DeviceRegisterList.size() < 256) {
      tables.DeviceRegisterList.push_back(name);
      tables.deviceNames.insert(name);
    }
  }

  for (unsigned index = 0; index < 256; ++index) {
    if (!tables.RegisterNameTable[index].empty()) continue;
    std::string name = "A";
    AppendHexDigits(name, index, 2);
    tables.RegisterNameTable[index] = name;
  }
  return true;
}

std::string RegisterLine(std::string_view name, unsigned address) {
  std::string line(name);
  // The fill counts characters, not bytes, so a Japanese name keeps the address at column 40.
  std::size_t chars = Utf8ToUtf16(name).size();
  for (; chars < 29; ++chars) line += ' ';
  line += "EQU     H'";
  AppendHexDigits(line, address & 0xFFFF, 4);
  return line + "'";
}

}  // namespace hitaki
