// The headless command as a user runs it, and the round trip through the real assembler.
#include "cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "auto_import.h"
#include "device_list.h"
#include "disassembler.h"
#include "hex_records.h"
#include "register_table.h"
#include "settings_file.h"
#include "messages.h"
#include "test_support.h"

namespace hitaki {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test::CliResult;

struct CliFixture : ::testing::Test {
  test::ScopedLocale locale{test::kJapaneseLocale};  // the stops' texts that the tests read
  test::ScratchFolder program;  // the program's folder: INC.INC and Disassembler.ini
  test::ScratchFolder work;     // the user's files

  CliFixture() {
    program.Write("INC.INC", DefaultRegisterFileBytes());
    program.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP"));
  }

  CliResult Run(std::vector<std::string> args) { return test::RunCommand(args, program.path()); }
  std::vector<std::string> Asm() const {
    return test::SplitCrLf(test::FromCp932(work.Read("Disassembler.asm")));
  }
};

TEST_F(CliFixture, UsageErrorsAreStatus2) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--format", "ihx32", "x.hex"},
      {"--format", "INHX8M", "x.hex"},
      {"--osc", "lpx", "x.hex"},
      {"--osc", "", "x.hex"},
      {"--config", "yes", "x.hex"},
      {"--bogus", "x.hex"},
      {"a.hex", "b.hex"},
      {"x.hex", "--device"},
      // A switch given a value: never read as the switch being set.
      {"--wdt=off", "--code-protect=false", "x.hex"},
      {"--code-protect=false", "x.hex"},
      {"--power-reset=", "x.hex"},
      {"--picee=no", "x.hex"},
      {"--exact-words=yes", "x.hex"},
      {"--help=me"},
      {"--version=1"},
      // The INCLUDE line's quotes cannot hold a quote: INCLUDE "x"y" would not assemble.
      {"--include", "x\"y", "x.hex"},
  };
  for (const auto& args : bad) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_THAT(r.err, HasSubstr("hitaki-cli: "));
    EXPECT_FALSE(work.Exists("Disassembler.asm")) << args[0];
  }
  EXPECT_EQ(Run({"--wdt=off", "x.hex"}).err,
            "hitaki-cli: option --wdt takes no value (given --wdt=off)\nTry 'hitaki-cli --help'.\n");
  EXPECT_EQ(Run({"--include=x\"y\x1B", "x.hex"}).err,
            "hitaki-cli: --include takes a file name without a \" (given x\"y\\x1b)\nTry 'hitaki-cli --help'.\n");
  EXPECT_EQ(Run({"--help"}).status, kExitCompleted);
  EXPECT_THAT(Run({"--help"}).out, HasSubstr("--register-file"));
  // Each of the three cores, and where the reference is.
  EXPECT_THAT(Run({"--help"}).out, HasSubstr("the baseline parts (PIC10F2xx,\nPIC12F5xx"));
  EXPECT_THAT(Run({"--help"}).out, HasSubstr("See hitaki-cli(1) and docs/command-line.md."));
}

// Start-up follows the desktop program's rule, and the command says on stderr what it wrote.
TEST_F(CliFixture, StartUpWritesTheBuiltInFilesByTheDesktopProgramsRule) {
  const std::string input = work.Write("a.hex", ":00000001FF\r\n");
  const std::string defaults = "0\r\nPIC16F84\r\nLP\r\n";
  const std::string own = "1\r\nPIC16C71\r\nXT\r\n";
  const std::string inc = program.path() + "INC.INC";
  const std::string ini = program.path() + "Disassembler.ini";

  // No register file: both files are written, whatever the settings held.
  std::filesystem::remove(inc);
  program.Write("Disassembler.ini", own);
  CliResult r = Run({input});
  EXPECT_EQ(r.status, kExitCompleted);
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());
  EXPECT_EQ(program.Read("Disassembler.ini"), defaults);
  EXPECT_FALSE(IsHidden(program.path(), "Disassembler.ini"));
  EXPECT_EQ(test::WithoutRunNotices(r.err),
            "hitaki-cli: wrote the built-in register file " + inc + " (there was no register file)\n" +
                "hitaki-cli: wrote the default settings file " + ini + " (the register file was written anew)\n");

  // Zero bytes: the same, and nothing to keep.
  program.Write("INC.INC", "");
  program.Write("Disassembler.ini", own);
  r = Run({input});
  EXPECT_EQ(r.status, kExitCompleted);
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());
  EXPECT_EQ(program.Read("Disassembler.ini"), defaults);
  EXPECT_FALSE(program.Exists("INC.INC.bak"));

  // A blank first line: the user's file is kept as a backup.
  program.Write("INC.INC", "\r\nDEVICE=PMINE\r\n");
  program.Write("Disassembler.ini", own);
  r = Run({input});
  EXPECT_EQ(r.status, kExitCompleted);
  EXPECT_EQ(program.Read("INC.INC.bak"), "\r\nDEVICE=PMINE\r\n");
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());
  EXPECT_EQ(program.Read("Disassembler.ini"), defaults);
  EXPECT_THAT(r.err, HasSubstr("hitaki-cli: kept the old register file as " + inc + ".bak\n"));

  // A file with content is the user's: kept even when it lacks the device (and no include file
  // gives its section); good settings stay.
  program.Write("INC.INC", "DEVICE=PMINE\r\n");
  program.Write("Disassembler.ini", own);
  r = Run({"--header-dir", work.path(), input});
  EXPECT_EQ(r.status, kExitStopped);
  EXPECT_THAT(r.err, HasSubstr("レジスタ設定エラー"));
  EXPECT_EQ(program.Read("INC.INC"), "DEVICE=PMINE\r\n");
  r = Run({"--device", "XXXMINE", input});
  EXPECT_EQ(r.status, kExitCompleted);
  EXPECT_EQ(test::WithoutRunNotices(r.err), "");
  EXPECT_EQ(program.Read("Disassembler.ini"), own);  // read, not saved: the command saves nothing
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
  program.Write("Disassembler.ini", "1\r\nPIC16C71\r\nRC\r\n");
  EXPECT_EQ(Run({"--format", "inhx8m", "--config", "window", "--osc", "HS", "--code-protect", "--wdt",
                 "--power-reset", "--subtitle", "S", "--include", "I.inc", input})
                .status,
            kExitCompleted);
  auto lines = Asm();
  EXPECT_EQ(lines[7].substr(53), "P=16C71");
  EXPECT_EQ(lines[6].substr(53), "\"<S>\"");
  EXPECT_EQ(lines[8].substr(53), "\"I.inc\"");
  EXPECT_EQ(lines[10].substr(28), "__CONFIG                  _CP_ON & _WDT_ON & _PWRTE_ON & _HS_OSC");

  EXPECT_EQ(Run({"--format", "inhx8m", "--device", "PIC16F84", input}).status, kExitCompleted);
  lines = Asm();
  EXPECT_EQ(lines[10].substr(28), "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC");

  // The oscillator's name in any case; "none" selects no option and keeps the stored RC.
  const struct {
    const char* flag;
    const char* config;
  } oscillators[] = {{"xt", "_XT_OSC"}, {"Hs", "_HS_OSC"}, {"rC", "_RC_OSC"}, {"lp", "_LP_OSC"}, {"NONE", "_RC_OSC"}};
  for (const auto& o : oscillators) {
    ASSERT_EQ(Run({"--format", "inhx8m", "--osc", o.flag, "--config", "window", input}).status, kExitCompleted)
        << o.flag;
    EXPECT_EQ(Asm()[10].substr(28), std::string("__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_OFF & ") + o.config)
        << o.flag;
  }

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

