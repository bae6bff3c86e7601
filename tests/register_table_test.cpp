#include "register_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <utility>

#include "device_list.h"
#include "test_support.h"

namespace hitaki {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TextLines Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return SplitLines(Utf8ToUtf16(text));
}

const TextLines& DefaultFile() {
  static const TextLines file = SplitLines(DecodeCp932(DefaultRegisterFileBytes()));
  return file;
}

TEST(DefaultRegisterFile, HasItsLinesInCodePage932WithCrLf) {
  const std::string bytes = DefaultRegisterFileBytes();
  const std::vector<std::string> lines = test::SplitCrLf(test::FromCp932(bytes));
  ASSERT_EQ(lines.size(), 962u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
  EXPECT_EQ(lines[0], ";inc.incファイルの設定を変更しても構いませんが");
  EXPECT_EQ(lines[7], ";そのときユーザの設定が変更されることはありません.");
  EXPECT_EQ(lines[9], ";" + std::string(48, '-'));
  EXPECT_EQ(lines[12], ";①inc.incファイルから指定のデバイスを探すとき");
  EXPECT_EQ(lines[15], ";②レジスタ名  EQU   H'XXXX'で書いて下さい．");
  EXPECT_EQ(lines[19], "");
  EXPECT_NE(lines[20].substr(0, 1), ";");
  EXPECT_NE(lines[20].substr(0, 6), "DEVICE");
  EXPECT_EQ(lines[21], "DEVICE=P16F84");
  EXPECT_EQ(lines[22], "INDF                         EQU     H'0000'");
  EXPECT_EQ(lines[42], "INTCON                       EQU     H'008B'");
  EXPECT_EQ(lines[43], "PCLATH                       EQU     H'008A'");
  EXPECT_EQ(lines[961], "EECON2                       EQU     H'0089'");
  // ① and ② need the Windows extensions of code page 932.
  EXPECT_THAT(bytes, HasSubstr("\x87\x40"));
  EXPECT_THAT(bytes, Not(HasSubstr("?")));
}

TEST(DefaultRegisterFile, EveryDeviceFindsItsSection) {
  const std::pair<const char*, std::size_t> devices[] = {
      {"PIC16F84", 22},  {"PIC16C84", 22},  {"PIC16C5x", 7},   {"PIC16C61", 12},  {"PIC16C62", 30},
      {"PIC16C62B", 30}, {"PIC16C63", 40},  {"PIC16C63A", 40}, {"PIC16C64", 34},  {"PIC16C64A", 34},
      {"PIC16C65", 44},  {"PIC16C65A", 44}, {"PIC16C65B", 44}, {"PIC16C66", 40},  {"PIC16C67", 44},
      {"PIC16C70", 16},  {"PIC16C71", 15},  {"PIC16C71A", 16}, {"PIC16C72", 23},  {"PIC16C72A", 23},
      {"PIC16C73", 43},  {"PIC16C73A", 43}, {"PIC16C74", 47},  {"PIC16C74A", 47}, {"PIC16C74B", 47},
      {"PIC16C76", 43},  {"PIC16C77", 47},  {"PIC16F83", 16}};
  std::size_t total = 0;
  for (const auto& [device, count] : devices) {
    RegisterTables tables;
    ASSERT_TRUE(LoadRegisterTable(DefaultFile(), device, tables)) << device;
    EXPECT_EQ(tables.DeviceRegisterList.size(), count) << device;
    // None names banks 2 and 3, so every one keeps one bank bit.
    EXPECT_FALSE(tables.namesBanks2And3) << device;
    total += count;
  }
  EXPECT_EQ(total, 913u);
}

// Every name of the built-in file is one that the device's header in gputils defines, so a
// listing that uses it assembles: a name no header knows (PIC16C63A's 17H was once "CON") makes
// the assembler refuse every line that touches it.
TEST(DefaultRegisterFile, EveryNameIsDefinedByTheDevicesGputilsHeader) {
  const std::string headers = "/usr/share/gputils/header/";
  ASSERT_TRUE(std::filesystem::exists(headers + "p16f84.inc")) << "gputils' headers (package gputils)";
  const std::regex equLine(R"(^\s*(\w+)\s+EQU\b)", std::regex::icase);
  std::size_t devicesChecked = 0;
  for (const std::string_view device : kDeviceList) {
    std::string file = "p";
    for (const char c : device.substr(3)) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ifstream in(headers + file + ".inc");
    if (!in) continue;  // the PIC16C70 and PIC16C71A have no header
    std::set<std::string> defined;
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, equLine)) defined.insert(m[1]);
    }
    RegisterTables tables;
    ASSERT_TRUE(LoadRegisterTable(DefaultFile(), device, tables)) << device;
    for (const auto& name : tables.DeviceRegisterList) EXPECT_TRUE(defined.count(name)) << device << " " << name;
    ++devicesChecked;
  }
  EXPECT_EQ(devicesChecked, 26u);
}

