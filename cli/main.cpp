#include <iostream>

#include "cli.h"
#include "program_folder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return hitaki::RunCli(args, hitaki::ProgramFolderFor(hitaki::ExecutableFolder()), std::cout, std::cerr);
}