TEST_F(CliFixture, RecordFailuresNameTheLine) {
  // Line 3 has a wrong checksum; line 2 of the other file has no record mark.
  const std::string bad = work.Write("bad.hex", test::Inhx8mRecord(0, {0x0000}) + "\r\n" +
                                                    test::Inhx8mRecord(1, {0x0000}) + "\r\n" +
                                                    test::Inhx8mRecord(2, {0x0000}, true) + "\r\n");
  EXPECT_EQ(test::WithoutRunNotices(Run({bad}).err),
            "hitaki-cli: " + bad + ":3: チェックサムによる確認作業失敗！: データ又はチェック・サムが間違っています\n");
  const std::string mark = work.Write("mark.hex", test::Inhx8mRecord(0, {0x0000}) + "\r\nnot a record\r\n");
  EXPECT_EQ(test::WithoutRunNotices(Run({mark}).err), "hitaki-cli: " + mark + ":2: ﾚｺｰﾄﾞ検出失敗: レコード･マークが検出できませんでした\n");

  // A file in the other layout gets a hint on a line of its own.
  const std::string bytes = work.Write("bytes.hex", ":1000000007280000000000008D000B110900831676\r\n:00000001FF\r\n");
  EXPECT_EQ(test::WithoutRunNotices(Run({"--format", "inhx16", bytes}).err),
            "hitaki-cli: " + bytes + ":1: ファイル･タイプの確認作業失敗！: ファイル･タイプの設定が間違っています\n"
            "hitaki-cli: ファイルはINHX8Mのようです。そのファイル･タイプを選んでください\n");

  // Outside a Japanese locale the same in English.
  const test::ScopedLocale english(test::kEnglishLocale);
  EXPECT_EQ(test::WithoutRunNotices(Run({bad}).err), "hitaki-cli: " + bad + ":3: Checksum check failed!: The data or the checksum is wrong\n");
  EXPECT_THAT(Run({"--format", "inhx16", bytes}).err,
              HasSubstr("\nhitaki-cli: the file looks like INHX8M: choose that layout\n"));
  EXPECT_EQ(test::WithoutRunNotices(Run({mark}).err),
            "hitaki-cli: " + mark + ":2: Record mark not found: A line does not begin with the record mark\n");
}

TEST_F(CliFixture, AWordWrittenAgainReplacesTheEarlierOneInItsPlace) {
  // The reset vector written again with another GOTO, the configuration word with the watchdog on,
  // and the ID word once more as it was: the later words stand where the first ones did, the label
  // of the earlier GOTO is gone, and the two words that changed are said once.
  const std::string input = work.Write(
      "in.hex", test::Inhx8mRecord(0, {0x2805, 0x0000}) + "\r\n" + test::Inhx8mRecord(5, {0x0008, 0x0009}) + "\r\n" +
                    test::Inhx8mRecord(0x2000, {0x0001}) + "\r\n" + test::Inhx8mRecord(0x2007, {0x3FF1}) + "\r\n" +
                    test::Inhx8mRecord(0, {0x2806}) + "\r\n" + test::Inhx8mRecord(0x2007, {0x3FF5}) + "\r\n" +
                    test::Inhx8mRecord(0x2000, {0x0001}) + "\r\n:00000001FF\r\n");
  const CliResult r = Run({input});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  const std::string notice =
      "hitaki-cli: the image writes 2 words again with another value (the first at 0000H: 2805H, then 2806H); "
      "the listing keeps the later ones, as a programmer does\n";
  EXPECT_THAT(r.err, HasSubstr(notice));
  EXPECT_EQ(r.err.find("writes"), r.err.rfind("writes")) << r.err;
  const std::string text = test::FromCp932(work.Read("Disassembler.asm"));
  EXPECT_THAT(text, HasSubstr("GOTO                     LBL0006\r\n"));
  EXPECT_THAT(text, Not(HasSubstr("LBL0005")));
  EXPECT_THAT(text, HasSubstr("__CONFIG                  _CP_OFF & _WDT_ON & _PWRTE_ON & _XT_OSC\r\n"));
  EXPECT_EQ(text.find("__CONFIG"), text.rfind("__CONFIG"));
  EXPECT_EQ(text.find("ORG                      02000H"), text.rfind("ORG                      02000H"));
  EXPECT_THAT(r.err, HasSubstr("the listing gives back all 6 words"));

  // The same words again are no news.
  const std::string same = work.Write("same.hex", test::Inhx8mRecord(0, {0x2805}) + "\r\n" +
                                                      test::Inhx8mRecord(0, {0x2805}) + "\r\n:00000001FF\r\n");
  const CliResult quiet = Run({same});
  EXPECT_THAT(quiet.err, Not(HasSubstr("again")));
  const std::string once = test::FromCp932(work.Read("Disassembler.asm"));
  EXPECT_EQ(once.find("GOTO"), once.rfind("GOTO"));
}

