// Writes the bash completion of hitaki-cli, made from its option table, to the file named by its
// argument. Run by the build; the result is installed.
#include <fstream>
#include <iostream>

#include "cli_options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hitaki_make_completion OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << hitaki::CliCompletionScript();
  out.close();
  if (!out) {
    std::cerr << "hitaki_make_completion: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
