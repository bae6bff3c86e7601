// The headless command as a user runs it, and the round trip through the real assembler.
#include "cli.h"

#include <gmock/gmock.h>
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

using ::testing::HasSubstr;

using test::CliResult;

struct CliFixture : ::testing::Test {
  test::ScratchFolder program;  // the program's folder: INC.INC and Disassembler.ini
  test::ScratchFolder work;     // the user's files

  CliResult Run(std::vector<std::string> args) { return test::RunCommand(args, program.path()); }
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
    EXPECT_THAT(r.err, HasSubstr("hitaki-cli: "));
  }
  EXPECT_EQ(Run({"--help"}).status, kExitCompleted);
  EXPECT_THAT(Run({"--help"}).out, HasSubstr("--register-file"));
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
  EXPECT_THAT(r.err, HasSubstr("レジスタ設定エラー"));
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
    EXPECT_THAT(r.err, HasSubstr(c.named));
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
  EXPECT_THAT(r.err, HasSubstr("チェックサムによる確認作業失敗！"));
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
  const char* layout;  // gpasm's -a and hitaki-cli's --format
};

void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.source << " as " << r.layout; }

class GpasmRoundTrip : public CliFixture, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(GpasmRoundTrip, ReassemblesToTheSameWords) {
  const RoundTrip& p = GetParam();
  const std::string source = std::string(HITAKI_SOURCE_DIR) + "/tests/roundtrip/" + p.source;
  const std::string original = work.path() + "original.hex";
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -a " + p.layout + " -o original.hex " + source), 0);

  const CliResult r = Run({"--format", p.layout, original});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;

  // gpasm reads the listing as it is: code page 932, CR LF.
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -a " + std::string(p.layout) +
                  " -o again.hex Disassembler.asm > gpasm.log 2>&1"),
            0)
      << work.Read("gpasm.log");
  const bool wordRecords = std::string(p.layout) == "inhx16";
  const auto before = test::HexBytes(work.Read("original.hex"), wordRecords);
  const auto after = test::HexBytes(work.Read("again.hex"), wordRecords);
  EXPECT_GT(before.size(), 30u);
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Programs, GpasmRoundTrip,
                         ::testing::Values(RoundTrip{"all_instructions.asm", "inhx8m"},
                                           RoundTrip{"all_instructions.asm", "inhx16"},
                                           RoundTrip{"idlocs_and_banks.asm", "inhx8m"},
                                           RoundTrip{"idlocs_and_banks.asm", "inhx16"}),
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
  EXPECT_THAT(work.Read("Disassembler.asm"), HasSubstr("__CONFIG"));
}

}  // namespace
}  // namespace hitaki