TEST_F(CliFixture, WithoutAProgramFolderSaysSoOnceAndUsesTheBuiltInNames) {
  const std::string input = work.Write("in.hex", test::Inhx8mRecord(0, {0x0085}) + "\r\n:00000001FF\r\n");
  std::ostringstream out;
  std::ostringstream err;
  const std::string problem = "cannot make the folder /ro/.config/hitaki/ for INC.INC and Disassembler.ini: "
                              "Read-only file system";
  EXPECT_EQ(RunCli({input}, "", out, err, problem), kExitCompleted);
  EXPECT_EQ(test::WithoutRunNotices(err.str()), "hitaki-cli: " + problem +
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

// --- A device without a section gets it from its include file before the run. ---

// An include file of our own in the chip maker's layout, for a made-up PIC16F999: `widget` names
// its register at 20H of bank 0.
std::string OwnHeader(const std::string& widget) {
  return "        LIST\n"
         "; P16F999.INC  Standard Header File, made for the tests\n"
         ";----- Register Files -----------------------------------------------------\n"
         ";-----Bank0------------------\n"
         "INDF             EQU  H'0000'\n"
         "STATUS           EQU  H'0003'\n"
         "PORTB            EQU  H'0006'\n"
         "PCLATH           EQU  H'000A'\n"
         "INTCON           EQU  H'000B'\n" +
         widget +
         "           EQU  H'0020'\n"
         ";-----Bank1------------------\n"
         "TRISB            EQU  H'0086'\n"
         ";----- STATUS Bits -----------------------------------------------------\n"
         "RP0              EQU  H'0005'\n";
}

struct AutoImportFixture : CliFixture {
  test::ScratchFolder headers;  // a header folder of the test's own
  std::string input;
  std::string inc;

  AutoImportFixture() {
    headers.Write("p16f999.inc", OwnHeader("WIDGET"));
    // MOVWF 06, MOVWF 20, BSF STATUS,RP0, MOVWF 06 (TRISB in bank 1).
    input = work.Write("in.hex", test::Inhx8mRecord(0, {0x0086, 0x00A0, 0x1683, 0x0086}) + "\r\n:00000001FF\r\n");
    inc = program.path() + "INC.INC";
  }
  ~AutoImportFixture() override { ::unsetenv(kHeaderFolderVariable); }

  // The names of the MOVWF lines of the listing, in order.
  std::vector<std::string> MovwfNames() const {
    std::vector<std::string> names;
    for (const std::string& line : Asm()) {
      if (line.find(test::Field("MOVWF")) == 25) names.push_back(line.substr(50));
    }
    return names;
  }
};

TEST_F(AutoImportFixture, ImportsTheSectionOnceSaysSoAndTheRunUsesItsNames) {
  const std::string before = program.Read("INC.INC");
  const CliResult first = Run({"--header-dir", headers.path(), "--device", "PIC16F999", input});
  ASSERT_EQ(first.status, kExitCompleted) << first.err;
  EXPECT_EQ(test::WithoutRunNotices(first.err), "hitaki-cli: imported " + headers.path() + "p16f999.inc: added DEVICE=P16F999 to " + inc +
                           ": 7 registers of banks 0 and 1 and 4 core registers repeated in bank 1\n");
  EXPECT_EQ(MovwfNames(), (std::vector<std::string>{"PORTB", "WIDGET", "TRISB"}));
  // The section is appended, the built-in contents kept as they were.
  const std::string after = program.Read("INC.INC");
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_THAT(after.substr(before.size()), ::testing::StartsWith("DEVICE=P16F999\r\n"));

  const CliResult second = Run({"--header-dir", headers.path(), "--device", "PIC16F999", input});
  ASSERT_EQ(second.status, kExitCompleted) << second.err;
  EXPECT_EQ(test::WithoutRunNotices(second.err), "");
  EXPECT_EQ(program.Read("INC.INC"), after);
}

// The header folder: --header-dir, else the settings file's HeaderDir= line, else the environment
// variable, else gputils' folder.
TEST_F(AutoImportFixture, HeaderFolderFromTheOptionTheSettingsTheEnvironmentInThatOrder) {
  const test::ScratchFolder fromOption;
  const test::ScratchFolder fromSetting;
  const test::ScratchFolder fromEnvironment;
  fromOption.Write("p16f999.inc", OwnHeader("BYOPTION"));
  fromSetting.Write("p16f999.inc", OwnHeader("SETTING"));
  fromEnvironment.Write("p16f999.inc", OwnHeader("ENVIRON"));
  struct Case {
    bool option, setting, environment;
    std::string name;  // the name of 20H, or empty: the run stops
  };
  const Case cases[] = {
      {true, true, true, "BYOPTION"},
      {false, true, true, "SETTING"},
      {false, false, true, "ENVIRON"},
      {false, false, false, ""},  // gputils' folder has no p16f999.inc
  };
  for (const Case& c : cases) {
    program.Write("INC.INC", DefaultRegisterFileBytes());
    std::string settings = SettingsFileBytes("0", "PIC16F84", "LP");
    if (c.setting) settings += "HeaderDir=" + fromSetting.path() + "\r\n";
    program.Write("Disassembler.ini", settings);
    if (c.environment) {
      ::setenv(kHeaderFolderVariable, fromEnvironment.path().c_str(), 1);
    } else {
      ::unsetenv(kHeaderFolderVariable);
    }
    std::vector<std::string> args = {"--device", "PIC16F999", input};
    if (c.option) args.insert(args.begin(), {"--header-dir", fromOption.path()});
    const CliResult r = Run(args);
    if (c.name.empty()) {
      EXPECT_EQ(r.status, kExitStopped);
      EXPECT_THAT(r.err, HasSubstr("no include file /usr/share/gputils/header/p16f999.inc to import it from"));
      continue;
    }
    ASSERT_EQ(r.status, kExitCompleted) << c.name << r.err;
    EXPECT_EQ(MovwfNames().at(1), c.name);
  }
}

// A relative HeaderDir= is the settings file's neighbour, not a folder of wherever the program was
// started from (the tests run in the build tree).
TEST_F(AutoImportFixture, RelativeHeaderDirIsTakenFromTheSettingsFilesFolder) {
  std::filesystem::create_directories(program.path() + "hdr");
  program.Write("hdr/p16f999.inc", OwnHeader("BESIDE"));
  for (const char* value : {"hdr", "./hdr/"}) {
    program.Write("INC.INC", DefaultRegisterFileBytes());
    program.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP") + "HeaderDir=" + value + "\r\n");
    const CliResult r = Run({"--device", "PIC16F999", input});
    ASSERT_EQ(r.status, kExitCompleted) << value << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr("imported " + program.path() + value));
    EXPECT_EQ(MovwfNames().at(1), "BESIDE");
  }
}

// Without an include file the run fails as it always did, and a second line says what was looked
// for and the way out; the register file is left as it was.
TEST_F(AutoImportFixture, WithoutAHeaderTheFailureNamesWhatWasLookedForAndTheWayOut) {
  const test::ScratchFolder empty;
  const std::string before = program.Read("INC.INC");
  const CliResult r = Run({"--header-dir", empty.path(), "--device", "PIC16F999", input});
  EXPECT_EQ(r.status, kExitStopped);
  EXPECT_EQ(test::WithoutRunNotices(r.err), "hitaki-cli: " + inc + ": " + Tr(Message::RegisterFailureTitle) + ": " + Tr(Message::RegisterFailureText) +
                       "\nhitaki-cli: no section DEVICE=P16F999 in " + inc + ", and no include file " + empty.path() +
                       "p16f999.inc to import it from; import a header with: hitaki-cli --import-registers HEADER "
                       "(or name the folder of the include files with --header-dir DIR)\n");
  EXPECT_EQ(program.Read("INC.INC"), before);
  // A header that cannot be imported: its reason is part of the line.
  empty.Write("p16f999.inc", "no register part\n");
  const CliResult refused = Run({"--header-dir", empty.path(), "--device", "PIC16F999", input});
  EXPECT_EQ(refused.status, kExitStopped);
  EXPECT_THAT(refused.err, HasSubstr("\nhitaki-cli: no section DEVICE=P16F999 in " + inc + ", and the import of " +
                                     empty.path() + "p16f999.inc failed: "));
  EXPECT_EQ(program.Read("INC.INC"), before);
}

// Only a header whose section is exactly the one the run looks for is imported: a name read in
// another case, with a space or made up keeps the plain failure and changes nothing.
TEST_F(AutoImportFixture, OnlyTheSectionTheRunLooksForIsImported) {
  headers.Write("p16f9 9.inc", OwnHeader("SPACE"));
  const std::string before = program.Read("INC.INC");
  const std::pair<std::string, std::string> cases[] = {
      {"PIC16F999 ", "no section DEVICE=P16F999 "},   // a trailing space
      {"PIC16F9 9", "no section DEVICE=P16F9 9"},
      {"PIC16F998", "no include file " + headers.path() + "p16f998.inc"},  // made up
  };
  for (const auto& [device, looked] : cases) {
    const CliResult r = Run({"--header-dir", headers.path(), "--device", device, input});
    EXPECT_EQ(r.status, kExitStopped) << device;
    EXPECT_THAT(r.err, HasSubstr(looked)) << device;
    EXPECT_THAT(r.err, Not(HasSubstr("imported"))) << device;
    EXPECT_EQ(program.Read("INC.INC"), before) << device;
  }
  // A known name in another case, or without its "PIC", is that device, said once.
  for (const char* device : {"pic16f999", "16f999"}) {
    program.Write("INC.INC", before);
    const CliResult r = Run({"--header-dir", headers.path(), "--device", device, input});
    EXPECT_EQ(r.status, kExitCompleted) << device;
    EXPECT_THAT(r.err, HasSubstr("hitaki-cli: " + std::string(device) + "を既知のデバイスPIC16F999とみなしました\n"));
    EXPECT_THAT(r.err, HasSubstr("hitaki-cli: デバイス：PIC16F999（--deviceの指定）\n"));
    EXPECT_THAT(program.Read("INC.INC"), HasSubstr("DEVICE=P16F999\r\n"));
  }
  const test::ScopedLocale english(test::kEnglishLocale);
  EXPECT_THAT(Run({"--header-dir", headers.path(), "--device", "pic16F999", input}).err,
              HasSubstr("hitaki-cli: took pic16F999 as the known device PIC16F999\nhitaki-cli: device PIC16F999 (from --device)\n"));
  // The name from its 4th character is what counts, as for the section itself.
  EXPECT_EQ(Run({"--header-dir", headers.path(), "--device", "XYZ16F999", input}).status, kExitCompleted);
}

// A header that another user could have written is passed over, as ssh's StrictModes passes over
// a key file: the run stops at "no register section" with a line naming the file and why, and the
// register file is left as it was. A folder for everyone that is sticky (1777) holds the user's
// own header safely. The cases of another user's files need root, to make them as "nobody".
TEST_F(AutoImportFixture, AHeaderThatAnotherUserCouldHaveWrittenIsPassedOver) {
  struct Case {
    std::string what;
    mode_t folderMode, fileMode;
    bool nobodysFile = false, nobodysFolder = false, nobodysLink = false;
    std::string why;  // empty: imported
  };
  std::vector<Case> cases = {
      {"own header in a sticky folder for everyone", 01777, 0644, false, false, false, ""},
      {"a header everyone may write", 0755, 0666, false, false, false, "other users may write it (mode 0666)"},
      {"a header the group may write", 0755, 0664, false, false, false, "other users may write it (mode 0664)"},
      {"a folder everyone may write, not sticky", 0777, 0644, false, false, false,
       "its folder {F} may be written by other users (mode 0777) and is not sticky"},
  };
  if (test::RunningAsRoot()) {
    cases.push_back({"another user's header", 01777, 0644, true, false, false, "it belongs to another user (uid 65534)"});
    cases.push_back({"another user's folder", 0755, 0644, false, true, false,
                     "its folder {F} belongs to another user (uid 65534)"});
    cases.push_back({"another user's link to a header of root's", 01777, 0644, false, false, true,
                     "it is a link of another user's (uid 65534)"});
  }
  const test::ScratchFolder elsewhere;  // the linked header's folder (0700, the test's own)
  const std::string linked = elsewhere.Write("p16f999.inc", OwnHeader("LINKED"));
  for (const Case& c : cases) {
    const test::ScratchFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), c.folderMode), 0);
    if (c.nobodysLink) {
      ASSERT_TRUE(test::AsNobody([&] { return ::symlink(linked.c_str(), (folder.path() + "p16f999.inc").c_str()) == 0; }));
    } else {
      const std::string header = folder.Write("p16f999.inc", OwnHeader("SHARED"));
      ASSERT_EQ(::chmod(header.c_str(), c.fileMode), 0);
      if (c.nobodysFile) {
        ASSERT_EQ(::chown(header.c_str(), 65534, 65534), 0);
      }
    }
    if (c.nobodysFolder) {
      ASSERT_EQ(::chown(folder.path().c_str(), 65534, 65534), 0);
    }
    program.Write("INC.INC", DefaultRegisterFileBytes());
    const CliResult r = Run({"--header-dir", folder.path(), "--device", "PIC16F999", input});
    if (c.why.empty()) {
      EXPECT_EQ(r.status, kExitCompleted) << c.what << ": " << r.err;
      EXPECT_EQ(MovwfNames().at(1), "SHARED");
      continue;
    }
    std::string why = c.why;
    if (const std::size_t at = why.find("{F}"); at != std::string::npos) why.replace(at, 3, folder.path());
    EXPECT_EQ(r.status, kExitStopped) << c.what;
    EXPECT_THAT(r.err, HasSubstr("hitaki-cli: no section DEVICE=P16F999 in " + inc + ", and the include file " +
                                 folder.path() + "p16f999.inc was passed over: " + why + "; "))
        << c.what;
    EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes()) << c.what;
  }
}

