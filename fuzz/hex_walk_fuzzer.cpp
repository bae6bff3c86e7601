// One run over an input file in one layout (HITAKI_FUZZ_LAYOUT: 0 INHX8M, 1 INHX16, 2 PICEE): the
// walk, the decoder, the configuration question (answered by the input's bits) and both listing
// files. The input is the file itself; a hash of it picks the device and the window's options.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "disassembler.h"
#include "fuzz_support.h"
#include "hex_reader.h"
#include "register_table.h"
#include "text_codec.h"

#ifndef HITAKI_FUZZ_LAYOUT
#error "HITAKI_FUZZ_LAYOUT must be 0 (INHX8M), 1 (INHX16) or 2 (PICEE)"
#endif

namespace {

using namespace hitaki;

// Names from the device box, one whose power-up timer is active high, and names with no section.
// PIC16F1827, PIC12F1840 and PIC16F1939 have the enhanced core, PIC16F877A the mid-range core's
// banks 2 and 3, from sections of their own.
constexpr const char* kDevices[] = {"PIC16F84",  "PIC16C74",  "PIC16C84",   "PIC16C71",   "PIC16C5x",
                                    "PIC16F83",  "PIC16C65B", "PIC16C62",   "PIC99X99",   "",
                                    "PIC16F1827", "PIC16F877A", "PIC12F1840", "PIC16F1939"};

test::ScratchFolder* scratch = nullptr;

// The built-in register file cut down to the sections of kDevices: each run reads it whole, and
// the other sections would only slow the fuzzer down.
std::string RegisterFileOfTheDevices() {
  std::string out;
  bool keep = false;
  for (const std::string& line : DefaultRegisterFileLines()) {
    if (line.rfind("DEVICE=", 0) == 0) {
      keep = false;
      for (const char* device : kDevices) {
        if (*device && line == SectionLineFor(device)) keep = true;
      }
    }
    if (keep) out += EncodeCp932(line) + "\r\n";
  }
  out += "DEVICE=P16F1827\r\n" + RegisterLine("STATUS", 0x03) + "\r\n" + RegisterLine("BSR", 0x08) + "\r\n" +
         RegisterLine("PCLATH", 0x0A) + "\r\n" + RegisterLine("LATA", 0x10C) + "\r\n" +
         RegisterLine("TOSL", 0xFEE) + "\r\n";
  out += "DEVICE=P12F1840\r\n" + RegisterLine("STATUS", 0x03) + "\r\n" + RegisterLine("BSR", 0x08) + "\r\n" +
         RegisterLine("TRISA", 0x8C) + "\r\n" + RegisterLine("EEDATL", 0x193) + "\r\n";
  out += "DEVICE=P16F1939\r\n" + RegisterLine("STATUS", 0x03) + "\r\n" + RegisterLine("PORTB", 0x0D) + "\r\n" +
         RegisterLine("LATB", 0x10D) + "\r\n" + RegisterLine("LCDCON", 0x791) + "\r\n";
  out += "DEVICE=P16F877A\r\n";
  for (const unsigned bank : {0x000u, 0x080u, 0x100u, 0x180u}) out += RegisterLine("STATUS", bank + 3) + "\r\n";
  out += RegisterLine("EEDATA", 0x10C) + "\r\n" + RegisterLine("EECON1", 0x18C) + "\r\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch = new test::ScratchFolder(test::ScratchFolder::Place::Memory);
  scratch->Write("INC.INC", RegisterFileOfTheDevices());
  std::atexit([] { delete scratch; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::uint32_t h = fuzz::Hash(input);

  RunState state;
  RunRequest request;
  request.registerFile = scratch->path() + "INC.INC";
  request.outputFolder = scratch->path();
  request.inputPath = scratch->Write("in.hex", input);

  RunOptions& options = request.options;
  options.deviceName = kDevices[h % (sizeof kDevices / sizeof kDevices[0])];
  options.inhx16 = HITAKI_FUZZ_LAYOUT == 1;
  options.picee = HITAKI_FUZZ_LAYOUT == 2;
  options.codeProtect = (h >> 8) & 1;
  options.powerUpTimer = (h >> 9) & 1;
  options.watchdogTimer = (h >> 10) & 1;
  options.selectedOscillator = static_cast<int>((h >> 11) % 5) - 1;  // -1: none selected
  if ((h >> 14) & 1) options.subtitle = "sub\ttitle";
  if ((h >> 15) & 1) options.includeFileName = "inc\r\nlude.inc";
  options.exactWords = (h >> 16) & 1;

  fuzz::InputAnswers ui(input);
  const RunOutcome outcome = Disassembler(request, state, ui);
  switch (outcome.kind) {
    case RunOutcome::Completed:
      if (ui.failures != 0) fuzz::Fail("a completed run reported a failure");
      break;
    case RunOutcome::Stopped:
      if (ui.failures != 1) fuzz::Fail("a stopped run did not report exactly one failure");
      break;
    case RunOutcome::FileError:
      // Only an input past the line limit (or longer than such lines can fill) may fail so; every
      // file here can be read and written.
      if (outcome.reason.kind != FileReason::TooManyLines && outcome.reason.kind != FileReason::TooLong) {
        fuzz::Fail(EnglishFileError(outcome).c_str());
      }
      return 0;
  }
  // Whatever the input, the listing's lines stay whole: CR LF and nothing else ends a line.
  const std::string asmText = scratch->Read("Disassembler.asm");
  const std::string opaText = scratch->Read("Disassembler.opa");
  if (!fuzz::LinesIntact(asmText)) fuzz::Fail("Disassembler.asm has a broken line");
  if (!fuzz::LinesIntact(opaText)) fuzz::Fail("Disassembler.opa has a broken line");
  // The two files are written line for line together.
  if (std::count(asmText.begin(), asmText.end(), '\n') != std::count(opaText.begin(), opaText.end(), '\n')) {
    fuzz::Fail("Disassembler.asm and Disassembler.opa differ in their number of lines");
  }
  if (outcome.kind == RunOutcome::Completed && !asmText.ends_with("END\r\n")) {
    fuzz::Fail("a completed Disassembler.asm does not end with END");
  }
  return 0;
}
