// The headless command as a user runs it, and the round trip through the real assembler.
#include "cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "hex_records.h"
#include "register_table.h"
#include "test_support.h"

namespace hitaki {
namespace {

struct CliResult {
  int status;
  std::string out;
  std::string err;
};

CliResult RunCommand(const std::vector<std::string>& args, const std::string& programFolder) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCli(args, programFolder, out, err);
  return {status, out.str(), err.str()};
}

struct CliFixture : ::testing::Test {
  test::ScratchFolder program;  // the program's folder: INC.INC and Disassembler.ini
  test::ScratchFolder work;     // the user's files

  CliResult Run(std::vector<std::string> args) { return RunCommand(args, program.path()); }
  std::vector<std::string> Asm() const {
    return test::SplitCrLf(test::FromCp932(work.Read("Disassembler.asm")));
  }
};

TEST_F(CliFixture, UsageErrorsAreStatus2) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--format", "inhx32", "x.hex"},
      {"--osc", "lp", "x.hex"},
      {"--config", "yes", "x.hex"},
      {"--bogus", "x.hex"},
      {"a.hex", "b.hex"},
      {"x.hex", "--device"},
  };
  for (const auto& args : bad) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("hitaki-cli: "), std::string::npos);
  }
  EXPECT_EQ(Run({"--help"}).status, kExitCompleted);
  EXPECT_NE(Run({"--help"}).out.find("--register-file"), std::string::npos);
}

TEST_F(CliFixture, WritesTheDefaultRegisterFileOnlyWhenMissingOrEmpty) {
  const std::string input = work.Write("a.hex", ":00000001FF\r\n");
  EXPECT_EQ(Run({input}).status, kExitCompleted);
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());

  program.Write("INC.INC", "");
  EXPECT_EQ(Run({input}).status, kExitCompleted);
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());

  // A file with content is the user's: kept even when it lacks the device.
  program.Write("INC.INC", "DEVICE=PMINE\r\n");
  const CliResult r = Run({input});
  EXPECT_EQ(r.status, kExitStopped);
  EXPECT_NE(r.err.find("レジスタ設定エラー"), std::string::npos);
  EXPECT_EQ(program.Read("INC.INC"), "DEVICE=PMINE\r\n");
  EXPECT_EQ(Run({"--device", "XXXMINE", input}).status, kExitCompleted);
  EXPECT_FALSE(program.Exists("Disassembler.ini"));  // never written by the command
}

TEST_F(CliFixture, FileErrorsAreStatus3AndNameTheFile) {
  const std::string input = work.Write("a.hex", "");
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{work.path() + "missing.hex"}, "missing.hex"},
      {{work.path()}, "folder"},
      {{"--register-file", work.path() + "none.inc", input}, "none.inc"},
      {{"--output-dir", work.path() + "nowhere", input}, "nowhere"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, kExitFileError) << c.named;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
  EXPECT_FALSE(work.Exists("Disassembler.asm"));
  EXPECT_FALSE(work.Exists("none.inc"));
}

TEST_F(CliFixture, FlagsStandForTheWindowsControls) {
  const std::string input = work.Write("a.hex", ":02400E00F13F80\r\n:00000001FF\r\n");
  // The settings file gives the defaults; flags win.
  program.Write("Disassembler.ini", "1\r\nPIC16C5x\r\nRC\r\n");
  EXPECT_EQ(Run({"--format", "inhx8m", "--config", "window", "--osc", "HS", "--code-protect", "--wdt",
                 "--power-reset", "--subtitle", "S", "--include", "I.inc", input})
                .status,
            kExitCompleted);
  auto lines = Asm();
  EXPECT_EQ(lines[7].substr(53), "P=16C5x");
  EXPECT_EQ(lines[6].substr(53), "\"<S>\"");
  EXPECT_EQ(lines[8].substr(53), "\"I.inc\"");
  EXPECT_EQ(lines[10].substr(28), "__CONFIG                  _CP_ON & _WDT_ON & _PWRTE_ON & _HS_OSC");

  EXPECT_EQ(Run({"--format", "inhx8m", "--device", "PIC16F84", input}).status, kExitCompleted);
  lines = Asm();
  EXPECT_EQ(lines[10].substr(28), "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC");

  // The stored oscillator selects RC when no flag is given and the line comes from the window.
  const std::string empty = work.Write("e.hex", "");
  EXPECT_EQ(Run({"--format", "inhx8m", empty}).status, kExitCompleted);
  EXPECT_EQ(Asm()[12].substr(28), "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_OFF & _RC_OSC");
  // A broken settings file gives the defaults: INHX8M, PIC16F84, LP.
  program.Write("Disassembler.ini", "7\r\nPIC16C5x\r\nRC\r\n");
  EXPECT_EQ(Run({empty}).status, kExitCompleted);
  EXPECT_EQ(Asm()[7].substr(53), "P=16F84");
  EXPECT_EQ(Asm()[12].substr(28), "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_OFF & _LP_OSC");
}

TEST_F(CliFixture, OutputDirAndRunStoppedStatus) {
  test::ScratchFolder out;
  const std::string input = work.Write("bad.hex", ":020000000000FF\r\n");
  const CliResult r = Run({"--output-dir", out.path().substr(0, out.path().size() - 1), input});
  EXPECT_EQ(r.status, kExitStopped);
  EXPECT_NE(r.err.find("チェックサムによる確認作業失敗！"), std::string::npos);
  EXPECT_TRUE(out.Exists("Disassembler.asm"));
  EXPECT_FALSE(work.Exists("Disassembler.asm"));
}