TEST(LoadRegisterTable, FillsNamesAndDefaults) {
  RegisterTables t;
  ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "PIC16F84", t));
  EXPECT_EQ(t.RegisterNameTable[0x03], "STATUS");
  EXPECT_EQ(t.RegisterNameTable[0x83], "STATUS");
  EXPECT_EQ(t.RegisterNameTable[0x07], "A07");
  EXPECT_EQ(t.RegisterNameTable[0x87], "A87");
  EXPECT_EQ(t.RegisterNameTable[0x0C], "A0C");
  EXPECT_EQ(t.RegisterNameTable[0xFF], "AFF");
  EXPECT_TRUE(t.IsDeviceRegister("EECON2"));
  EXPECT_FALSE(t.IsDeviceRegister("A0C"));

  RegisterTables c63a;
  ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "PIC16C63A", c63a));
  EXPECT_EQ(c63a.RegisterNameTable[0x17], "CCP1CON");
  RegisterTables c72;
  ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "PIC16C72A", c72));
  EXPECT_EQ(c72.RegisterNameTable[0x85], "A85");
  // Only the characters from the 4th on count.
  RegisterTables xyz;
  ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "XYZ16C73A", xyz));
  EXPECT_EQ(xyz.DeviceRegisterList.size(), 43u);
}

TEST(LoadRegisterTable, ALaterLoadKeepsWhatItsSectionDoesNotName) {
  RegisterTables t;
  ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "PIC16C74", t));
  ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "PIC16F84", t));
  EXPECT_EQ(t.RegisterNameTable[0x0C], "PIR1");
  EXPECT_EQ(t.DeviceRegisterList.size(), 22u);
}

TEST(LoadRegisterTable, MissingSectionChangesNothing) {
  RegisterTables t;
  ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "PIC16F84", t));
  const RegisterTables before = t;
  for (const char* device : {"PIC16F877", "pic16f84", "PIC16f84", "PIC"}) {
    EXPECT_FALSE(LoadRegisterTable(DefaultFile(), device, t)) << device;
  }
  EXPECT_FALSE(LoadRegisterTable(Lines({"DEVICE=P16F84 ", "X  EQU"}), "PIC16F84", t));
  EXPECT_EQ(t.RegisterNameTable, before.RegisterNameTable);
  EXPECT_EQ(t.DeviceRegisterList, before.DeviceRegisterList);
}

