#include <iostream>

#include "cli.h"
#include "program_folder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const hitaki::ProgramFolderChoice folder = hitaki::ChooseProgramFolder(hitaki::ExecutableFolder());
  return hitaki::RunCli(args, folder.folder, std::cout, std::cerr, folder.problem);
}
