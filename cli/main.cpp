#include <unistd.h>

#include <cerrno>

#include "cli.h"
#include "program_folder.h"

namespace {

// Standard output and standard error by their descriptors: no C++ stream is made, so a run does
// not set up the streams' locale, whose facets cost every start instructions and fresh pages.
class TerminalOutput : public hitaki::CliOutput {
 public:
  void Out(std::string_view text) override { WriteAll(STDOUT_FILENO, text); }
  void Err(std::string_view text) override { WriteAll(STDERR_FILENO, text); }

 private:
  // As a stream would, a text that cannot be written is dropped.
  static void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::write(fd, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const hitaki::ProgramFolderChoice folder = hitaki::ChooseProgramFolder(hitaki::ExecutableFolder());
  TerminalOutput output;
  return hitaki::RunCli(args, folder.folder, output, folder.problem);
}