TEST(LoadRegisterTable, ClassifiesTheSectionsLines) {
  const std::string tabbed = "TABBED\tEQU\tH'0005'";
  const TextLines file = Lines({
      "DEVICE=P",  // a device name of three characters finds this one
      "FIRST                        EQU     H'0001'",
      "DEVICE=P16X",
      "; a comment",
      "",
      "FOO                          EQU     H'0010'",
      "    ",  // spaces only: an empty name at address 0
      tabbed,
      "NOSPACE",
      "BIG                          EQU     H'0123'",
      "HUGE                         EQU     H'1000'",
      RegisterLine("鶲鶲", 0x20),
      "DEVICE=P16X",
      "SECOND                       EQU     H'0011'",
      "DEVICEX",
      "AFTER                        EQU     H'0012'",
  });
  RegisterTables t;
  ASSERT_TRUE(LoadRegisterTable(file, "PIC16X", t));
  EXPECT_EQ(t.DeviceRegisterList,
            (std::vector<std::string>{"FOO", "", tabbed, "NOSPACE", "BIG", "HUGE", "鶲鶲"}));
  EXPECT_EQ(t.RegisterNameTable[0x10], "FOO");
  EXPECT_EQ(t.RegisterNameTable[0x20], "鶲鶲");  // columns count characters
  EXPECT_EQ(t.RegisterNameTable[0x00], "NOSPACE");  // the last line at address 0 wins
  EXPECT_EQ(t.RegisterNameTable[0x11], "A11");
  EXPECT_EQ(t.RegisterNameTable[0x12], "A12");
  // Banks 2 and 3 have names of their own, and default names of 4 characters; above 0FFF there is
  // no entry, but the name is the device's own.
  EXPECT_EQ(t.RegisterNameTable[0x123], "BIG");
  EXPECT_EQ(t.RegisterNameTable[0x124], "A124");
  EXPECT_EQ(t.RegisterNameTable[0xFFF], "AFFF");
  EXPECT_TRUE(t.namesBanks2And3);
  EXPECT_TRUE(t.IsDeviceRegister("HUGE"));
  for (const std::string& name : t.RegisterNameTable) EXPECT_NE(name, "HUGE");

  RegisterTables shortName;
  ASSERT_TRUE(LoadRegisterTable(file, "PI", shortName));
  EXPECT_EQ(shortName.RegisterNameTable[0x01], "FIRST");
}

TEST(LoadRegisterTable, SpacesOnlyLineLeavesA00) {
  RegisterTables t;
  ASSERT_TRUE(LoadRegisterTable(Lines({"DEVICE=P1", "   "}), "PIC1", t));
  EXPECT_EQ(t.RegisterNameTable[0], "A00");
  EXPECT_EQ(t.DeviceRegisterList, (std::vector<std::string>{""}));
  RegisterTables empty;
  ASSERT_TRUE(LoadRegisterTable(Lines({"DEVICE=P1"}), "PIC1", empty));
  EXPECT_TRUE(empty.DeviceRegisterList.empty());
  EXPECT_EQ(empty.RegisterNameTable[0xA0], "AA0");
}

// A bank holds strings of its own only once written or taken for writing; whether it does never
// shows: before a load every name reads empty, after one every unnamed address its default name.
TEST(RegisterNames, ReadAlikeWhetherABankIsHeldOrNot) {
  RegisterTables written;
  RegisterTables untouched;
  written.RegisterNameTable[0x305] = "";  // takes bank 6 before any load
  EXPECT_EQ(std::as_const(untouched.RegisterNameTable)[0x305], "");
  EXPECT_EQ(std::as_const(untouched.RegisterNameTable)[0xFFF], "");
  EXPECT_EQ(written.RegisterNameTable, untouched.RegisterNameTable);
  written.RegisterNameTable[0x306] = "MINE";

  for (RegisterTables* t : {&written, &untouched}) ASSERT_TRUE(LoadRegisterTable(DefaultFile(), "PIC16F84", *t));
  const RegisterNames& names = untouched.RegisterNameTable;
  EXPECT_EQ(names[0x83], "STATUS");
  EXPECT_EQ(names[0x305], "A305");  // a bank that no one wrote
  EXPECT_EQ(names[0xFFF], "AFFF");
  EXPECT_EQ(std::as_const(written.RegisterNameTable)[0x305], "A305");  // an empty name became its default
  EXPECT_EQ(std::as_const(written.RegisterNameTable)[0x306], "MINE");   // a name no section gave is kept
  written.RegisterNameTable[0x306] = "A306";
  // A bank first taken after the load holds the default names.
  EXPECT_EQ(written.RegisterNameTable[0x7C1], "A7C1");
  EXPECT_EQ(written.RegisterNameTable, untouched.RegisterNameTable);
  std::size_t empty = 0;
  for (const std::string& name : names) empty += name.empty();
  EXPECT_EQ(empty, 0u);

  const RegisterTables copy = written;  // a copy holds its own strings
  written.RegisterNameTable[0x7C1] = "CHANGED";
  EXPECT_EQ(copy.RegisterNameTable[0x7C1], "A7C1");
}