// A hostile header's 10 MB register name (or a section line of a register file) reaches a message
// as its first 63 characters and "…": the message stays a line, however long the name.
TEST_F(AutoImportFixture, ANameFromAFileIsShownCutToAFixedLength) {
  const std::string giant(10 << 20, 'R');
  headers.Write("p16f999.inc", OwnHeader(giant));
  const CliResult r = Run({"--header-dir", headers.path(), "--device", "PIC16F999", input});
  EXPECT_EQ(r.status, kExitStopped);
  EXPECT_LT(r.err.size(), 2000u);
  EXPECT_THAT(r.err, HasSubstr("the import of " + headers.path() + "p16f999.inc failed: " + headers.path() +
                               "p16f999.inc:10: the register name " + std::string(63, 'R') +
                               "… is longer than 28 characters; nothing was imported"));
  // A register name that the file reads otherwise, skipped and named.
  headers.Write("p16f999.inc", OwnHeader("DEVICE" + giant));
  const CliResult skipped = Run({"--header-dir", headers.path(), "--device", "PIC16F999", input});
  EXPECT_EQ(skipped.status, kExitCompleted) << skipped.err.substr(0, 500);
  EXPECT_LT(skipped.err.size(), 2000u);
  EXPECT_THAT(skipped.err, HasSubstr("; skipped DEVICE" + std::string(57, 'R') + "… (line 10), a name that"));
  // A section line of 1 MB that --list-devices leaves out.
  work.Write("long.inc", "DEVICE=P" + std::string(1 << 20, '$') + "\r\n");
  const CliResult listed = Run({"--list-devices", "--register-file", work.path() + "long.inc", "--header-dir", headers.path()});
  EXPECT_EQ(listed.err, "hitaki-cli: left out the section DEVICE=P" + std::string(55, '$') + "… of " + work.path() +
                            "long.inc: a device name has only letters, digits, _ and - (at most 32)\n");
  // A device name of 100,000 characters: the line that says what was looked for stays short.
  const CliResult device = Run({"--header-dir", headers.path(), "--device", "PIC" + std::string(100000, '9'), input});
  EXPECT_EQ(device.status, kExitStopped);
  EXPECT_LT(device.err.size(), 2000u);
  EXPECT_THAT(device.err, HasSubstr("no section DEVICE=P" + std::string(55, '9') + "… in "));
}

// What an include file can be besides a good one: a link loop is named as such (it used to be "no
// include file"), a UTF-8 byte-order mark before the first line is no part of it (it used to give
// "no Register Files part").
TEST_F(AutoImportFixture, ALinkLoopIsNamedAndAByteOrderMarkIsSkipped) {
  const std::string header = headers.path() + "p16f999.inc";
  std::filesystem::remove(header);
  ASSERT_EQ(::symlink("p16f999.inc", header.c_str()), 0);
  const CliResult loop = Run({"--header-dir", headers.path(), "--device", "PIC16F999", input});
  EXPECT_EQ(loop.status, kExitFileError);
  EXPECT_EQ(test::WithoutRunNotices(loop.err), "hitaki-cli: cannot read the include file " + header + ": Too many levels of symbolic links\n");

  std::filesystem::remove(header);
  const std::string own = OwnHeader("WIDGET");
  headers.Write("p16f999.inc", "\xEF\xBB\xBF" + own.substr(own.find(";----- Register Files")));
  const CliResult marked = Run({"--header-dir", headers.path(), "--device", "PIC16F999", input});
  ASSERT_EQ(marked.status, kExitCompleted) << marked.err;
  EXPECT_EQ(MovwfNames(), (std::vector<std::string>{"PORTB", "WIDGET", "TRISB"}));
}

// Without a program folder (HOME unset, or a home that cannot be written) the device's include
// file still gives the run its section, for the run alone, and the run says so; a device without
// one gets the hint of the plain failure.
TEST_F(AutoImportFixture, WithoutAProgramFolderTheSectionIsImportedForTheRunAlone) {
  const std::string problem = "HOME is not set";
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunCli({"--header-dir", headers.path(), "--device", "PIC16F999", input}, "", out, err, problem),
            kExitCompleted)
      << err.str();
  EXPECT_EQ(test::WithoutRunNotices(err.str()),
            "hitaki-cli: " + problem + "; the built-in register names and the default settings are used\n"
            "hitaki-cli: imported " + headers.path() + "p16f999.inc: took DEVICE=P16F999 for this run only: 7 registers "
            "of banks 0 and 1 and 4 core registers repeated in bank 1; there is no program folder to keep it in\n");
  EXPECT_EQ(MovwfNames(), (std::vector<std::string>{"PORTB", "WIDGET", "TRISB"}));
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());

  std::ostringstream missingErr;
  EXPECT_EQ(RunCli({"--header-dir", headers.path(), "--device", "PIC16F998", input}, "", out, missingErr, problem),
            kExitStopped);
  EXPECT_THAT(missingErr.str(), HasSubstr("hitaki-cli: no section DEVICE=P16F998 in the built-in register names, and no "
                                          "include file " + headers.path() + "p16f998.inc to import it from"));
}

TEST_F(AutoImportFixture, ListDevicesGivesTheSectionsAndTheHeadersThatARunTakes) {
  headers.Write("p18f999.inc", OwnHeader("X"));
  headers.Write("p16f1xxx.inc", "; only includes the others\n");
  headers.Write("p12f7.inc", OwnHeader("X"));
  headers.Write("readme.txt", "");
  const CliResult r = Run({"--list-devices", "--header-dir", headers.path()});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  std::vector<std::string> expected(kDeviceList.begin(), kDeviceList.end());
  expected.insert(expected.end(), {"PIC12F7", "PIC16F999"});
  std::sort(expected.begin(), expected.end());
  std::string text;
  for (const std::string& name : expected) text += name + "\n";
  EXPECT_EQ(r.out, text);
  // A section added to the register file is listed, once; nothing is written by the listing.
  ASSERT_EQ(Run({"--header-dir", headers.path(), "--device", "PIC16F999", input}).status, kExitCompleted);
  std::remove((headers.path() + "p16f999.inc").c_str());
  const std::string inc = program.Read("INC.INC");
  EXPECT_EQ(Run({"--list-devices", "--header-dir", headers.path()}).out, text);
  EXPECT_EQ(program.Read("INC.INC"), inc);
  EXPECT_EQ(Run({"--list-devices", "x.hex"}).status, kExitUsage);
}

// --- The round trip: gpasm -> hitaki-cli -> gpasm gives the same program words. ---


