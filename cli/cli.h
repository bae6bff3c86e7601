// The headless command: one process, one run, the main window's controls given as flags.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace hitaki {

// Exit statuses of hitaki-cli.
enum ExitStatus {
  kExitCompleted = 0,  // the run completed
  kExitStopped = 1,    // the run stopped at a failure it reports itself
  kExitUsage = 2,      // bad usage
  kExitFileError = 3,  // an input, output or register file that cannot be read or written
};

// Where the command's text goes: standard output's and standard error's, each message whole as
// soon as it is made.
class CliOutput {
 public:
  virtual ~CliOutput() = default;
  virtual void Out(std::string_view text) = 0;
  virtual void Err(std::string_view text) = 0;
};

// Runs the command with its arguments (without the program's name). The program's folder holds
// the default register file and the settings file that gives the defaults. An empty
// `programFolder` means there is none, for the reason `folderProblem`: a run then says so and uses
// the built-in register names and the default settings.
int RunCli(const std::vector<std::string>& args, const std::string& programFolder, CliOutput& output,
           const std::string& folderProblem = {});

// The same, its text into two streams.
int RunCli(const std::vector<std::string>& args, const std::string& programFolder, std::ostream& out,
           std::ostream& err, const std::string& folderProblem = {});

}  // namespace hitaki
