// Devices beyond the built-in list: their register names imported from the chip maker's include
// files, their configuration word written as a number, and the listing in UTF-8 on request.
#include "import_header.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "cli.h"
#include "config_symbols.h"
#include "word_step.h"
#include "device_list.h"
#include "register_table.h"
#include "hex_records.h"
#include "test_support.h"

namespace hitaki {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kGputilsHeaders = "/usr/share/gputils/header/";

TextLines Lines(const std::string& text) { return SplitLines(DecodeCp932(text)); }

// A header in the layout gputils ships: W and F before the part, bank headings inside it, the
// first "Bits" heading after it, LF line ends.
const std::string kHeader =
    ";==========================================================================\n"
    ";       Register Definitions\n"
    ";==========================================================================\n"
    "\n"
    "W                EQU  H'0000'\n"
    "F                EQU  H'0001'\n"
    "\n"
    ";----- Register Files -----------------------------------------------------\n"
    "\n"
    ";-----Bank0------------------\n"
    "INDF             EQU  H'0000'\n"
    "PCL              EQU  H'0002'\n"
    "STATUS           EQU  H'0003'\n"
    "PORTB            EQU  H'0006'\n"
    "PCLATH           EQU  H'000A'\n"
    "TMR1             EQU  H'000E'\n"
    "TMR1L            EQU  H'000E'\n"
    "\n"
    ";-----Bank1------------------\n"
    "OPTION_REG       EQU  H'0081'\n"
    "PCL2             EQU  H'0082'   ; the header names 0082 itself\n"
    "TRISB\tEQU\t0x0086\n"
    "ALIAS            EQU  PORTB+1\n"
    "\n"
    ";-----Bank2------------------\n"
    "EEDATA           EQU  H'010C'\n"
    "\n"
    ";----- STATUS Bits -----------------------------------------------------\n"
    "C                EQU  H'0000'\n";

TEST(SectionNameFromHeaderName, DropsTheLeadingPAndTheExtensionAndUpperCases) {
  const std::pair<const char*, const char*> cases[] = {
      {"p16f877a.inc", "16F877A"},
      {"/usr/share/gputils/header/p16f88.inc", "16F88"},
      {"P16F628A.INC", "16F628A"},
      {"16f84a.inc", "16F84A"},  // no leading "p" to drop
      {"p16f84a", "16F84A"},
      {"dir.inc/p12f675.inc", "12F675"},
      {"p.inc", ""},
      {"p16 f.inc", ""},
      {"p16f\n.inc", ""},
      {"p16f\xC3\xA9.inc", ""},
      // Only a name that a device can have: letters, digits, _ and -, at most 32 with "PIC".
      {"p$(touch${IFS}X).inc", ""},
      {"p16f84`id`.inc", ""},
      {"p16f84;x.inc", ""},
      {"p16f84-i_x.inc", "16F84-I_X"},
      {"p12345678901234567890123456789.inc", "12345678901234567890123456789"},
      {"p123456789012345678901234567890.inc", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(SectionNameFromHeaderName(path), name) << path;
}

TEST(ReadHeaderSection, TakesEveryBankInFileOrderAndRepeatsTheCoreRegisters) {
  HeaderSection section;
  std::string error;
  ASSERT_TRUE(ReadHeaderSection(Lines(kHeader), "/x/p16f999.inc", section, error)) << error;
  EXPECT_EQ(section.sectionLine, "DEVICE=P16F999");
  const std::vector<std::string> expected = {
      "INDF                         EQU     H'0000'",
      "PCL                          EQU     H'0002'",
      "STATUS                       EQU     H'0003'",
      "PORTB                        EQU     H'0006'",
      "PCLATH                       EQU     H'000A'",
      "TMR1                         EQU     H'000E'",
      "TMR1L                        EQU     H'000E'",
      "OPTION_REG                   EQU     H'0081'",
      "PCL2                         EQU     H'0082'",
      "TRISB                        EQU     H'0086'",
      "EEDATA                       EQU     H'010C'",
      // The core registers the header names, in banks 1 to 3 since it names a register of bank
      // 2, except PCL in bank 1: 0082 is named.
      "INDF                         EQU     H'0080'",
      "STATUS                       EQU     H'0083'",
      "PCLATH                       EQU     H'008A'",
      "INDF                         EQU     H'0100'",
      "PCL                          EQU     H'0102'",
      "STATUS                       EQU     H'0103'",
      "PCLATH                       EQU     H'010A'",
      "INDF                         EQU     H'0180'",
      "PCL                          EQU     H'0182'",
      "STATUS                       EQU     H'0183'",
      "PCLATH                       EQU     H'018A'",
  };
  EXPECT_EQ(section.registerLines, expected);
  EXPECT_EQ(section.fromHeader, 11u);
  EXPECT_EQ(section.mirrored, 11u);
  EXPECT_EQ(section.banks, 4u);

  // Without a register of bank 2 or 3: banks 0 and 1 only.
  std::string twoBanks = kHeader;
  twoBanks.erase(twoBanks.find("EEDATA"), std::string("EEDATA           EQU  H'010C'\n").size());
  ASSERT_TRUE(ReadHeaderSection(Lines(twoBanks), "/x/p16f999.inc", section, error)) << error;
  EXPECT_EQ(section.banks, 2u);
  EXPECT_EQ(section.mirrored, 3u);
  EXPECT_EQ(section.registerLines.back(), "PCLATH                       EQU     H'008A'");

  // The enhanced core reads its core registers through bank 0: nothing is repeated.
  ASSERT_TRUE(ReadHeaderSection(Lines(kHeader), "/x/p16f1999.inc", section, error)) << error;
  EXPECT_EQ(section.core, Core::Enhanced);
  EXPECT_EQ(section.registerLines.size(), 11u);
  EXPECT_EQ(section.mirrored, 0u);
  EXPECT_EQ(section.banks, 3u);

  // So does the baseline core, whose banks are 20H each: 010C lies in bank 8.
  ASSERT_TRUE(ReadHeaderSection(Lines(kHeader), "/x/p16f57.inc", section, error)) << error;
  EXPECT_EQ(section.core, Core::Baseline);
  EXPECT_EQ(section.registerLines.size(), 11u);
  EXPECT_EQ(section.mirrored, 0u);
  EXPECT_EQ(section.banks, 9u);
}

TEST(ReadHeaderSection, TakesOnlyNamesThatAreIdentifiers) {
  // A name with "=" would end the section when the register file is read (the import would say 3
  // registers, a run would see none); a NUL or a form feed would reach the listing's operands.
  std::string header = ";----- Register Files ----\n"
                       "DEVICE=P16F84    EQU  H'0020'\n"
                       "STATUS           EQU  H'0003'\n";
  header += std::string("A\0B             EQU  H'0021'\n", 29);
  header += "C\fD              EQU  H'0022'\n"
            "9LIVES           EQU  H'0023'\n"
            "_T1CON           EQU  H'0010'\n"
            "PORTB            EQU  H'0006'\n";
  HeaderSection section;
  std::string error;
  ASSERT_TRUE(ReadHeaderSection(Lines(header), "/x/p16f999.inc", section, error)) << error;
  EXPECT_EQ(section.fromHeader, 3u);
  EXPECT_EQ(section.skippedNames, 4u);
  EXPECT_EQ(section.firstSkippedLine, 2u);
  for (const std::string& line : section.registerLines) {
    const std::string name = line.substr(0, line.find(' '));
    EXPECT_TRUE(name == "STATUS" || name == "_T1CON" || name == "PORTB") << line;
  }

  // The import says how many lines it skipped and why; the file holds the section whole.
  test::ScratchFolder folder;
  const std::string path = folder.Write("p16f999.inc", header);
  const std::string registers = folder.Write("INC.INC", "DEVICE=P16F84\r\nPORTB EQU H'0006'\r\n");
  const ImportOutcome outcome = ImportHeaderIntoRegisterFile(path, registers);
  ASSERT_EQ(outcome.kind, ImportOutcome::Added) << outcome.message;
  EXPECT_THAT(outcome.message,
              HasSubstr("; skipped 4 lines whose names are not an assembler identifier (letters, digits and _, "
                        "not beginning with a digit), the first at line 2"));
  RegisterTables tables;
  ASSERT_TRUE(LoadRegisterTable(Lines(folder.Read("INC.INC")), "PIC16F999", tables));
  EXPECT_EQ(tables.DeviceRegisterList.size(), 3u + section.mirrored);
  EXPECT_EQ(folder.Read("INC.INC").find('\0'), std::string::npos);
  EXPECT_EQ(folder.Read("INC.INC").find('\f'), std::string::npos);
}

TEST(ReadHeaderSection, RefusesWhatItCannotImport) {
  struct Case {
    std::string header;
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"W EQU H'0000'\n;----- STATUS Bits ---\n", "p16x.inc",
       "p16x.inc has no \";----- Register Files\" part"},
      {";----- Register Files ---\n;-----Bank32---\nEEDATA EQU H'1000'\n;----- STATUS Bits ---\n",
       "p16x.inc", "p16x.inc names no register at H'0000' to H'0FFF' in its Register Files part"},
      // The part ends at the first heading that names no bank, even when registers follow it.
      {";----- Register Files ---\n;----- STATUS Bits ---\nINDF EQU H'0000'\n", "p16x.inc",
       "p16x.inc names no register at H'0000' to H'0FFF' in its Register Files part"},
      {";----- Register Files ---\n" + std::string(29, 'N') + " EQU H'0020'\n", "p16x.inc",
       "p16x.inc:2: the register name " + std::string(29, 'N') + " is longer than 28 characters"},
      // A PIC18 header: its registers lie beyond the mid-range core's 4 banks.
      {";----- Register Files ---\nPORTA EQU H'0F80'\nTOSU EQU H'0FFF'\nTRISA EQU H'0F92'\n", "p18f452.inc",
       "p18f452.inc names the register TOSU at H'0FFF', beyond the 4 banks (H'0000' to H'01FF') of the "
       "mid-range core, so PIC18F452 is no 14-bit device"},
      {kHeader, "p.inc",
       "cannot form a device name from the file name of p.inc: a device name has only letters, digits, _ and - "
       "(at most 32), and a name like p16f877a.inc gives the device PIC16F877A"},
  };
  for (const Case& c : cases) {
    HeaderSection section;
    std::string error;
    EXPECT_FALSE(ReadHeaderSection(Lines(c.header), c.path, section, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  // A name of 28 characters still leaves a space before "EQU".
  HeaderSection section;
  std::string error;
  ASSERT_TRUE(ReadHeaderSection(Lines(";----- Register Files\n" + std::string(28, 'N') + " EQU H'00A0'\n"),
                                "p16x.inc", section, error));
  EXPECT_EQ(section.registerLines[0], std::string(28, 'N') + " EQU     H'00A0'");
}

TEST(AppendSection, KeepsTheFileAndEndsItsLastLineWithCrLf) {
  HeaderSection section;
  section.sectionLine = "DEVICE=P16F999";
  section.registerLines = {RegisterLine("PORTB", 6)};
  const std::string added = "DEVICE=P16F999\r\nPORTB                        EQU     H'0006'\r\n";
  const std::string japanese = ";\x82\xA0\x8C\xEA";  // ";あ語" in code page 932
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {japanese + "\r\n", japanese + "\r\n"},
      {japanese + "\r", japanese + "\r\n"},
      {japanese + "\n", japanese + "\r\n"},
      {japanese, japanese + "\r\n"},
      {"A\nB\n", "A\nB\r\n"},
  };
  for (const auto& [before, kept] : cases) EXPECT_EQ(AppendSection(before, section), kept + added);
}

// --- The real include files of gputils, imported and then used by a run. ---

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using test::CliResult;

using test::HexBytes;

struct ImportFixture : ::testing::Test {
  test::ScratchFolder program;  // the program's folder
  test::ScratchFolder work;

  CliResult Run(const std::vector<std::string>& args) { return test::RunCommand(args, program.path()); }
  std::vector<std::string> Asm() const {
    return test::SplitCrLf(test::FromCp932(work.Read("Disassembler.asm")));
  }
};

// Names that the register file or the listing reads otherwise are skipped, each said by name: a
// register named DEVICE_ID would end the section when the file is read again (PORTC and PORTD
// would become A07 and A08); END or MOVWF would end or break an EQU line; LBL0000, A30 and W would
// mean a label, a default name or a destination too. The listing assembles back with gpasm to the
// same words, with the header's names where they are kept.
TEST_F(ImportFixture, NamesThatTheFileOrTheListingReadsOtherwiseAreSkippedAndSaid) {
  const std::string header = work.Write("p16f84a.inc",
                                        ";----- Register Files ----\n"
                                        "STATUS           EQU  H'0003'\n"
                                        "PORTA            EQU  H'0005'\n"
                                        "DEVICE_ID        EQU  H'0006'\n"
                                        "PORTC            EQU  H'0007'\n"
                                        "PORTD            EQU  H'0008'\n"
                                        "end              EQU  H'0009'\n"
                                        "LBL0000          EQU  H'000A'\n"
                                        "A30              EQU  H'0030'\n"
                                        "Movwf            EQU  H'000C'\n"
                                        "W                EQU  H'000D'\n"
                                        "TMR1L            EQU  H'000E'\n"
                                        "LBL00            EQU  H'000F'\n"   // no label of the listing
                                        "A3G              EQU  H'0010'\n"   // no default name
                                        "DEVICE           EQU  H'0011'\n");
  const CliResult imported = Run({"--import-registers", header});
  ASSERT_EQ(imported.status, kExitCompleted) << imported.err;
  EXPECT_THAT(imported.out, HasSubstr("; skipped DEVICE_ID (line 4), end (line 7), LBL0000 (line 8), A30 (line 9), "
                                      "Movwf (line 10) and 2 more, names that the register file or the listing "
                                      "reads otherwise; disassemble with --device PIC16F84A"));

  const std::vector<int> addresses = {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x30};
  std::string source = "        LIST P=16F84A\n        __CONFIG 0x3FF2\n";
  for (const int address : addresses) source += "        MOVWF " + std::to_string(address) + "\n";
  work.Write("names.asm", source + "        END\n");
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -r dec -o names.hex names.asm"), 0);
  // The names kept, as gpasm reads them from the listing's INCLUDE.
  work.Write("kept.inc", "STATUS EQU 3\nPORTA EQU 5\nPORTC EQU 7\nPORTD EQU 8\nTMR1L EQU 0x0E\nLBL00 EQU 0x0F\n"
                         "A3G EQU 0x10\n");
  const CliResult r = Run({"--device", "PIC16F84A", "--include", "kept.inc", work.path() + "names.hex"});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  std::vector<std::string> names;
  for (const std::string& line : Asm()) {
    if (line.find(test::Field("MOVWF")) == 25) names.push_back(line.substr(50));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"PORTA", "A06", "PORTC", "PORTD", "A09", "A0A", "A0C", "A0D", "TMR1L",
                                             "LBL00", "A3G", "A11", "A30"}));
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -o again.hex Disassembler.asm > gpasm.log 2>&1"), 0)
      << work.Read("gpasm.log");
  EXPECT_EQ(HexBytes(work.Read("again.hex")), HexBytes(work.Read("names.hex")));
}

struct Device {
  const char* header;  // file name under gputils' header folder
  const char* name;    // the device name of a run
  const char* bank1;   // a register of bank 1 only
  const char* bank0;   // a register of bank 0 only
};

class GputilsHeader : public ImportFixture, public ::testing::WithParamInterface<Device> {};

TEST_P(GputilsHeader, RunNamesBothBanksAndSwitchesBanks) {
  const Device& d = GetParam();
  const std::string header = kGputilsHeaders + d.header;
  ASSERT_EQ(::access(header.c_str(), R_OK), 0) << header << " (package gputils)";

  // The default register file is written with the built-in sections first.
  CliResult r = Run({"--import-registers", header});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  EXPECT_THAT(r.out, HasSubstr("--device " + std::string(d.name)));
  const std::string file = program.Read("INC.INC");
  const std::string builtIn = DefaultRegisterFileBytes();
  ASSERT_GT(file.size(), builtIn.size());
  EXPECT_EQ(file.substr(0, builtIn.size()), builtIn);
  EXPECT_EQ(test::SplitCrLf(file.substr(builtIn.size()))[0], "DEVICE=P" + std::string(d.name).substr(3));

  // A run for the device: bank 1 names, then STATUS seen in bank 1 through its repeated address,
  // so the bank switches back and bank 0 names follow.
  const std::string chip = std::string(d.name).substr(3);
  work.Write("banks.asm", "        LIST P=" + chip + "\n        INCLUDE \"" + d.header +
                              "\"\n        __CONFIG 0x3F72\n"
                              "        BSF STATUS,RP0\n        MOVWF TRISB\n        MOVWF " +
                              d.bank1 +
                              "\n        BCF STATUS,RP0\n        MOVWF PORTB\n        MOVWF " +
                              d.bank0 + "\n        END\n");
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -o banks.hex banks.asm"), 0);
  r = Run({"--device", d.name, work.path() + "banks.hex"});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  // The instructions: from the first ORG line to END, ORG lines left out.
  const std::vector<std::string> lines = Asm();
  std::vector<std::string> body;
  bool inBody = false;
  for (const std::string& line : lines) {
    const std::string text = line.size() > 25 ? line.substr(25) : "";
    if (text.rfind("ORG", 0) == 0) {
      inBody = true;
    } else if (text.rfind("END", 0) == 0) {
      break;
    } else if (inBody) {
      body.push_back(text);
    }
  }
  const std::vector<std::string> expected = {
      "BSF                      STATUS,5",
      "MOVWF                    TRISB",
      "MOVWF                    " + std::string(d.bank1),
      "BCF                      STATUS,5",
      "MOVWF                    PORTB",
      "MOVWF                    " + std::string(d.bank0),
  };
  EXPECT_EQ(body, expected);
  // Outside the device list the configuration word is written as its value.
  bool configLine = false;
  for (const std::string& line : lines) configLine |= line == std::string(28, ' ') + "__CONFIG                  02007H, 03F72H";
  EXPECT_TRUE(configLine);

  // The listing assembles back into the same words, configuration word included.
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -o again.hex Disassembler.asm > gpasm.log 2>&1"), 0)
      << work.Read("gpasm.log");
  EXPECT_EQ(HexBytes(work.Read("again.hex")), HexBytes(work.Read("banks.hex")));

  // A second import of the same device is refused and leaves the file as it was.
  r = Run({"--import-registers", header});
  EXPECT_EQ(r.status, kExitStopped);
  EXPECT_THAT(r.err, HasSubstr("already has the section DEVICE=P" + chip));
  EXPECT_EQ(program.Read("INC.INC"), file);
}

INSTANTIATE_TEST_SUITE_P(Devices, GputilsHeader,
                         ::testing::Values(Device{"p16f628a.inc", "PIC16F628A", "VRCON", "CMCON"},
                                           Device{"p16f877a.inc", "PIC16F877A", "TRISD", "PORTD"},
                                           Device{"p16f88.inc", "PIC16F88", "ANSEL", "ADCON0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every include file that gputils ships, each imported in turn into a register file that starts
// from the built-in sections: it is added, and a run's load finds it, or it is refused with its
// reason, and the file is left as it was. None is a file error and none crashes.
TEST_F(ImportFixture, EveryGputilsHeaderIsAddedOrRefusedWithAReason) {
  std::vector<std::string> headers;
  for (const auto& entry : std::filesystem::directory_iterator(kGputilsHeaders)) {
    headers.push_back(entry.path().string());
  }
  std::sort(headers.begin(), headers.end());
  ASSERT_GT(headers.size(), 600u) << kGputilsHeaders << " (package gputils)";
  const std::string registerFile = program.path() + "INC.INC";
  const std::string builtIn = DefaultRegisterFileBytes();
  std::map<std::string, int> refusals;  // the reason without the file's name
  int added = 0;
  int enhanced = 0;
  int baseline = 0;
  for (const std::string& header : headers) {
    std::filesystem::remove(registerFile);
    const ImportOutcome outcome = ImportHeaderIntoRegisterFile(header, registerFile, builtIn);
    ASSERT_NE(outcome.kind, ImportOutcome::FileError) << outcome.message;
    ASSERT_FALSE(outcome.message.empty()) << header;
    const std::string name = SectionNameFromHeaderName(header);
    if (outcome.kind == ImportOutcome::Refused) {
      EXPECT_FALSE(std::filesystem::exists(registerFile)) << header;
      std::string reason = outcome.message.substr(outcome.message.find(".inc") + 4);
      if (reason.find("no 14-bit device") != std::string::npos) reason = "beyond the mid-range core's 4 banks";
      ++refusals[reason];
      continue;
    }
    ++added;
    const TextLines file = SplitLines(DecodeCp932(program.Read("INC.INC")));
    RegisterTables tables;
    ASSERT_TRUE(LoadRegisterTable(file, "PIC" + name, tables)) << header;
    EXPECT_FALSE(tables.DeviceRegisterList.empty()) << header;
    if (CoreOf("PIC" + name) == Core::Enhanced) {
      ++enhanced;
      EXPECT_EQ(tables.RegisterNameTable[0x08], "BSR") << header;
      EXPECT_THAT(outcome.message, HasSubstr("banks 0 to 31"));
    }
    if (CoreOf("PIC" + name) == Core::Baseline) {
      ++baseline;
      EXPECT_EQ(tables.RegisterNameTable[0x03], "STATUS") << header;
      EXPECT_EQ(tables.RegisterNameTable[0x23], "A23") << header;  // no core register repeated
      EXPECT_THAT(outcome.message, HasSubstr("(baseline 12-bit core)"));
    }
  }
  // Every baseline part that has a header: all of the table but the PIC16C52, PIC16C54B and
  // PIC16CR54B, which have none; the generic p16c5x.inc gives the section P16C5X, a baseline part
  // in any case, and pmcv08a.inc the PICMCV08A.
  EXPECT_EQ(baseline, static_cast<int>(std::size(kBaselineDevices)) - 3);
  // Every enhanced part that gputils knows, LF twins and all, is added; the generic p16f1xxx.inc,
  // which only includes the others, is refused.
  EXPECT_EQ(enhanced, 136);
  EXPECT_EQ(refusals[" has no \";----- Register Files\" part; nothing was imported"], 7) << added;
  EXPECT_GT(refusals["beyond the mid-range core's 4 banks"], 100);
  int refused = 0;
  for (const auto& [reason, count] : refusals) refused += count;
  EXPECT_EQ(added + refused, static_cast<int>(headers.size()));
}

TEST_F(ImportFixture, RegisterFileFlagAppendsToThatFileOnly) {
  const std::string header = work.Write("p16f999.inc", kHeader);
  const std::string mine = work.Write("mine.inc", "DEVICE=P16F84\r\nPORTB EQU H'0006'");
  struct stat st {};
  ASSERT_EQ(::chmod(mine.c_str(), 0600), 0);

  const CliResult r = Run({"--register-file", mine, "--import-registers", header});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  EXPECT_EQ(r.out,
            "hitaki-cli: added DEVICE=P16F999 to " + mine +
                ": 11 registers of banks 0 to 3 and 11 core registers repeated in banks 1 to 3; "
                "disassemble with --device PIC16F999\n");
  const std::vector<std::string> lines = test::SplitCrLf(work.Read("mine.inc"));
  ASSERT_EQ(lines.size(), 2u + 1u + 22u);
  EXPECT_EQ(lines[1], "PORTB EQU H'0006'");
  EXPECT_EQ(lines[2], "DEVICE=P16F999");
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the user's file keeps its permissions
  EXPECT_FALSE(program.Exists("INC.INC"));
}

TEST_F(ImportFixture, FailuresAndUsage) {
  const std::string header = work.Write("p16f999.inc", kHeader);
  const std::string noPart = work.Write("p16f998.inc", "W EQU H'0000'\n");
  const std::string mine = work.Write("mine.inc", "DEVICE=P16F84\r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // part of stderr
  };
  const Case cases[] = {
      {{"--import-registers", work.path() + "p16none.inc"}, kExitFileError,
       "cannot read the include file " + work.path() + "p16none.inc: No such file or directory"},
      {{"--import-registers", header, "--register-file", work.path() + "none.inc"}, kExitFileError,
       "cannot read the register file " + work.path() + "none.inc"},
      {{"--import-registers", noPart, "--register-file", mine}, kExitStopped,
       "has no \";----- Register Files\" part; nothing was imported"},
      {{"--import-registers", work.Write("p$(touch${IFS}X).inc", kHeader)}, kExitStopped,
       "cannot form a device name from the file name of " + work.path() +
           "p$(touch${IFS}X).inc: a device name has only letters, digits, _ and - (at most 32)"},
      {{"--import-registers", header, "x.hex"}, kExitUsage, "--import-registers takes no INPUT"},
      {{"--device", "PIC16F84", "--import-registers", header}, kExitUsage,
       "--import-registers does not go with --device"},
      {{"--import-registers", header, "--encoding=utf-8"}, kExitUsage,
       "--import-registers does not go with --encoding"},
      {{"--import-registers"}, kExitUsage, "option --import-registers needs a value"},
      {{"--import-registers", header, "--import-registers", header}, kExitUsage, "given twice"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
  }
  EXPECT_EQ(work.Read("mine.inc"), "DEVICE=P16F84\r\n");
  EXPECT_FALSE(work.Exists("none.inc"));
  EXPECT_FALSE(program.Exists("INC.INC"));
}

TEST_F(ImportFixture, EncodingFlagWritesTheSameLinesInUtf8) {
  const std::string input = work.Write("a.hex", ":020000000528D1\r\n:00000001FF\r\n");
  ASSERT_EQ(Run({"--encoding", "cp932", input}).status, kExitCompleted);
  const std::string asmCp932 = work.Read("Disassembler.asm");
  const std::string opaCp932 = work.Read("Disassembler.opa");
  ASSERT_EQ(Run({"--encoding", "utf-8", input}).status, kExitCompleted);
  const std::string asmUtf8 = work.Read("Disassembler.asm");
  EXPECT_NE(asmUtf8, asmCp932);  // the Japanese header lines differ in bytes
  EXPECT_EQ(asmUtf8, test::FromCp932(asmCp932));
  EXPECT_EQ(work.Read("Disassembler.opa"), test::FromCp932(opaCp932));
  EXPECT_THAT(asmUtf8, Not(StartsWith("\xEF\xBB\xBF")));  // no byte-order mark
  EXPECT_THAT(asmUtf8, HasSubstr("鶲"));

  const CliResult bad = Run({"--encoding", "utf8", input});
  EXPECT_EQ(bad.status, kExitUsage);
  EXPECT_THAT(bad.err, HasSubstr("--encoding takes cp932 or utf-8, not utf8"));
}

// --- The configuration word outside the device list. ---

TEST(ComposeConfigLine, OutsideTheDeviceListWritesTheWordsValue) {
  struct Case {
    std::uint16_t bits;
    const char* device;
    const char* value;
  };
  const Case cases[] = {
      {0x3FED, "PIC16F628A", "02007H, 03FEDH"}, {0x3F72, "PIC16F877A", "02007H, 03F72H"},
      {0x2F50, "PIC16F88", "02007H, 02F50H"},   {0x0000, "", "02007H, 00000H"},
      {0xFFED, "PIC16F628A", "02007H, 03FEDH"},  // only the word's 14 bits
      {0x3FED, "pic16f84", "02007H, 03FEDH"},    // the list is matched exactly
      {0x3FED, "PIC16F84 ", "02007H, 03FEDH"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeConfigLine(0x2007, c.bits, c.device), std::string("__CONFIG                  ") + c.value)
        << c.device;
  }
  // Every name of the list gets the symbolic line for a word its header's symbols make; the
  // PIC16C5x header has no power-up timer, so no word comes back from that line.
  for (const std::string_view device : kDeviceList) {
    const ConfigSymbols* s = ConfigSymbolsOf(device);
    const std::uint16_t word =
        s ? static_cast<std::uint16_t>(s->cpOff & s->wdtOn & (s->hasPwrte ? s->pwrteOn : 0x3FFF) & s->osc[1])
          : std::uint16_t{0x3FF5};
    const std::string expected = s && !s->hasPwrte ? "02007H, 00FFDH"
                                                   : "_CP_OFF & _WDT_ON & _PWRTE_ON & _XT_OSC";
    EXPECT_EQ(ComposeConfigLine(0x2007, word, std::string(device)).substr(26), expected) << device;
  }
}

}  // namespace
}  // namespace hitaki
