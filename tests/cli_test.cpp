// The headless command as a user runs it, and the round trip through the real assembler.
#include "cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
      // A switch given a value: never read as the switch being set.
      {"--wdt=off", "--code-protect=false", "x.hex"},
      {"--code-protect=false", "x.hex"},
      {"--power-reset=", "x.hex"},
      {"--picee=no", "x.hex"},
      {"--help=me"},
      {"--version=1"},
  };
  for (const auto& args : bad) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("hitaki-cli: "), std::string::npos);
    EXPECT_TRUE(work.Exists("Disassembler.asm") == false) << args[0];
  }
  EXPECT_EQ(Run({"--wdt=off", "x.hex"}).err,
            "hitaki-cli: option --wdt takes no value (given --wdt=off)\nTry 'hitaki-cli --help'.\n");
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

TEST_F(CliFixture, RecordFailuresNameTheLine) {
  // Line 3 has a wrong checksum; line 2 of the other file has no record mark.
  const std::string bad = work.Write("bad.hex", test::Inhx8mRecord(0, {0x0000}) + "\r\n" +
                                                    test::Inhx8mRecord(1, {0x0000}) + "\r\n" +
                                                    test::Inhx8mRecord(2, {0x0000}, true) + "\r\n");
  EXPECT_EQ(Run({bad}).err,
            "hitaki-cli: " + bad + ":3: チェックサムによる確認作業失敗！: データ又はチェック・サムが間違っています\n");
  const std::string mark = work.Write("mark.hex", test::Inhx8mRecord(0, {0x0000}) + "\r\nnot a record\r\n");
  EXPECT_EQ(Run({mark}).err, "hitaki-cli: " + mark + ":2: ﾚｺｰﾄﾞ検出失敗: レコード･マークが検出できませんでした\n");
}

TEST_F(CliFixture, WithoutAProgramFolderSaysSoOnceAndUsesTheBuiltInNames) {
  const std::string input = work.Write("in.hex", test::Inhx8mRecord(0, {0x0085}) + "\r\n:00000001FF\r\n");
  std::ostringstream out;
  std::ostringstream err;
  const std::string problem = "cannot make the folder /ro/.config/hitaki/ for INC.INC and Disassembler.ini: "
                              "Read-only file system";
  EXPECT_EQ(RunCli({input}, "", out, err, problem), kExitCompleted);
  EXPECT_EQ(err.str(), "hitaki-cli: " + problem +
                           "; the built-in register names and the default settings are used\n");
  const auto lines = Asm();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(25, ' ') + "MOVWF" + std::string(20, ' ') + "PORTA"),
            lines.end());
  // No program folder is not the current one: nothing is read or written there.
  EXPECT_FALSE(std::ifstream("INC.INC").good());
  EXPECT_FALSE(std::ifstream("Disassembler.ini").good());
  // An import has nowhere to go.
  std::ostringstream importErr;
  EXPECT_EQ(RunCli({"--import-registers", input}, "", out, importErr, problem), kExitFileError);
  EXPECT_EQ(importErr.str(), "hitaki-cli: " + problem + "\n");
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
  EXPECT_NE(work.Read("Disassembler.asm").find("__CONFIG"), std::string::npos);
}

