#include "register_table.h"

#include <cstdio>

#include "hex_text.h"

namespace hitaki {

std::string SectionLineFor(std::string_view deviceName) {
  return "DEVICE=P" + Utf8Mid(deviceName, 4);
}

namespace {

bool StartsWithDevice(std::u16string_view line) { return line.substr(0, 6) == u"DEVICE"; }

}  // namespace

bool LoadRegisterTable(const TextLines& file, std::string_view deviceName, RegisterTables& tables) {
  const std::u16string wanted = Utf8ToUtf16(SectionLineFor(deviceName));
  std::size_t i = 0;
  while (i < file.size() && file.line(i) != wanted) ++i;
  if (i == file.size()) return false;

  tables.DeviceRegisterList.clear();
  tables.deviceNames.clear();
  tables.namesBanks2And3 = false;
  for (++i; i < file.size(); ++i) {
    const std::u16string_view line = file.line(i);
    if (StartsWithDevice(line)) break;
    if (line.empty() || line[0] == u';') continue;

    const std::size_t space = line.find(u' ');
    const std::string name = Utf16ToUtf8(line.substr(0, space));
    // Columns 40 to 43 hold the address.
    const std::int32_t address = line.size() >= 40 ? ReadAsHex(line.substr(39, 4)) : 0;
    if (address >= 0 && address < static_cast<std::int32_t>(kRegisterAddresses)) {
      tables.RegisterNameTable[static_cast<std::size_t>(address)] = name;
    }
    if (address >= 0x100 && address <= 0x1FF) tables.namesBanks2And3 = true;
    // The list holds as many names as there are addresses; the lines past them still name theirs.
    if (tables.DeviceRegisterList.size() < kRegisterAddresses) {
      tables.DeviceRegisterList.push_back(name);
      tables.deviceNames.insert(name);
    }
  }

  for (unsigned index = 0; index < kRegisterAddresses; ++index) {
    if (tables.RegisterNameTable[index].empty()) tables.RegisterNameTable[index] = DefaultRegisterName(index);
  }
  return true;
}

std::string DefaultRegisterName(unsigned address) {
  char buf[8];
  std::snprintf(buf, sizeof buf, address < 0x100 ? "A%02X" : "A%03X", address & 0xFFF);
  return buf;
}

std::string RegisterLine(std::string_view name, unsigned address) {
  std::string line(name);
  // The fill counts characters, not bytes, so a Japanese name keeps the address at column 40.
  std::size_t chars = Utf8ToUtf16(name).size();
  for (; chars < 29; ++chars) line += ' ';
  char buf[16];
  std::snprintf(buf, sizeof buf, "EQU     H'%04X'", address & 0xFFFF);
  return line + buf;
}

}  // namespace hitaki
