#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "cli.h"
#include "program_folder.h"
#include "temporary_files.h"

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

// Maps the program's own code and read-only data into the process at once. Each first touch of a
// 4 KB page of them is otherwise a page fault of its own (the kernel maps a few neighbours with
// it), and on the virtual machines this program runs on a fault costs 10 to 15 µs; one request
// for the whole segments costs less than the dozen faults a run takes there. A kernel that does
// not know the request refuses it, and the pages come by faults as before.
int PopulateReadOnlySegments(dl_phdr_info* info, std::size_t, void*) {
#ifdef MADV_POPULATE_READ
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
    const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
    const std::uintptr_t start = begin & ~std::uintptr_t{4095};
    ::madvise(reinterpret_cast<void*>(start), begin + segment.p_memsz - start, MADV_POPULATE_READ);
  }
#else
  (void)info;
#endif
  return 1;  // the program itself is the first object listed: the libraries are left alone
}

}  // namespace

int main(int argc, char** argv) {
  dl_iterate_phdr(PopulateReadOnlySegments, nullptr);
  hitaki::RemoveTemporaryFilesOnEndingSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const hitaki::ProgramFolderChoice folder = hitaki::ChooseProgramFolder(hitaki::ExecutableFolder());
  TerminalOutput output;
  return hitaki::RunCli(args, folder.folder, output, folder.problem);
}