int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A register file whose section names hold command substitutions (they get there through any
// --register-file, or the name of an imported header): --list-devices prints only the names that a
// device can have and says on stderr which sections it left out, control characters written out;
// the bash completion of --device, run in a real bash with bash-completion, offers the plain names
// and runs nothing that the file holds.
TEST_F(AutoImportFixture, CompletionOffersOnlyDeviceNamesAndRunsNothingThatTheyHold) {
  const test::ScratchFolder empty;
  work.Write("planted.inc",
             DefaultRegisterFileBytes() + "DEVICE=P$(touch${IFS}X)\r\nPORTB EQU H'0006'\r\nDEVICE=P`touch Y`\r\nDEVICE=P16F999\r\n"
             "DEVICE=P16F9\x1b[31m\r\nDEVICE=P16F9 9\r\n");
  const CliResult listed = Run({"--list-devices", "--register-file", work.path() + "planted.inc", "--header-dir", empty.path()});
  ASSERT_EQ(listed.status, kExitCompleted) << listed.err;
  std::vector<std::string> names(kDeviceList.begin(), kDeviceList.end());
  names.push_back("PIC16F999");
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& name : names) all += name + "\n";
  EXPECT_EQ(listed.out, all);
  const std::string leftOut = " of " + work.path() + "planted.inc: a device name has only letters, digits, _ and - (at most 32)\n";
  EXPECT_EQ(listed.err, "hitaki-cli: left out the section DEVICE=P$(touch${IFS}X)" + leftOut +
                            "hitaki-cli: left out the section DEVICE=P`touch Y`" + leftOut +
                            "hitaki-cli: left out the section DEVICE=P16F9\\x1b[31m" + leftOut +
                            "hitaki-cli: left out the section DEVICE=P16F9 9" + leftOut);

  // The completion as bash runs it for "hitaki-cli --register-file planted.inc --header-dir E --device CUR<TAB>".
  const auto complete = [&](const std::string& cur) {
    work.Write("complete.sh",
               "source /usr/share/bash-completion/bash_completion\n"
               "source '" HITAKI_COMPLETION_FILE "'\n"
               "cd '" + work.path() + "'\n"
               "COMP_WORDS=('" HITAKI_CLI "' --register-file planted.inc --header-dir '" + empty.path() +
                   "' --device '" + cur + "')\n"
               "COMP_CWORD=6\n"
               "COMP_LINE=\"${COMP_WORDS[*]}\"\n"
               "COMP_POINT=${#COMP_LINE}\n"
               "_hitaki_cli\n"
               "printf '%s\\n' \"${COMPREPLY[@]}\" > offered.txt\n");
    EXPECT_EQ(Shell("bash " + work.path() + "complete.sh"), 0);
    return work.Read("offered.txt");
  };
  EXPECT_EQ(complete("PIC16F9"), "PIC16F999\n");
  EXPECT_EQ(complete(""), all);
  EXPECT_FALSE(work.Exists("X"));
  EXPECT_FALSE(work.Exists("Y"));
}

// The __CONFIG lines that nothing in the image asks for, as gpasm takes them: with --exact-words an
// image without a configuration word gets none (and reassembles to its words alone); the window's
// options on a part whose header lacks their symbols are the word's value.
TEST_F(CliFixture, ConfigLinesNotInTheImageAreOnesGpasmTakes) {
  const std::string program = test::Inhx8mRecord(0, {0x3001, 0x0086, 0x2802}) + "\r\n";
  const std::string bare = work.Write("bare.hex", program + ":00000001FF\r\n");
  for (const char* device : {"PIC16F84", "PIC16F877A"}) {
    const CliResult r = Run({"--device", device, "--exact-words", bare});
    ASSERT_EQ(r.status, kExitCompleted) << r.err;
    EXPECT_THAT(test::FromCp932(work.Read("Disassembler.asm")), Not(HasSubstr("__CONFIG"))) << device;
    EXPECT_THAT(r.err, HasSubstr("the listing gives back all 3 words\n")) << device;
    ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -o again.hex Disassembler.asm"), 0) << device;
    EXPECT_EQ(test::HexBytes(work.Read("again.hex")), test::HexBytes(work.Read("bare.hex"))) << device;
  }
  // Without the flag the options' line stays where the header has its symbols.
  ASSERT_EQ(Run({"--device", "PIC16F84", bare}).status, kExitCompleted);
  EXPECT_THAT(test::FromCp932(work.Read("Disassembler.asm")), HasSubstr("__CONFIG                  _CP_OFF"));

  // The PIC16F720's header has no _WDT_OFF or _LP_OSC: the options HS, watchdog on, as a value.
  const std::string configured = work.Write("configured.hex", program + test::Inhx8mRecord(0x2007, {0x3FFF}) +
                                                                  "\r\n:00000001FF\r\n");
  const CliResult r = Run({"--device", "PIC16F720", "--config", "window", "--osc", "HS", "--wdt", configured});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  EXPECT_THAT(test::FromCp932(work.Read("Disassembler.asm")), HasSubstr("__CONFIG                  02007H, 03FFEH\r\n"));
  EXPECT_THAT(r.err, HasSubstr("1 word at 2007H"));
  EXPECT_THAT(r.err, Not(HasSubstr("fault of ours")));
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -o again.hex Disassembler.asm > gpasm.log 2>&1"), 0)
      << work.Read("gpasm.log");
  EXPECT_EQ(test::HexBytes(work.Read("again.hex")).at(0x400E), 0xFEu);
}

// With --exact-words the enhanced core's configuration words keep every bit the image holds, as
// gpasm writes them back (FFC4 and DEFF, not 3FC4 and 1EFF); without it their 14 bits.
TEST_F(CliFixture, ExactWordsKeepEnhancedConfigurationWordsWhole) {
  work.Write("whole.asm",
             "        LIST    P=16F1827\n        __CONFIG 08007H, 0FFC4H\n        __CONFIG 08008H, 0DEFFH\n"
             "        ORG     0\n        MOVLB   1\n        GOTO    0\n        END\n");
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -a inhx32 -o original.hex whole.asm"), 0);
  const CliResult r =
      Run({"--format", "inhx32", "--device", "PIC16F1827", "--exact-words", work.path() + "original.hex"});
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  const std::string text = test::FromCp932(work.Read("Disassembler.asm"));
  EXPECT_THAT(text, HasSubstr("__CONFIG                  08007H, 0FFC4H\r\n"));
  EXPECT_THAT(text, HasSubstr("__CONFIG                  08008H, 0DEFFH\r\n"));
  EXPECT_THAT(r.err, HasSubstr("the listing gives back all 4 words\n"));
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -a inhx32 -o again.hex Disassembler.asm"), 0);
  EXPECT_EQ(test::HexBytes(work.Read("again.hex")), test::HexBytes(work.Read("original.hex")));

  ASSERT_EQ(Run({"--format", "inhx32", "--device", "PIC16F1827", work.path() + "original.hex"}).status, kExitCompleted);
  EXPECT_THAT(test::FromCp932(work.Read("Disassembler.asm")), HasSubstr("__CONFIG                  08007H, 03FC4H\r\n"));
}

// What is done to gpasm's HEX file before it is disassembled.
enum class Edit {
  None,
  TrailingLine,    // a line after the end-of-file record, as a C compiler writes one
  ConfigHighBits,  // the configuration word's unused bits 15 and 14 set, as compilers write it
  RecordsTwice,    // every data record written again before the end, as a compiler writes its reset vector's
};

struct RoundTrip {
  const char* source;
  const char* layout;  // gpasm's -a and hitaki-cli's --format; hitaki-cli reads inhx32 as inhx8m
  const char* device = "PIC16F84";
  const char* header = nullptr;  // gputils' header to import for a device outside the list
  const char* flag = nullptr;    // one more flag of hitaki-cli
  Edit edit = Edit::None;
  // Labels of the source that CALL and GOTO reach: the listing's labels must be exactly these
  // addresses, as gpasm's symbol table gives them.
  std::vector<std::string> targets = {};
  std::vector<std::string> lines = {};  // texts that lines of the listing must end with
  // The listing holds designed rewrites: gpasm gives back other words, where the listing's check
  // says; or, where a rewrite runs into the next block, refuses the listing, as the check says.
  bool rewrites = false;
  bool gpasmRefuses = false;
};

void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.source << " as " << r.layout; }

// The value of `symbol` in the symbol table of a gpasm listing file.
std::optional<unsigned> SymbolValue(const std::string& listing, const std::string& symbol) {
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    std::string value;
    if (fields >> name >> value && name == symbol && value.size() == 8 &&
        value.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
      return static_cast<unsigned>(std::stoul(value, nullptr, 16));
    }
  }
  return std::nullopt;
}

// The file-register operands of a gpasm listing: by word address, the instruction's word and the
// register address its first operand names (a symbol's value from the listing's symbol table, or a
// number), for the instructions that name a file register. Operands of any other shape (an
// expression, a bank-masked name) are passed over.
struct NamedOperand {
  unsigned word;
  std::string name;
  unsigned address;
};

// A name's value in the listing's symbol table; nothing for a number or any other text, which
// names no register of a bank.
std::optional<unsigned> OperandValue(const std::string& listing, const std::string& operand) {
  if (operand.empty() || !(std::isalpha(static_cast<unsigned char>(operand[0])) || operand[0] == '_')) return std::nullopt;
  if (auto v = SymbolValue(listing, operand)) return v;
  std::string upper = operand;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return SymbolValue(listing, upper);
}

// Two register addresses of one register: the same, or one of the registers that the chip
// mirrors in every bank (INDF, PCL, STATUS, FSR, PCLATH, INTCON; the enhanced core's 00-0B; the
// shared 70-7F) or, on the baseline core, 00-0F.
bool OneRegister(unsigned a, unsigned b, bool baseline) {
  if (a == b) return true;
  if (baseline) return (a & 0x1F) == (b & 0x1F) && (a & 0x1F) < 0x10;
  const unsigned file = a & 0x7F;
  if (file != (b & 0x7F)) return false;
  return file <= 0x0B || file >= 0x70;
}