// A run reads the register file's bytes as they stand; the tables and the answer are those of the
// decoded lines, whatever the device name and the bytes around its section.
TEST(LoadRegisterTable, ReadsTheBytesAsTheDecodedLines) {
  std::string sections;
  for (const std::string& line : std::vector<std::string>{
           ";鶲のファイル", "DEVICE=P16X", "FOO                          EQU     H'0010'", RegisterLine("鶲鶲", 0x20),
           "; 注釈", "", "   ", "NOSPACE", "BIG                          EQU     H'0123'", "DEVICE=P鶲1",
           "JP                           EQU     H'0030'", "DEVICE=P16Y", RegisterLine("①", 0x0F)}) {
    sections += EncodeCp932(line) + "\r\n";
  }
  const std::string files[] = {
      DefaultRegisterFileBytes(),
      sections,
      // Lead bytes without their second byte before line ends, invalid bytes, lone CR and LF, a
      // double-byte character whose second byte is a letter, no last line end.
      "\x81\r\nDEVICE=P16X\n\x82\r\x81\x40NAME EQU\rOK                           EQU     H'0005'\xFF\r\n"
      "X\x81                         EQU     H'0006'\nDEVICE=P16Y\rY\r\nDEVICE=P16X\r\nLATE                         EQU     H'0007'",
      "DEVICE=P16X",
  };
  for (const std::string& bytes : files) {
    const TextLines lines = SplitLines(DecodeCp932(bytes));
    for (const char* device : {"PIC16F84", "PIC16C74", "PIC16X", "PIC鶲1", "PIC16Y", "PIC16Z"}) {
      RegisterTables fromLines;
      RegisterTables fromBytes;
      fromLines.RegisterNameTable[0x40] = fromBytes.RegisterNameTable[0x40] = "KEPT";
      const bool found = LoadRegisterTable(lines, device, fromLines);
      EXPECT_EQ(LoadRegisterTable(bytes, device, fromBytes), found) << device;
      EXPECT_EQ(fromBytes.RegisterNameTable, fromLines.RegisterNameTable) << device;
      EXPECT_EQ(fromBytes.DeviceRegisterList, fromLines.DeviceRegisterList) << device;
      EXPECT_EQ(fromBytes.deviceNames, fromLines.deviceNames) << device;
      EXPECT_EQ(fromBytes.namesBanks2And3, fromLines.namesBanks2And3) << device;
      // Only the section kept, from pieces that end anywhere (between CR and LF too): the same load.
      for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{5}, bytes.size() + 1}) {
        RegisterSectionReader reader(device);
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize) reader.Take(std::string_view(bytes).substr(at, pieceSize));
        const std::string section = reader.Finish();
        EXPECT_EQ(section.empty(), !found) << device;
        RegisterTables fromSection;
        fromSection.RegisterNameTable[0x40] = "KEPT";
        EXPECT_EQ(LoadRegisterTable(section, device, fromSection), found) << device << " " << pieceSize;
        EXPECT_EQ(fromSection.RegisterNameTable, fromLines.RegisterNameTable) << device << " " << pieceSize;
        EXPECT_EQ(fromSection.DeviceRegisterList, fromLines.DeviceRegisterList) << device << " " << pieceSize;
        EXPECT_EQ(fromSection.namesBanks2And3, fromLines.namesBanks2And3) << device << " " << pieceSize;
      }
    }
  }
  RegisterTables japanese;
  ASSERT_TRUE(LoadRegisterTable(sections, "PIC鶲1", japanese));
  EXPECT_EQ(japanese.DeviceRegisterList, std::vector<std::string>{"JP"});
  RegisterTables y;
  ASSERT_TRUE(LoadRegisterTable(sections, "PIC16Y", y));
  EXPECT_EQ(y.RegisterNameTable[0x0F], "①");
}

TEST(RegisterLine, FillsToColumn40) {
  EXPECT_EQ(RegisterLine("STATUS", 3), "STATUS                       EQU     H'0003'");
  EXPECT_EQ(Utf8ToUtf16(RegisterLine("鶲", 0x1F)).find(u"001F"), 39u);
}

}  // namespace
}  // namespace hitaki
