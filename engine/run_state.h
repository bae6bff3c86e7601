// What a caller hands a run (the files and the main window's controls), and the state that
// outlives a run.
#pragma once

#include <cstdint>
#include <string>

#include "register_table.h"

namespace hitaki {

enum class ListingEncoding { Cp932, Utf8 };

// How the listing files' lines end: CR LF, as the assemblers' own files on the chip maker's
// platform do, or LF, as Unix editors expect.
enum class LineEnds { CrLf, Lf };

// The values of the main window's controls that a run reads.
struct RunOptions {
  std::string deviceName;       // the device box's text, as typed
  std::string subtitle;         // the listing's subtitle; empty for the default
  std::string includeFileName;  // the listing's include file; empty for the device's own
  bool inhx16 = false;          // the file type "INHX16" is chosen; otherwise "INHX8M"
  bool picee = false;           // "PICEE": a PIC16C84-style image with EEPROM data
  bool codeProtect = false;     // "Code Protect": _CP_ON in the composed configuration line
  bool powerUpTimer = false;    // "Power Reset Enable": _PWRTE_ON
  bool watchdogTimer = false;   // "WDT": _WDT_ON
  int selectedOscillator = 0;   // 0..3: "LP", "XT", "HS", "RC"; -1 when none is selected
  ListingEncoding encoding = ListingEncoding::Cp932;
  LineEnds lineEnds = LineEnds::CrLf;
  // A word that the assemblers would not both write back from its text is written as DW, its text
  // as a comment: the listing then reassembles to the image bit for bit (hitaki-cli --exact-words).
  bool exactWords = false;
};

inline constexpr const char* kOscillatorCaptions[4] = {"LP", "XT", "HS", "RC"};

// The caption of the selected oscillator option, or `current` when none is selected.
inline std::string OscillatorNameFrom(const RunOptions& options, const std::string& current) {
  const int i = options.selectedOscillator;
  return i >= 0 && i < 4 ? kOscillatorCaptions[i] : current;
}

// How many threads write a long body (the listing is the same either way): Auto leaves it to the
// machine's load (TwoThreadsPay); tests and measurements fix it.
enum class RunThreads { Auto, One, Two };

// One run's request: which files, and the window's controls as they stand.
struct RunRequest {
  std::string inputPath;
  std::string outputFolder;  // ends in "/" or is empty
  std::string registerFile;  // the register file to read
  // No program folder could be had: the run reads the built-in register file from memory.
  bool builtInRegisters = false;
  // The device's section from an import that left the register file as it was (code page 932
  // lines, the section line first): the run reads it when the register file has no section.
  std::string sectionInMemory;
  RunOptions options;
  RunThreads threads = RunThreads::Auto;
  // The run's calls to the file system beside its listing files (run_disk.h); none: the real disk.
  const class RunDisk* disk = nullptr;
};

// What outlives a run. One object lives as long as the program; a run that stops at a reported
// failure hands its counts, bank, register names and oscillator name on to the next run.
struct RunState {
  std::string oscillatorName = "LP";
  int bankCounter = 0;
  // The counts are never reset while the program runs; 64 bits, so no input can overflow them.
  std::int64_t messageCount = 0;
  std::int64_t errorCount = 0;
  RegisterTables registers;  // RegisterNameTable and DeviceRegisterList
};

}  // namespace hitaki
