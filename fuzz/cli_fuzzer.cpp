// A whole hitaki-cli run in a scratch folder. The input is text: one argument a line up to the
// first empty line, then the bytes of the input file "in.hex". A line "ini:TEXT" adds the line TEXT
// to the settings file in the program's folder instead, a line "inc:TEXT" to its register file
// (which then starts from those lines, with two backups of an earlier one beside it, so start-up's
// backup takes the third name). Without "inc:" lines the register file is the built-in one with
// sections for two enhanced devices, PIC12F1840 and PIC16F1939. The folder "blocked" holds a
// folder Disassembler.asm, so a run into it cannot create its listing; the process may write no
// file beyond 1.5 MB, so a long listing meets a write failure. Every path the arguments name is kept
// inside the working folder of the scratch folder: "/" becomes "_" and the working folder's path
// goes in front.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "cli_options.h"
#include "register_table.h"
#include "fuzz_support.h"

namespace {

using namespace hitaki;

test::ScratchFolder* scratch = nullptr;
std::string work;     // the working folder: in.hex, the listings, the folder "out"
std::string program;  // the program's folder: INC.INC, Disassembler.ini

// The built-in register file and a section for each of two enhanced devices, so that runs under
// their names get past the register section to the enhanced core's walk and body.
std::string ProgramRegisterFile() {
  std::string out = DefaultRegisterFileBytes();
  out += "DEVICE=P12F1840\r\n" + RegisterLine("INDF0", 0x00) + "\r\n" + RegisterLine("STATUS", 0x03) + "\r\n" +
         RegisterLine("BSR", 0x08) + "\r\n" + RegisterLine("PORTA", 0x0C) + "\r\n" + RegisterLine("TRISA", 0x8C) +
         "\r\n" + RegisterLine("LATA", 0x10C) + "\r\n" + RegisterLine("EEDATL", 0x193) + "\r\n";
  out += "DEVICE=P16F1939\r\n" + RegisterLine("STATUS", 0x03) + "\r\n" + RegisterLine("BSR", 0x08) + "\r\n" +
         RegisterLine("PORTB", 0x0D) + "\r\n" + RegisterLine("TRISB", 0x8D) + "\r\n" + RegisterLine("LATB", 0x10D) +
         "\r\n" + RegisterLine("LCDCON", 0x791) + "\r\n" + RegisterLine("STATUS_SHAD", 0xFE4) + "\r\n";
  return out;
}
const std::string programRegisters = ProgramRegisterFile();

std::string Confined(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '_';
  }
  return work + path;
}

// From the command's own option table, resolved as its parser resolves a name ("--out" too).
bool TakesPath(std::string_view flag) {
  const CliOption* option = FindCliOption(flag);
  return option && (option->value == CliValue::Folder || option->value == CliValue::File ||
                    option->value == CliValue::Header);
}
bool TakesValue(std::string_view flag) {
  const CliOption* option = FindCliOption(flag);
  return option && option->value != CliValue::None;
}

// The arguments as given, with every path confined to the working folder.
std::vector<std::string> ConfinedArgs(const std::vector<std::string>& raw) {
  std::vector<std::string> args;
  bool positionalOnly = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::string& a = raw[i];
    if (positionalOnly || a.size() < 2 || a[0] != '-') {  // "-" is a file name too
      args.push_back(Confined(a));
      continue;
    }
    const std::size_t eq = a.find('=');
    const std::string flag = a.substr(0, eq);
    if (eq != std::string::npos) {
      args.push_back(TakesPath(flag) ? flag + "=" + Confined(a.substr(eq + 1)) : a);
      continue;
    }
    args.push_back(a);
    if (a == "--") positionalOnly = true;
    if ((TakesPath(a) || TakesValue(a)) && i + 1 < raw.size()) {
      ++i;
      args.push_back(TakesPath(a) ? Confined(raw[i]) : raw[i]);
    }
  }
  return args;
}

void Remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch = new test::ScratchFolder(test::ScratchFolder::Place::Memory);
  work = scratch->path() + "work/";
  program = scratch->path() + "program/";
  std::filesystem::create_directories(work + "out");
  std::filesystem::create_directories(work + "blocked/Disassembler.asm");
  std::filesystem::create_directories(program);
  const rlimit limit{std::size_t{3} << 19, std::size_t{3} << 19};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::atexit([] { delete scratch; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A write past the file size limit fails with EFBIG, as the command itself ignores SIGXFSZ
  // (libFuzzer puts a handler of its own in place after the initialization).
  ::signal(SIGXFSZ, SIG_IGN);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> raw;
  std::string ini;
  std::string inc;
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t end = input.find('\n', pos);
    const std::string_view line = input.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? input.size() : end + 1;
    if (line.empty()) break;
    if (line.substr(0, 4) == "ini:") {
      ini.append(line.substr(4)).append("\r\n");
    } else if (line.substr(0, 4) == "inc:") {
      inc.append(line.substr(4)).append("\r\n");
    } else {
      raw.emplace_back(line);
    }
  }
  const std::string_view file = input.substr(pos);

  // Nothing from an earlier input stays behind, so each input runs alone.
  for (const std::string& folder : {work, work + "out/"}) {
    Remove(folder + "Disassembler.asm");
    Remove(folder + "Disassembler.opa");
  }
  scratch->Write("work/in.hex", file);
  // An import appends to the program's register file, start-up replaces it and keeps backups:
  // start each input from its own register file and no backup but those it asks for.
  for (const char* backup : {"INC.INC.bak", "INC.INC.bak1", "INC.INC.bak2", "INC.INC.bak3"}) Remove(program + backup);
  if (inc.empty()) {
    scratch->Write("program/INC.INC", programRegisters);
  } else {
    scratch->Write("program/INC.INC", inc);
    scratch->Write("program/INC.INC.bak", "kept");
    scratch->Write("program/INC.INC.bak1", "kept");
  }
  if (ini.empty()) {
    Remove(program + "Disassembler.ini");
  } else {
    scratch->Write("program/Disassembler.ini", ini);
  }

  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCli(ConfinedArgs(raw), program, out, err);
  switch (status) {
    case kExitCompleted:
      break;
    case kExitStopped:
    case kExitUsage:
    case kExitFileError:
      if (err.str().rfind("hitaki-cli: ", 0) != 0) fuzz::Fail("a failure without its message");
      break;
    default:
      fuzz::Fail("an exit status outside 0-3");
  }
  // Start-up may only have put the defaults in place of settings it could not use, and said so.
  const std::string iniAfter = scratch->Read("program/Disassembler.ini");
  if (!ini.empty() && iniAfter != ini) {
    if (iniAfter != "0\r\nPIC16F84\r\nLP\r\n") fuzz::Fail("the settings file holds neither its text nor the defaults");
    if (err.str().find("wrote the default settings file") == std::string::npos) {
      fuzz::Fail("the settings file was reset without a word");
    }
  }
  if (status == kExitCompleted && out.str().find("Wrote ") != std::string::npos) {
    for (const std::string& folder : {std::string("work/"), std::string("work/out/")}) {
      const std::string listing = scratch->Read(folder + "Disassembler.asm");
      if (!fuzz::LinesIntact(listing)) fuzz::Fail("Disassembler.asm has a broken line");
    }
  }
  return 0;
}
