// Times whole commands, alternating them run by run, and the floor of a listing run: writing the
// two listing files' bytes with one write each. One line per measurement goes to stdout:
// LABEL <TAB> RUN <TAB> NANOSECONDS <TAB> PEAK_KB (the floor's peak is the timer's own, "-").
//
// Usage: hitaki_bench_timer RUNS PLAN
// PLAN holds one command a line, fields separated by TABs:
//   LABEL <TAB> STDOUT_FILE <TAB> PROGRAM <TAB> ARG...   a process; STDOUT_FILE "-" for /dev/null
//   LABEL <TAB> @floor <TAB> FOLDER <TAB> FILE...        write each FILE's bytes into FOLDER
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string label;
  std::string stdoutPath;
  std::vector<std::string> argv;  // for a process
  // For the floor: the target paths and the bytes they get.
  std::vector<std::string> floorPaths;
  std::vector<std::string> floorBytes;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "hitaki_bench_timer: %s\n", what.c_str());
  std::exit(1);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<Command> ReadSpec(const std::string& path) {
  std::vector<Command> commands;
  std::istringstream plan(ReadWhole(path));
  std::string line;
  while (std::getline(plan, line)) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() < 3) Fail("a plan line needs a label, an output and a program: " + line);
    Command c{fields[0], fields[1], {}, {}, {}};
    if (c.stdoutPath == "@floor") {
      for (std::size_t i = 3; i < fields.size(); ++i) {
        const std::size_t slash = fields[i].rfind('/');
        c.floorPaths.push_back(fields[2] + "/" + fields[i].substr(slash + 1));
        c.floorBytes.push_back(ReadWhole(fields[i]));
      }
    } else {
      c.argv.assign(fields.begin() + 2, fields.end());
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

// Runs a process to its end; gives its peak resident set in KB.
long RunProcess(const Command& c) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = c.stdoutPath == "-" ? "/dev/null" : c.stdoutPath;
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    Fail("cannot start " + c.argv[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail("wait4 failed");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(c.label + " did not complete");
  return usage.ru_maxrss;
}

// One write a file, as a program that had the listing ready in memory would do it at best.
void WriteFloor(const Command& c) {
  for (std::size_t i = 0; i < c.floorPaths.size(); ++i) {
    const int fd = ::open(c.floorPaths[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("cannot create " + c.floorPaths[i]);
    const std::string& bytes = c.floorBytes[i];
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) Fail("cannot write " + c.floorPaths[i]);
      done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) Fail("cannot close " + c.floorPaths[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: hitaki_bench_timer RUNS PLAN\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::vector<Command> commands = ReadSpec(argv[2]);
  if (runs < 1 || commands.empty()) Fail("nothing to time");
  // Each run starts with the next command, so no command always follows the same one.
  for (int run = 0; run < runs; ++run) {
    for (std::size_t j = 0; j < commands.size(); ++j) {
      const Command& c = commands[(run + j) % commands.size()];
      const auto start = std::chrono::steady_clock::now();
      long peak = -1;
      if (c.argv.empty()) {
        WriteFloor(c);
      } else {
        peak = RunProcess(c);
      }
      const auto elapsed = std::chrono::steady_clock::now() - start;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
      if (peak < 0) {
        std::printf("%s\t%d\t%lld\t-\n", c.label.c_str(), run, static_cast<long long>(ns.count()));
      } else {
        std::printf("%s\t%d\t%lld\t%ld\n", c.label.c_str(), run, static_cast<long long>(ns.count()), peak);
      }
    }
  }
  return 0;
}
