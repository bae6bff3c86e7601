// The register file reader: LoadRegisterTable over the decoded file, the same as a run reads it
// (its section in pieces, loaded from the bytes), then the register names at work in the decoder
// (both banks, the EQU collection). The input is the register file; the device
// is the one of its first section line, so the fuzzer finds sections, else a name from a list.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing.h"
#include "word_step.h"
#include "fuzz_support.h"
#include "register_table.h"
#include "text_codec.h"

namespace {

using namespace hitaki;

constexpr const char* kDevices[] = {"PIC16F84", "PIC16C74", "PIC16C5x", "PIC", ""};

std::string DeviceFor(const TextLines& lines, std::uint32_t hash) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string_view line = lines.line(i);
    if (line.substr(0, 8) == u"DEVICE=P") return "PIC" + Utf16ToUtf8(line.substr(8));
  }
  return kDevices[hash % (sizeof kDevices / sizeof kDevices[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const TextLines lines = SplitLines(DecodeCp932(input));

  RunState state;
  RunLocals locals;
  locals.DeviceName = DeviceFor(lines, fuzz::Hash(input));
  const bool found = LoadRegisterTable(lines, locals.DeviceName, state.registers);

  // The way a run reads the file: a piece at a time, only the device's section kept, then loaded
  // from its bytes. It must load what the decoded lines load.
  RegisterSectionReader reader(locals.DeviceName);
  const std::size_t piece = 1 + fuzz::Hash(input) % 64;
  for (std::size_t at = 0; at < input.size(); at += piece) reader.Take(input.substr(at, piece));
  RegisterTables fromBytes;
  if (LoadRegisterTable(reader.Finish(), locals.DeviceName, fromBytes) != found) {
    fuzz::Fail("the section read from the bytes is found where the decoded lines find none, or the other way");
  }
  if (found && (!std::equal(fromBytes.RegisterNameTable.begin(), fromBytes.RegisterNameTable.end(),
                            state.registers.RegisterNameTable.begin()) ||
                fromBytes.DeviceRegisterList != state.registers.DeviceRegisterList)) {
    fuzz::Fail("the section read from the bytes names other registers than the decoded lines");
  }

  if (!found) {
    for (const std::string& name : state.registers.RegisterNameTable) {
      if (!name.empty()) fuzz::Fail("a failed load changed the tables");
    }
    return 0;
  }
  const RegisterTables& tables = state.registers;
  for (const std::string& name : tables.RegisterNameTable) {
    if (name.empty()) fuzz::Fail("an address has no name after a load");
  }
  if (tables.DeviceRegisterList.size() > kRegisterAddresses) fuzz::Fail("more device registers than addresses");
  for (const std::string& name : tables.DeviceRegisterList) {
    if (!tables.IsDeviceRegister(name)) fuzz::Fail("a listed name is not a device register");
  }

  // Every register of bank 0, then STATUS,RP0 set through whatever STATUS is called here, then
  // every register of bank 1: the names as the decoder reads and collects them.
  RunOptions options;
  fuzz::InputAnswers ui(input);
  std::string text;
  Listing listing(ListingEncoding::Cp932);  // never created: no word here is a configuration word
  WordStep step(state, locals, options, ui, listing);
  auto decode = [&](std::uint16_t bits) {
    step.TakeWord(0x0010, bits, false);
    text.clear();
    AppendInstructionText(text, step.entries[step.entries.size() - 1].instruction(), bits, tables);
    if (text.find_first_of("\r\n") != std::string::npos) fuzz::Fail("a register name broke a line");
  };
  for (std::uint16_t f = 0; f < 0x80; ++f) decode(0x0080 | f);  // MOVWF f
  decode(0x1683);                                              // BSF STATUS,RP0
  for (std::uint16_t f = 0; f < 0x80; ++f) decode(0x0080 | f);
  if (locals.UserRegisterList.size() > kRegisterAddresses) fuzz::Fail("more EQU names than addresses");
  return 0;
}