// The folder's entries, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HitakiCliProcess, AFailedCloseIsReportedOnEveryPath) {
  // Every fclose of the process reports an input/output error (the preloaded library): the disk
  // took the last bytes of a listing badly. Whether the run stops at the register file, stops in
  // its walk or completes, it says so with status 3 and the old listings stay as they were.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  };
  const Case cases[] = {
      {"register failure", {"--device", "PIC99X1"}, ":00000001FF\r\n"},
      {"walk failure", {}, test::Inhx8mRecord(0, {0x0000}, true) + "\r\n"},
      {"completed", {}, test::Inhx8mRecord(0, {0x0000}) + "\r\n:00000001FF\r\n"},
  };
  for (const Case& c : cases) {
    test::ScratchFolder work;
    test::ScratchFolder program;
    program.Write("INC.INC", DefaultRegisterFileBytes());
    work.Write("Disassembler.asm", "old asm");
    work.Write("Disassembler.opa", "old opa");
    const std::string input = work.Write("in.hex", c.input);
    std::string command = "LD_PRELOAD=" + std::string(HITAKI_FAIL_CLOSE_LIB) +
                          " ASAN_OPTIONS=verify_asan_link_order=0 " + HITAKI_CLI + " --register-file " +
                          program.path() + "INC.INC";
    for (const std::string& a : c.args) command += " " + a;
    command += " " + input + " > " + program.path() + "out.txt 2>&1";
    EXPECT_EQ(Shell(command), kExitFileError) << c.name << ": " << program.Read("out.txt");
    EXPECT_NE(program.Read("out.txt").find("Input/output error"), std::string::npos) << c.name;
    EXPECT_EQ(work.Read("Disassembler.asm"), "old asm") << c.name;
    EXPECT_EQ(work.Read("Disassembler.opa"), "old opa") << c.name;
    EXPECT_EQ(Entries(work.path()), (std::vector<std::string>{"Disassembler.asm", "Disassembler.opa", "in.hex"}))
        << c.name;
  }
}

TEST(HitakiCliProcess, ParallelRunsIntoOneFolderNeverMixTheirListings) {
  // Eight runs at once into one folder, each with listings of its own size and subtitle, three
  // times over: afterwards both files are whole and come from the same run. (Program memory ends
  // before 2000, so every word is a body line.)
  test::ScratchFolder work;
  test::ScratchFolder program;
  program.Write("INC.INC", DefaultRegisterFileBytes());
  constexpr int kRuns = 8;
  std::string inputs;
  for (int run = 0; run < kRuns; ++run) {
    std::string hex;
    for (unsigned line = 0; line < 100u + 120u * static_cast<unsigned>(run); ++line) {
      hex += test::Inhx8mRecord(line * 8, {0x0085, 0x0186, 0x1683, 0x3000 + line % 256, 0, 0x0064, 0x0008, 0x2800 + line % 2048}) +
             "\r\n";
    }
    work.Write("in" + std::to_string(run) + ".hex", hex + ":00000001FF\r\n");
  }
  std::string command = "cd " + work.path() + " && for round in 1 2 3; do for i in";
  for (int run = 0; run < kRuns; ++run) command += " " + std::to_string(run);
  command += "; do " + std::string(HITAKI_CLI) + " --register-file " + program.path() +
             "INC.INC --subtitle run$i in$i.hex > /dev/null & done; wait; done";
  ASSERT_EQ(Shell(command), 0);

  const auto asmLines = test::SplitCrLf(test::FromCp932(work.Read("Disassembler.asm")));
  const auto opaLines = test::SplitCrLf(test::FromCp932(work.Read("Disassembler.opa")));
  ASSERT_GT(asmLines.size(), 7u);
  const std::string subtitle = asmLines[6];
  ASSERT_NE(subtitle.find("\"<run"), std::string::npos) << subtitle;
  const int run = subtitle[subtitle.find("\"<run") + 5] - '0';
  EXPECT_EQ(opaLines[6], subtitle);
  EXPECT_EQ(asmLines.back(), std::string(25, ' ') + "END");
  EXPECT_EQ(opaLines.back(), std::string(25, ' ') + "END");
  // Every word of that run's input is listed once in each file.
  const std::size_t words = 8 * (100 + 120 * static_cast<std::size_t>(run));
  std::size_t opaWords = 0;
  for (const std::string& line : opaLines) opaWords += !line.empty() && line[0] == 'B';
  EXPECT_EQ(opaWords, words);
  EXPECT_EQ(Entries(work.path()).size(), static_cast<std::size_t>(kRuns) + 2);
}

}  // namespace
}  // namespace hitaki
