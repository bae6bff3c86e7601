// The import of an include file: ReadHeaderSection over the decoded header, under a file name that
// the input's hash picks, then the section appended to the built-in register file as an import
// writes it and read back as a run reads it. A section that is taken must load its device with
// every register it names, leave the built-in sections as they were, and never break a line; a
// refusal must say why in a message of bounded length, however long the names in the header.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import_header.h"
#include "register_table.h"
#include "text_codec.h"

// The register library alone, without the tests' support and the whole program behind it: what
// the other targets take from fuzz_support.h is the two helpers here.
namespace {
namespace fuzz {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// FNV-1a over the input: picks the header's file name.
std::uint32_t Hash(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// True when every CR in `bytes` starts a CR LF and every LF ends one: no line was broken.
bool LinesIntact(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace fuzz

using namespace hitaki;

// One name of each core, and names that no device can have.
constexpr const char* kHeaderNames[] = {"p16f877a.inc", "/h/p16f1939.inc", "p10f200.inc", "P12F675.INC",
                                        "p16c54.inc",   "p$(x).inc",       "p.inc"};

// What must load the same before and after a section is appended: built-in devices.
constexpr const char* kBuiltInDevices[] = {"PIC16F84", "PIC16C74B", "PIC16C5x"};

bool SameNames(const RegisterTables& a, const RegisterTables& b) {
  for (std::size_t address = 0; address < kRegisterAddresses; ++address) {
    if (a.RegisterNameTable[address] != b.RegisterNameTable[address]) return false;
  }
  return a.DeviceRegisterList == b.DeviceRegisterList;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view path = kHeaderNames[fuzz::Hash(input) % (sizeof kHeaderNames / sizeof kHeaderNames[0])];

  HeaderSection section;
  std::string error;
  if (!ReadHeaderSection(SplitLines(DecodeCp932(input)), path, section, error)) {
    if (error.empty()) fuzz::Fail("a refused header gives no reason");
    // The file's name and one name of the header at most, each shown cut: a hostile header's
    // 10 MB name must not reach a message whole.
    if (error.size() > 600) fuzz::Fail("the reason of a refusal is longer than its names shown cut");
    if (error.find_first_of("\r\n") != std::string::npos) fuzz::Fail("the reason of a refusal breaks a line");
    return 0;
  }

  const std::string device = "PIC" + section.sectionLine.substr(8);
  if (section.sectionLine != SectionLineFor(device)) fuzz::Fail("the section line is not the one a run looks for");
  if (section.registerLines.empty()) fuzz::Fail("a section was taken without a register");
  if (section.registerLines.size() != section.fromHeader + section.mirrored) {
    fuzz::Fail("the register lines are not the header's and the repeated core registers");
  }
  for (const std::string& line : section.registerLines) {
    if (line.find_first_of("\r\n") != std::string::npos) fuzz::Fail("a register line breaks a line");
  }

  // Appended to the built-in file as an import writes it, and read back as a run reads it.
  const std::string builtIn = DefaultRegisterFileBytes();
  const std::string written = AppendSection(builtIn, section);
  if (written.compare(0, builtIn.size(), builtIn) != 0) fuzz::Fail("the import changed the file's own bytes");
  if (!fuzz::LinesIntact(written)) fuzz::Fail("the register file's lines are broken");
  RegisterTables imported;
  if (!LoadRegisterTable(written, device, imported)) fuzz::Fail("the imported section is not found");
  // Each register line counts, up to the most that a section keeps.
  if (imported.DeviceRegisterList.size() != std::min<std::size_t>(section.registerLines.size(), kRegisterAddresses)) {
    fuzz::Fail("the imported section loads another number of registers than it holds: a name ended it early");
  }
  for (const std::string& name : imported.DeviceRegisterList) {
    if (ReadElsewhere(name)) fuzz::Fail("a name that the register file or the listing reads otherwise was taken");
  }
  for (const char* other : kBuiltInDevices) {
    RegisterTables before;
    RegisterTables after;
    if (LoadRegisterTable(builtIn, other, before) != LoadRegisterTable(written, other, after) ||
        !SameNames(before, after)) {
      fuzz::Fail("the import changed a built-in section");
    }
  }
  // The section alone, as a run that may not write the register file reads it from memory.
  RegisterTables inMemory;
  if (!LoadRegisterTable(AppendSection(std::string(), section), device, inMemory) || !SameNames(inMemory, imported)) {
    fuzz::Fail("the section read from memory names other registers than the written one");
  }
  return 0;
}