std::map<unsigned, NamedOperand> FileRegisterOperands(const std::string& listing) {
  static const std::set<std::string> kFileRegisterMnemonics = {
      "ADDWF", "ADDWFC", "ANDWF", "ASRF",   "CLRF",  "COMF",  "DECF",  "DECFSZ", "INCF",
      "INCFSZ", "IORWF", "LSLF",  "LSRF",   "MOVF",  "MOVWF", "RLF",   "RRF",    "SUBWF",
      "SUBWFB", "SWAPF", "XORWF", "BCF",    "BSF",   "BTFSC", "BTFSS"};
  std::map<unsigned, NamedOperand> operands;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "0012   0086           00029         MOVWF   PORTB": address, word, line number, source.
    unsigned address = 0;
    unsigned word = 0;
    unsigned number = 0;
    int sourceAt = 0;
    if (line.size() < 28 || std::sscanf(line.c_str(), "%4x %4x %5u%n", &address, &word, &number, &sourceAt) != 3) continue;
    if (line.find_first_not_of("0123456789ABCDEF") != 4) continue;
    // The source text starts one space after the line number, a label in its first column.
    std::string source = line.substr(std::min(line.size(), static_cast<std::size_t>(sourceAt) + 1));
    const std::size_t comment = source.find(';');
    if (comment != std::string::npos) source.erase(comment);
    std::istringstream tokens(source);
    std::string first;
    std::string mnemonic;
    tokens >> first;
    const bool labelled = !source.empty() && source[0] != ' ' && source[0] != '\t';
    if (labelled) {
      tokens >> mnemonic;
    } else {
      mnemonic = first;
    }
    for (char& c : mnemonic) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!kFileRegisterMnemonics.count(mnemonic)) continue;
    std::string operand;
    std::getline(tokens, operand);
    operand.erase(0, operand.find_first_not_of(" \t"));
    operand = operand.substr(0, operand.find_first_of(", \t"));
    if (operand.empty()) continue;
    if (const auto value = OperandValue(listing, operand)) operands[address] = {word, operand, *value};
  }
  return operands;
}

// Where the listing names another register than the source did at the same word: each such
// operand, and how many were compared. Two names of one address (a source's COUNT and the
// listing's A0C) agree.
std::pair<std::vector<std::string>, std::size_t> OtherRegisterNames(const std::string& sourceListing,
                                                                     const std::string& listingAgain, bool baseline) {
  const auto source = FileRegisterOperands(sourceListing);
  const auto again = FileRegisterOperands(listingAgain);
  std::vector<std::string> differ;
  std::size_t compared = 0;
  for (const auto& [address, named] : source) {
    const auto it = again.find(address);
    if (it == again.end() || it->second.word != named.word) continue;
    ++compared;
    if (OneRegister(it->second.address, named.address, baseline)) continue;
    char text[160];
    std::snprintf(text, sizeof text, "%04X: the source's %s (%03XH), the listing's %s (%03XH)", address,
                  named.name.c_str(), named.address, it->second.name.c_str(), it->second.address);
    differ.push_back(text);
  }
  return {differ, compared};
}

// The words of a HEX image by word address, each as its low 14 bits: assemblers write the unused
// high bits of the enhanced core's configuration words as ones, and the listing gives them back
// as zeros, which the chip reads alike.
std::map<unsigned, unsigned> Words14(const std::map<unsigned, unsigned>& bytes) {
  std::map<unsigned, unsigned> words;
  for (const auto& [position, byte] : bytes) words[position / 2] |= byte << (8 * (position % 2));
  for (auto& [address, word] : words) word &= 0x3FFF;
  return words;
}

// The word addresses at which two HEX images differ (a word in one of them only, or another word),
// each word as its low 14 bits where `low14` (INHX32, as Words14 says why).
std::set<unsigned> DifferingWords(const std::map<unsigned, unsigned>& a, const std::map<unsigned, unsigned>& b,
                                  bool low14) {
  const auto words = [low14](const std::map<unsigned, unsigned>& bytes) {
    std::map<unsigned, unsigned> w;
    for (const auto& [position, byte] : bytes) w[position / 2] |= byte << (8 * (position % 2));
    if (low14) {
      for (auto& [address, word] : w) word &= 0x3FFF;
    }
    return w;
  };
  const auto wa = words(a);
  const auto wb = words(b);
  std::set<unsigned> differ;
  for (const auto& [address, word] : wa) {
    if (!wb.contains(address) || wb.at(address) != word) differ.insert(address);
  }
  for (const auto& [address, word] : wb) {
    if (!wa.contains(address)) differ.insert(address);
  }
  return differ;
}

// The lines of the listing's check in hitaki-cli's stderr, from "the listing gives back" on.
std::vector<std::string> CheckLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("the listing gives back") != std::string::npos) lines.clear();
    if (line.find("the listing gives back") != std::string::npos || (!lines.empty() && line.starts_with("hitaki-cli:   "))) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The addresses that the check's groups name ("3 words at 0011H, 0013H-0014H: ..."), every one of a
// range; a group that keeps places back ("and more") fails the test, which could not compare.
std::set<unsigned> NamedAddresses(const std::vector<std::string>& check) {
  std::set<unsigned> named;
  for (const std::string& line : check) {
    const std::size_t at = line.find(" at ");
    const std::size_t colon = line.find(": ", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || colon == std::string::npos || line.find(" word") > at) continue;
    const std::string places = line.substr(at + 4, colon - at - 4);
    EXPECT_EQ(places.find("more"), std::string::npos) << line;
    std::istringstream ranges(places);
    std::string range;
    while (std::getline(ranges, range, ',')) {
      unsigned first = 0;
      unsigned last = 0;
      const int n = std::sscanf(range.c_str(), " %xH-%xH", &first, &last);
      EXPECT_GE(n, 1) << line;
      if (n == 1) last = first;
      for (unsigned a = first; a <= last; ++a) named.insert(a);
    }
  }
  return named;
}

class GpasmRoundTrip : public CliFixture, public ::testing::WithParamInterface<RoundTrip> {};

