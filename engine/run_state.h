// What a run reads from the main window, and the window-level state that outlives a run.
#pragma once

#include <cstdint>
#include <string>

#include "register_table.h"

namespace hitaki {

enum class ListingEncoding { Cp932, Utf8 };

// The values of the main window's controls that a run reads.
struct RunOptions {
  std::string Combo1;          // the device box's text
  std::string Text1;           // subtitle
  std::string Text2;           // include-file name
  bool FileT1 = false;         // "INHX16" selected; otherwise FileT(0) "INHX8M"
  bool Check4 = false;         // "PICEE"
  int Check1 = 0;              // "Code Protect"
  int Check2 = 0;              // "Power Reset Enable"
  int Check3 = 0;              // "WDT"
  int SelectedOscillator = 0;  // OSCc(0..3): "LP", "XT", "HS", "RC"; -1 when none is selected
  ListingEncoding encoding = ListingEncoding::Cp932;
  // A word that the assemblers would not both write back from its text is written as DW, its text
  // as a comment: the listing then reassembles to the image bit for bit (hitaki-cli --exact-words).
  bool exactWords = false;
};

inline constexpr const char* kOscillatorCaptions[4] = {"LP", "XT", "HS", "RC"};

// The window-level variables. One object lives as long as the program; a run that stops at a
// reported failure hands its counts, bank and register names on to the next run.
struct RunState {
  std::string ProgramFolder;     // ends in "/"
  std::string RegisterFilePath;  // the register file; ProgramFolder + "INC.INC" when empty
  // No program folder could be had: the runs read the built-in register file from memory.
  bool BuiltInRegisters = false;
  std::string InputPath;
  std::string OutputFolder;      // ends in "/" or is empty
  std::string DeviceName;
  std::string Subtitle;
  std::string IncludeFileName;
  int FileType = 0;  // 0 INHX8M, 1 INHX16 (also PICEE)
  std::string OscillatorName = "LP";
  int BankCounter = 0;
  // The counts are never reset while the program runs; 64 bits, so no input can overflow them.
  std::int64_t MessageCount = 0;
  std::int64_t ErrorCount = 0;
  RegisterTables registers;  // RegisterNameTable and DeviceRegisterList

  std::string RegisterFile() const {
    return RegisterFilePath.empty() ? ProgramFolder + "INC.INC" : RegisterFilePath;
  }
};

}  // namespace hitaki
