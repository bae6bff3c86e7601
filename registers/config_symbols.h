// The configuration symbols of the devices of the device list, as their assembler headers define
// them. A symbolic __CONFIG line names one symbol for each of code protection, watchdog, power-up
// timer and oscillator; the assembler ANDs their values, so every bit the line does not name is 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "baseline_devices.h"

namespace hitaki {

struct ConfigSymbols {
  std::string_view cpOnName;  // "_CP_ON", or "_CP_ALL" where the header has no _CP_ON
  std::uint16_t cpOn, cpOff;
  std::uint16_t wdtOn, wdtOff;
  std::uint16_t pwrteOn, pwrteOff;
  std::uint16_t osc[4];  // _LP_OSC, _XT_OSC, _HS_OSC, _RC_OSC
  bool hasPwrte;         // false: the header defines no _PWRTE_ON and _PWRTE_OFF
};

// The values are copied from gputils' headers (/usr/share/gputils/header/p16f84.inc and the
// others named below, gputils 1.4). Devices whose headers hold the same values share a row.

// p16f84.inc, p16f83.inc: full protection clears bits 13 to 4.
inline constexpr ConfigSymbols kF84Symbols = {
    "_CP_ON", 0x000F, 0x3FFF, 0x3FFF, 0x3FFB, 0x3FF7, 0x3FFF, {0x3FFC, 0x3FFD, 0x3FFE, 0x3FFF}, true};
// p16c84.inc, p16c61.inc, p16c71.inc: one protection bit, the power-up timer active high.
inline constexpr ConfigSymbols kC84Symbols = {
    "_CP_ON", 0x3FEF, 0x3FFF, 0x3FFF, 0x3FFB, 0x3FFF, 0x3FF7, {0x3FFC, 0x3FFD, 0x3FFE, 0x3FFF}, true};
// p16c62.inc, p16c64.inc, p16c65.inc, p16c73.inc, p16c74.inc: two protection bits (_CP_75 and
// _CP_50 between), the power-up timer active high, and bit 6 clear in every symbol.
inline constexpr ConfigSymbols kC74Symbols = {
    "_CP_ALL", 0x3F8F, 0x3FBF, 0x3FBF, 0x3FBB, 0x3FBF, 0x3FB7, {0x3FBC, 0x3FBD, 0x3FBE, 0x3FBF}, true};
// p16c74a.inc and the other later parts: protection in three bit pairs, bit 6 brown-out reset
// (_BODEN_OFF), which the symbolic line does not name.
inline constexpr ConfigSymbols kC74aSymbols = {
    "_CP_ALL", 0x00CF, 0x3FFF, 0x3FFF, 0x3FFB, 0x3FF7, 0x3FFF, {0x3FFC, 0x3FFD, 0x3FFE, 0x3FFF}, true};
// p16c5x.inc (its first set, the PIC16C54 to PIC16C57): a 12-bit word and no power-up timer, so
// no symbolic line of the listing's form gives a word back.
inline constexpr ConfigSymbols kC5xSymbols = {
    "_CP_ON", 0x0FF7, 0x0FFF, 0x0FFF, 0x0FFB, 0, 0, {0x0FFC, 0x0FFD, 0x0FFE, 0x0FFF}, false};

struct DeviceConfigSymbols {
  std::string_view device;
  const ConfigSymbols* symbols;
};

// Every device of the list that has a header; the PIC16C70 and PIC16C71A have none.
inline constexpr DeviceConfigSymbols kDeviceConfigSymbols[] = {
    {"PIC16F84", &kF84Symbols},   {"PIC16F83", &kF84Symbols},   {"PIC16C84", &kC84Symbols},
    {"PIC16C61", &kC84Symbols},   {"PIC16C71", &kC84Symbols},   {"PIC16C62", &kC74Symbols},
    {"PIC16C64", &kC74Symbols},   {"PIC16C65", &kC74Symbols},   {"PIC16C73", &kC74Symbols},
    {"PIC16C74", &kC74Symbols},   {"PIC16C62B", &kC74aSymbols}, {"PIC16C63", &kC74aSymbols},
    {"PIC16C63A", &kC74aSymbols}, {"PIC16C64A", &kC74aSymbols}, {"PIC16C65A", &kC74aSymbols},
    {"PIC16C65B", &kC74aSymbols}, {"PIC16C66", &kC74aSymbols},  {"PIC16C67", &kC74aSymbols},
    {"PIC16C72", &kC74aSymbols},  {"PIC16C72A", &kC74aSymbols}, {"PIC16C73A", &kC74aSymbols},
    {"PIC16C74A", &kC74aSymbols}, {"PIC16C74B", &kC74aSymbols}, {"PIC16C76", &kC74aSymbols},
    {"PIC16C77", &kC74aSymbols},  {"PIC16C5x", &kC5xSymbols},
};

// The symbols of `deviceName` (exact case), or nullptr.
constexpr const ConfigSymbols* ConfigSymbolsOf(std::string_view deviceName) {
  for (const DeviceConfigSymbols& d : kDeviceConfigSymbols) {
    if (d.device == deviceName) return d.symbols;
  }
  return nullptr;
}

// The mid-range devices whose gputils header lacks a symbol of the window options' __CONFIG line
// as it stands by default (_CP_OFF & _WDT_OFF & _PWRTE_OFF & _LP_OSC): no _WDT_OFF or no _LP_OSC,
// and on the PIC14000 no _CP_OFF. By the name from its 4th character, as LIST P= gives it to the
// assembler.
inline constexpr std::string_view kWithoutWindowConfigSymbols[] = {
    "10F320", "10F322", "10LF320", "10LF322", "12F752",  "12HV752",  "14000",   "16C745",
    "16C765", "16F720", "16F721",  "16F753",  "16HV753", "16LF720", "16LF721",
};

// False for a device whose header does not define the symbols of the window options' line.
constexpr bool HasWindowConfigSymbols(std::string_view deviceName) {
  const std::string_view name = PartNumber(deviceName);
  for (const std::string_view without : kWithoutWindowConfigSymbols) {
    if (without == name) return false;
  }
  return true;
}

}  // namespace hitaki