// --- The round trip: gpasm -> hitaki-cli -> gpasm gives the same program words. ---


int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RoundTrip {
  const char* source;
  const char* layout;            // gpasm's -a; hitaki-cli reads inhx32 as --format inhx8m
  const char* device = nullptr;  // --device, or the default
  const char* header = nullptr;  // gputils' include file to import the device's registers from
  std::vector<std::string> lines = {};  // texts that lines of the listing must end with
};

void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.source << " as " << r.layout; }

// The words of a HEX image by word address, each as its low 14 bits: assemblers write the unused
// high bits of ID and configuration words as ones, and the listing gives them back as zeros.
std::map<unsigned, unsigned> Words14(const std::map<unsigned, unsigned>& bytes) {
  std::map<unsigned, unsigned> words;
  for (const auto& [position, byte] : bytes) words[position / 2] |= byte << (8 * (position % 2));
  for (auto& [address, word] : words) word &= 0x3FFF;
  return words;
}

class GpasmRoundTrip : public CliFixture, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(GpasmRoundTrip, ReassemblesToTheSameWords) {
  const RoundTrip& p = GetParam();
  const std::string source = std::string(HITAKI_SOURCE_DIR) + "/tests/roundtrip/" + p.source;
  const std::string original = work.path() + "original.hex";
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -a " + p.layout + " -o original.hex " + source +
                  " > gpasm.log 2>&1"),
            0)
      << work.Read("gpasm.log");

  if (p.header) {
    const CliResult imported = Run({"--import-registers", std::string("/usr/share/gputils/header/") + p.header});
    ASSERT_EQ(imported.status, kExitCompleted) << imported.err;
  }
  const bool inhx32 = std::string(p.layout) == "inhx32";
  std::vector<std::string> args = {"--format", inhx32 ? "inhx8m" : p.layout};
  if (p.device) args.insert(args.end(), {"--device", p.device});
  args.push_back(original);
  const CliResult r = Run(args);
  ASSERT_EQ(r.status, kExitCompleted) << r.err;

  // gpasm reads the listing as it is: code page 932, CR LF.
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -a " + std::string(p.layout) +
                  " -o again.hex Disassembler.asm > gpasm.log 2>&1"),
            0)
      << work.Read("gpasm.log");
  const std::string listing = test::FromCp932(work.Read("Disassembler.asm"));
  for (const std::string& line : p.lines) EXPECT_NE(listing.find(line + "\r\n"), std::string::npos) << line;
  const bool wordRecords = std::string(p.layout) == "inhx16";
  const auto before = test::HexBytes(work.Read("original.hex"), wordRecords);
  const auto after = test::HexBytes(work.Read("again.hex"), wordRecords);
  EXPECT_GT(before.size(), 30u);
  if (inhx32) {
    EXPECT_EQ(Words14(after), Words14(before));
  } else {
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, GpasmRoundTrip,
                         ::testing::Values(RoundTrip{"all_instructions.asm", "inhx8m"},
                                           RoundTrip{"all_instructions.asm", "inhx16"},
                                           RoundTrip{"idlocs_and_banks.asm", "inhx8m"},
                                           RoundTrip{"idlocs_and_banks.asm", "inhx16"},
                                           RoundTrip{"enhanced_16f1827.asm", "inhx32", "PIC16F1827", "p16f1827.inc",
                                                     {"__CONFIG                  08007H, 03F84H",
                                                      "MOVLB                    01FH",
                                                      "MOVWF                    AFBF",
                                                      "AFBF                      EQU                      0FBFH",
                                                      "BRA                      LBL0094",
                                                      "ORG                      0F000H"}},
                                           RoundTrip{"enhanced_12f1840.asm", "inhx32", "PIC12F1840", "p12f1840.inc",
                                                     {"BSF                      EECON1,0",
                                                      "MOVWF                    TXREG"}},
                                           RoundTrip{"enhanced_16f1939.asm", "inhx32", "PIC16F1939", "p16f1939.inc",
                                                     {"LBL1815                  BSF                      PCLATH,3",
                                                      "GOTO                     LBL0900",
                                                      "MOVF                     TOSL,W"}},
                                           RoundTrip{"four_banks_16f877a.asm", "inhx32", "PIC16F877A", "p16f877a.inc",
                                                     {"MOVWF                    AA0",
                                                      "MOVWF                    A1A0",
                                                      "BCF                      EECON1,7",
                                                      "MOVF                     EEDATA,W",
                                                      "MOVWF                    EEDATH",
                                                      "A110                      EQU                      0110H"}}),
                         [](const auto& info) {
                           std::string name = info.param.source;
                           name = name.substr(0, name.find('.')) + "_" + info.param.layout;
                           return name;
                         });

TEST(HitakiCliProcess, ExampleImageFromTheBuild) {
  test::ScratchFolder work;
  const std::string example = std::string(HITAKI_EXAMPLES_DIR) + "/example.hex";
  const std::string command = std::string(HITAKI_CLI) + " --output-dir " + work.path() + " " + example +
                              " > " + work.path() + "out.txt 2>&1";
  ASSERT_EQ(Shell(command), 0) << work.Read("out.txt");
  EXPECT_NE(work.Read("Disassembler.asm").find("__CONFIG"), std::string::npos);
}

}  // namespace
}  // namespace hitaki