// The judge of the listing: assembled by gpasm, disassembled, assembled again, every byte of the
// two HEX files alike: program, ID locations, configuration words and EEPROM.
TEST_P(GpasmRoundTrip, ReassemblesToTheSameWords) {
  const RoundTrip& p = GetParam();
  const std::string source = std::string(HITAKI_SOURCE_DIR) + "/tests/roundtrip/" + p.source;
  ASSERT_EQ(Shell("cd " + work.path() + " && gpasm -q -a " + p.layout + " -o original.hex " + source), 0);
  const bool wordRecords = std::string(p.layout) == "inhx16";
  const auto before = test::HexBytes(work.Read("original.hex"), wordRecords);

  std::string input = work.Read("original.hex");
  if (p.edit == Edit::TrailingLine) input += ";PIC16F690\r\n";
  if (p.edit == Edit::RecordsTwice) {
    // Every record but the end's again, in the order written, the extended address records too.
    const std::size_t end = input.find(":00000001FF");
    ASSERT_NE(end, std::string::npos);
    input.insert(end, input.substr(0, end));
  }
  if (p.edit == Edit::ConfigHighBits) {
    ASSERT_FALSE(wordRecords);
    const std::size_t at = input.find(":02400E00");
    ASSERT_NE(at, std::string::npos);
    const unsigned word = before.at(0x400E) | before.at(0x400F) << 8;
    input.replace(at, input.find('\n', at) - at, test::Inhx8mRecord(0x2007, {word | 0xC000}) + "\r");
  }
  work.Write("input.hex", input);

  if (p.header) {
    const CliResult imported = Run({"--import-registers", std::string("/usr/share/gputils/header/") + p.header});
    ASSERT_EQ(imported.status, kExitCompleted) << imported.err;
  }
  const bool inhx32 = std::string(p.layout) == "inhx32";
  // --format takes gpasm's name of the layout, inhx32 too.
  std::vector<std::string> args = {"--format", p.layout, "--device", p.device};
  if (p.flag) args.push_back(p.flag);
  args.push_back(work.path() + "input.hex");
  const CliResult r = Run(args);
  ASSERT_EQ(r.status, kExitCompleted) << r.err;

  // gpasm reads the listing as it is: code page 932, CR LF.
  const int assembled = Shell("cd " + work.path() + " && gpasm -q -a " + std::string(p.layout) +
                              " -o again.hex Disassembler.asm > gpasm.log 2>&1");
  // The listing's own check says what gpasm finds: all words back, the same differing words, or a
  // listing that gpasm refuses.
  const std::vector<std::string> check = CheckLines(r.err);
  ASSERT_FALSE(check.empty()) << r.err;
  if (p.gpasmRefuses) {
    EXPECT_NE(assembled, 0);
    EXPECT_THAT(r.err, HasSubstr("which gpasm refuses"));
    return;
  }
  ASSERT_EQ(assembled, 0) << work.Read("gpasm.log");
  const auto after = test::HexBytes(work.Read("again.hex"), wordRecords);
  const std::set<unsigned> differ = DifferingWords(before, after, inhx32);
  EXPECT_EQ(NamedAddresses(check), differ) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("fault of ours")));
  if (differ.empty()) {
    EXPECT_THAT(check[0], HasSubstr("the listing gives back all " + std::to_string(Words14(before).size()) + " words"));
  }
  EXPECT_GT(before.size(), 4u);
  if (p.rewrites) {
    EXPECT_FALSE(differ.empty());
  } else if (inhx32) {
    EXPECT_EQ(Words14(after), Words14(before));
  } else {
    EXPECT_EQ(after, before);
  }
  const std::string asmText = test::FromCp932(work.Read("Disassembler.asm"));
  for (const std::string& line : p.lines) EXPECT_THAT(asmText, HasSubstr(line + "\r\n")) << line;
  // Words are not the whole truth: a register of another bank gives the same bits. Each
  // file-register operand that the source names names the same register in the listing (where a
  // rewrite moved the words on, the words at one address are no longer the same instruction).
  if (!p.rewrites) {
    const bool baseline = CoreOf(p.device) == Core::Baseline;
    const auto [otherNames, compared] = OtherRegisterNames(work.Read("original.lst"), work.Read("again.lst"), baseline);
    EXPECT_THAT(otherNames, ::testing::IsEmpty());
    RecordProperty("named_operands_compared", static_cast<int>(compared));
  }

  if (p.targets.empty()) return;
  const std::string listing = work.Read("original.lst");
  std::set<std::string> expected;
  for (const std::string& symbol : p.targets) {
    const auto value = SymbolValue(listing, symbol);
    ASSERT_TRUE(value) << symbol;
    char label[16];
    std::snprintf(label, sizeof label, "LBL%04X", *value);
    expected.insert(label);
  }
  std::set<std::string> used;
  for (const std::string& line : Asm()) {
    const std::size_t at = line.find("LBL", 25);
    if (at != std::string::npos && (line.find("CALL") == 25 || line.find("GOTO") == 25)) used.insert(line.substr(at, 7));
  }
  EXPECT_EQ(used, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, GpasmRoundTrip,
    ::testing::Values(RoundTrip{"all_instructions.asm", "inhx8m"}, RoundTrip{"all_instructions.asm", "inhx16"},
                      RoundTrip{"idlocs_and_banks.asm", "inhx8m"}, RoundTrip{"idlocs_and_banks.asm", "inhx16"},
                      RoundTrip{"org_gaps.asm", "inhx8m"}, RoundTrip{"org_gaps.asm", "inhx16"},
                      RoundTrip{"starts_at_0200.asm", "inhx8m"},
                      RoundTrip{.source = "pages_16f877a.asm", .layout = "inhx8m", .device = "PIC16F877A",
                                .header = "p16f877a.inc",
                                .targets = {"MAIN", "SHORT", "ONE", "ONE_L", "ONE_B", "TWO", "TWO_B", "THREE",
                                            "THREE_L", "BOOT"}},
                      RoundTrip{.source = "pages_16f877a.asm", .layout = "inhx16", .device = "PIC16F877A",
                                .header = "p16f877a.inc"},
                      RoundTrip{"call_outside.asm", "inhx8m"},
                      RoundTrip{"protected_16f84.asm", "inhx8m"},
                      RoundTrip{.source = "two_configs_16f88.asm", .layout = "inhx8m", .device = "PIC16F88",
                                .header = "p16f88.inc"},
                      RoundTrip{"undefined_words.asm", "inhx8m"},
                      RoundTrip{.source = "org_gaps.asm", .layout = "inhx8m", .edit = Edit::TrailingLine},
                      RoundTrip{.source = "org_gaps.asm", .layout = "inhx16", .edit = Edit::TrailingLine},
                      RoundTrip{.source = "org_gaps.asm", .layout = "inhx8m", .edit = Edit::ConfigHighBits},
                      // Records written twice: each word once in the listing, where it was first written.
                      RoundTrip{.source = "doubled_records_16f84.asm", .layout = "inhx8m", .edit = Edit::RecordsTwice,
                                .targets = {"MAIN", "LOOP", "WAIT"},
                                .lines = {"__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC",
                                          "DE                       056H"}},
                      RoundTrip{.source = "doubled_records_16f84.asm", .layout = "inhx16", .edit = Edit::RecordsTwice},
                      RoundTrip{.source = "boden_16c74a.asm", .layout = "inhx8m", .device = "PIC16C74A"},
                      // Without the flag 3FFF reads back as 3EFF, CLRW as 0103 and TRIS grows by two.
                      RoundTrip{.source = "chip_dump.asm", .layout = "inhx8m", .flag = "--exact-words",
                                .lines = {"DW                       00066H  ;TRIS                     PORTB"}},
                      RoundTrip{.source = "chip_dump.asm", .layout = "inhx16", .flag = "--exact-words"},
                      // Without it, the TRIS rewrite at 0001 runs into the block at 0003.
                      RoundTrip{.source = "chip_dump.asm", .layout = "inhx8m", .gpasmRefuses = true},
                      RoundTrip{.source = "rewrites_16f84.asm", .layout = "inhx8m", .rewrites = true},
                      RoundTrip{.source = "rewrites_16f84.asm", .layout = "inhx16", .rewrites = true},
                      // BANKSEL's BCF STATUS,RP1 keeps bank 1; CLRF STATUS and MOVWF STATUS set the bank.
                      RoundTrip{.source = "banksel_16f628a.asm", .layout = "inhx8m", .device = "PIC16F628A",
                                .header = "p16f628a.inc",
                                .lines = {"MOVWF                    TRISA", "MOVWF                    PR2",
                                          "MOVWF                    OPTION_REG"}},
                      RoundTrip{.source = "banksel_16f877a.asm", .layout = "inhx8m", .device = "PIC16F877A",
                                .header = "p16f877a.inc",
                                .lines = {"MOVWF                    EEDATA", "CLRF                     TRISC",
                                          "MOVWF                    PORTC", "MOVF                     EEADR,W"}},
                      // TRIS on a part whose port is GPIO names its own TRISIO; a TRIS of no port is kept.
                      RoundTrip{.source = "tris_gpio_12f675.asm", .layout = "inhx8m", .device = "PIC12F675",
                                .header = "p12f675.inc",
                                .lines = {"MOVWF                    TRISIO",
                                          "DW                       00061H  ;TRIS                     001H",
                                          "MOVWF                    GPIO", "CLRF                     ANSEL"},
                                .rewrites = true},
                      // The enhanced core, from gpasm's INHX32.
                      RoundTrip{.source = "enhanced_16f1827.asm", .layout = "inhx32", .device = "PIC16F1827",
                                .header = "p16f1827.inc", .targets = {"START", "FAR"},
                                .lines = {"__CONFIG                  08007H, 03F84H", "MOVLB                    01FH",
                                          "MOVWF                    AFBF",
                                          "AFBF                      EQU                      0FBFH",
                                          "BRA                      LBL0094", "ORG                      0F000H"}},
                      RoundTrip{.source = "enhanced_12f1840.asm", .layout = "inhx32", .device = "PIC12F1840",
                                .header = "p12f1840.inc", .targets = {"main", "digit", "send"},
                                .lines = {"BSF                      EECON1,0", "MOVWF                    TXREG"}},
                      RoundTrip{.source = "enhanced_16f1939.asm", .layout = "inhx32", .device = "PIC16F1939",
                                .header = "p16f1939.inc",
                                .lines = {"LBL2345                      EQU                      02345H",
                                          "CALL                     LBL2345",
                                          "LBL1815                  BSF                      PCLATH,3",
                                          "GOTO                     LBL0900", "MOVF                     TOSL,W"}},
                      // The mid-range core's banks 2 and 3, by RP1, with the registers of an imported header.
                      RoundTrip{.source = "four_banks_16f877a.asm", .layout = "inhx32", .device = "PIC16F877A",
                                .header = "p16f877a.inc",
                                .lines = {"MOVWF                    AA0", "MOVWF                    A1A0",
                                          "BCF                      EECON1,7", "MOVF                     EEDATA,W",
                                          "MOVWF                    EEDATH",
                                          "A110                      EQU                      0110H"}},
                      // The built-in section of the PIC16C63A names 17H as its header does.
                      RoundTrip{.source = "ccp_16c63a.asm", .layout = "inhx8m", .device = "PIC16C63A",
                                .targets = {"START", "PINS", "WAIT", "WAIT1", "RAMP"},
                                .lines = {"MOVWF                    CCP1CON", "BTFSS                    CCP1CON,4"}},
                      // No configuration word: an enhanced or a mid-range header without the
                      // window options' symbols gets no __CONFIG line.
                      RoundTrip{.source = "no_config_16f1827.asm", .layout = "inhx32", .device = "PIC16F1827",
                                .header = "p16f1827.inc", .targets = {"MAIN", "DELAY"}},
                      RoundTrip{.source = "no_config_16f720.asm", .layout = "inhx32", .device = "PIC16F720",
                                .header = "p16f720.inc", .targets = {"MAIN", "LOOP", "DELAY", "DELAY1"},
                                .lines = {"CLRF                     ANSELC"}},
                      // BRA from the reset vector around 0000 to a boot loader at the top.
                      RoundTrip{.source = "boot_branch_16f1789.asm", .layout = "inhx32", .device = "PIC16F1789",
                                .header = "p16f1789.inc", .targets = {"APP"},
                                .lines = {"BRA                      $-05FH", "BRA                      LBL0007",
                                          "LBL3FA8                  MOVLB                    000H"}},
                      // The baseline core: 12-bit words, pages by STATUS, banks by FSR or MOVLB.
                      RoundTrip{.source = "baseline_10f200.asm", .layout = "inhx8m", .device = "PIC10F200",
                                .header = "p10f200.inc", .targets = {"LOOP", "DELAY", "WAIT"},
                                .lines = {"__CONFIG                  _OSC_IntRC & _WDTE_OFF & _CP_OFF & _MCLRE_OFF",
                                          "                         OPTION", "TRIS                     GPIO",
                                          "MOVWF                    OSCCAL", "MOVLW                    024H",
                                          "ORG                      00FFH", "DW                       00001H"}},
                      RoundTrip{.source = "baseline_12f508.asm", .layout = "inhx8m", .device = "PIC12F508",
                                .header = "p12f508.inc", .targets = {"START", "TABLE", "LAST", "FAR"},
                                .lines = {"TRIS                     OSCCAL", "TRIS                     GPIO", "TRIS                     A07",
                                          "__CONFIG                  _OSC_IntRC & _WDT_ON & _CP_ON & _MCLRE_OFF"}},
                      RoundTrip{.source = "baseline_12f508.asm", .layout = "inhx16", .device = "PIC12F508",
                                .header = "p12f508.inc"},
                      // The PIC16F57's and PIC16F527's registers come by the automatic import.
                      RoundTrip{.source = "baseline_16f57.asm", .layout = "inhx8m", .device = "PIC16F57",
                                .targets = {"MAIN", "AGAIN", "DIGIT", "SHOW", "PAUSE", "FAR2", "FAR3", "BACK"},
                                .lines = {"__CONFIG                  _OSC_XT & _WDT_OFF & _CP_OFF",
                                          "TRIS                     PORTC"}},
                      RoundTrip{.source = "baseline_16f59.asm", .layout = "inhx8m", .device = "PIC16F59",
                                .header = "p16f59.inc",
                                .lines = {"MOVWF                    A30", "MOVWF                    A3F",
                                          "CLRF                     A55", "INCF                     A70,F",
                                          "DECF                     A9A,F", "SWAPF                    AB1,W",
                                          "MOVWF                    AD2", "MOVWF                    AFF",
                                          "MOVWF                    PORTE", "MOVWF                    A1C",
                                          "MOVWF                    A11"}},
                      RoundTrip{.source = "baseline_16f527.asm", .layout = "inhx8m", .device = "PIC16F527",
                                .targets = {"START", "READ", "TAIL"},
                                .lines = {"BCF                      EECON,3", "CLRF                     ANSEL",
                                          "MOVWF                    VRCON", "MOVWF                    A70",
                                          "MOVF                     EEDATA,W", "                         RETFIE",
                                          "                         RETURN", "DE                       012H"}},
                      // A PIC16C57 image read as the device list's PIC16C5x, with its built-in register
                      // names; the configuration word has no symbols under the generic name.
                      RoundTrip{.source = "baseline_16c57.asm", .layout = "inhx8m", .device = "PIC16C5x",
                                .targets = {"START", "LOOP", "STEP"},
                                .lines = {"__CONFIG                  00FFFH, 00FF6H", "TRIS                     PORTB",
                                          "INCF                     A10,F"}},
                      // PAGESEL before 0004 and the CALL at 0004: no ORG line there forgets the page.
                      RoundTrip{.source = "pagesel_16f57.asm", .layout = "inhx8m", .device = "PIC16F57",
                                .targets = {"START", "FAR", "HIGH3"},
                                .lines = {"CALL                     LBL0210"}},
                      // The same image under gputils' own names of baseline parts, whose headers
                      // the automatic import reads as baseline sections.
                      RoundTrip{.source = "baseline_16c57.asm", .layout = "inhx8m", .device = "PIC16C5X",
                                .targets = {"START", "LOOP", "STEP"},
                                .lines = {"__CONFIG                  00FFFH, 00FF6H", "TRIS                     PORTB"}},
                      RoundTrip{.source = "baseline_16c57.asm", .layout = "inhx8m", .device = "PICMCV28A",
                                .targets = {"START", "LOOP", "STEP"},
                                .lines = {"__CONFIG                  _OSC_HS & _WDT_ON & _CP_ON",
                                          "TRIS                     PORTB"}}),
    [](const auto& info) {
      std::string name = info.param.source;
      name = name.substr(0, name.find('.')) + "_" + info.param.layout;
      if (info.param.edit == Edit::TrailingLine) name += "_trailing_line";
      if (info.param.edit == Edit::ConfigHighBits) name += "_config_high_bits";
      if (info.param.edit == Edit::RecordsTwice) name += "_records_twice";
      if (std::string(info.param.source) == "baseline_16c57.asm") name += std::string("_") + info.param.device;
      if (info.param.gpasmRefuses) name += "_refused";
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
    EXPECT_THAT(program.Read("out.txt"), HasSubstr("Input/output error")) << c.name;
    EXPECT_EQ(work.Read("Disassembler.asm"), "old asm") << c.name;
    EXPECT_EQ(work.Read("Disassembler.opa"), "old opa") << c.name;
    EXPECT_EQ(Entries(work.path()), (std::vector<std::string>{"Disassembler.asm", "Disassembler.opa", "in.hex"}))
        << c.name;
  }
}

