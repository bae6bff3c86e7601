// hitaki-cli's option table: what the parser makes of the usual forms, and the manual and --help
// naming exactly the options of the table.
#include "cli_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "cli.h"
#include "hex_records.h"
#include "register_table.h"
#include "test_support.h"

namespace hitaki {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Builds "--name" for each kCliOptions entry in table order, so both order tests require the
// manual and --help to follow the table's order.
std::vector<std::string> TableFlags() {
  std::vector<std::string> flags;
  for (const CliOption& option : kCliOptions) flags.push_back(std::string("--") + option.name);
  return flags;
}

TEST(CliOptionTable, ManualDescribesExactlyTheTablesOptionsInItsOrder) {
  std::ifstream in(std::string(HITAKI_SOURCE_DIR) + "/docs/man/hitaki-cli.1");
  ASSERT_TRUE(in) << "docs/man/hitaki-cli.1";
  // In the OPTIONS section every option has a .TP paragraph whose heading names it.
  std::vector<std::string> described;
  std::string line;
  bool inOptions = false;
  bool heading = false;
  // Roff source writes each hyphen as "\-", so the pattern matches an escaped "--" and keeps the
  // escaped name; "\-\-output\-dir" captures "output\-dir", which the replace below turns into
  // "output-dir".
  const std::regex longFlag(R"(\\-\\-([a-z0-9\\-]+))");
  while (std::getline(in, line)) {
    // Every .SH line sets the flag anew, so only lines from ".SH OPTIONS" up to the next section
    // are read and flags named elsewhere in the manual are not counted.
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    // Only the line right after a .TP is a heading, and regex_search takes only its first long
    // flag, so a flag mentioned in a paragraph's text is not collected.
    if (heading) {
      std::smatch m;
      if (std::regex_search(line, m, longFlag)) {
        std::string name = m[1];
        name = std::regex_replace(name, std::regex(R"(\\-)"), "-");
        described.push_back("--" + name);
      }
    }
    // Set after the check above, so it marks the following line as the heading.
    heading = line == ".TP";
  }
  EXPECT_THAT(described, ElementsAreArray(TableFlags()));
}

TEST(CliOptionTable, HelpShowsEveryOptionInTheTablesOrder) {
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunCli({"--help"}, "/nonexistent/", out, err), kExitCompleted);
  const std::string help = out.str();
  // Each search starts where the previous flag was found, so a flag that appears only before an
  // earlier one fails the test; the leading space makes the match begin at a flag's start.
  std::size_t at = 0;
  for (const std::string& flag : TableFlags()) {
    const std::size_t found = help.find(" " + flag, at);
    ASSERT_NE(found, std::string::npos) << flag << " missing after position " << at << " in\n" << help;
    at = found;
  }
}

TEST(CliOptionTable, NamesResolveAsTheParserResolvesThem) {
  EXPECT_EQ(FindCliOption("--device")->id, CliOptionId::Device);
  EXPECT_EQ(FindCliOption("--device=PIC16C71")->id, CliOptionId::Device);
  EXPECT_EQ(FindCliOption("--out")->id, CliOptionId::OutputDir);  // the one name it begins
  EXPECT_EQ(FindCliOption("-h")->id, CliOptionId::Help);
  EXPECT_EQ(FindCliOption("--co"), nullptr);  // code-protect or config
  EXPECT_EQ(FindCliOption("--"), nullptr);
  EXPECT_EQ(FindCliOption("--bogus"), nullptr);
}

struct ParseCase {
  std::vector<std::string> args;  // "IN" stands for the input's path
  int status;
  std::string expected;  // in the SUBTITLE line when completed, else in stderr
};

// The input's name starts with "-", so only the "--" before it keeps it from being read as an
// option; a word after the input is counted as a second input, as the cases ending in --subtitle
// show.
TEST(CliOptionParsing, UsualFormsOfValuesSwitchesAndTheEndOfOptions) {
  test::ScratchFolder program;
  test::ScratchFolder work;
  program.Write("INC.INC", DefaultRegisterFileBytes());
  const std::string input = work.Write("-in.hex", test::Inhx8mRecord(0, {0x3FFF}) + "\r\n:00000001FF\r\n");
  const std::vector<ParseCase> cases = {
      {{"--subtitle=A B", "--", "IN"}, kExitCompleted, "\"<A B>\""},
      {{"--subtitle", "A=B", "--", "IN"}, kExitCompleted, "\"<A=B>\""},
      {{"--sub", "short", "--", "IN"}, kExitCompleted, "\"<short>\""},
      {{"--", "IN", "--subtitle", "x"}, kExitUsage, "more than one INPUT given"},
      {{"--wdt=1", "--", "IN"}, kExitUsage, "option --wdt takes no value (given --wdt=1)"},
      {{"--co", "--", "IN"}, kExitUsage, "option --co is ambiguous"},
      {{"-x", "--", "IN"}, kExitUsage, "unknown option -x"},
      {{"--", "IN", "--subtitle"}, kExitUsage, "more than one INPUT given"},
      {{"--subtitle"}, kExitUsage, "option --subtitle needs a value"},
  };
  for (const ParseCase& c : cases) {
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "IN") a = input;
    }
    const test::CliResult r = test::RunCommand(args, program.path());
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    // Completed runs all rewrite the same listing beside the input, so each is checked right after
    // its run, in the SUBTITLE line read back from CP932.
    if (c.status == kExitCompleted) {
      EXPECT_THAT(test::FromCp932(work.Read("Disassembler.asm")), HasSubstr("SUBTITLE                    " + c.expected));
    } else {
      EXPECT_THAT(r.err, HasSubstr("hitaki-cli: " + c.expected + "\n"));
    }
  }
}

}  // namespace
}  // namespace hitaki