// The run's import cannot write the register file (the disk is full, here a file size limit that
// the new register file passes): a file error as any other, which names the file and leaves the
// old listings and the register file as they were, and no temporary file behind.
TEST(HitakiCliProcess, AnImportThatCannotWriteTheRegisterFileIsAFileError) {
  test::ScratchFolder work;
  test::ScratchFolder program;
  test::ScratchFolder headers;
  headers.Write("p16f999.inc", OwnHeader("WIDGET"));
  program.Write("INC.INC", DefaultRegisterFileBytes());
  ASSERT_GT(DefaultRegisterFileBytes().size(), 1024u);  // beyond the limit of 2 blocks of 512 bytes
  work.Write("Disassembler.asm", "old asm");
  work.Write("Disassembler.opa", "old opa");
  const std::string input = work.Write("in.hex", test::Inhx8mRecord(0, {0x0000}) + "\r\n:00000001FF\r\n");
  const std::string command = "ulimit -f 2 && " + std::string(HITAKI_CLI) + " --register-file " + program.path() +
                              "INC.INC --header-dir " + headers.path() + " --device PIC16F999 " + input + " > " +
                              work.path() + "out.txt 2>&1";
  EXPECT_EQ(Shell(command), kExitFileError);
  EXPECT_EQ(test::WithoutRunNotices(work.Read("out.txt")), "hitaki-cli: cannot write the register file " + program.path() +
                                      "INC.INC: File too large\n");
  EXPECT_EQ(work.Read("Disassembler.asm"), "old asm");
  EXPECT_EQ(work.Read("Disassembler.opa"), "old opa");
  EXPECT_EQ(Entries(work.path()), (std::vector<std::string>{"Disassembler.asm", "Disassembler.opa", "in.hex", "out.txt"}));
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());
  EXPECT_EQ(Entries(program.path()), (std::vector<std::string>{"INC.INC"}));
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
  ASSERT_THAT(subtitle, HasSubstr("\"<run"));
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
