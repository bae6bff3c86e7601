// The configuration word's __CONFIG line: from the word's own bits, or from the window's options
// when the user prefers them (the question the run asks for the mid-range word at 2007).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device_list.h"
#include "run_state.h"
#include "user_interface.h"

namespace hitaki {

// The __CONFIG line from the window's options and `oscillatorName` (OscillatorNameFrom). Code
// protection is named as the device's header names it (_CP_ALL on the PIC16C74). On a part whose
// header lacks the options' symbols (HasWindowConfigSymbols) the options are the word's value
// ("__CONFIG 02007H, 03FFBH").
std::string ComposeConfigLine(const RunOptions& options, std::string_view deviceName, std::string_view oscillatorName);

// The __CONFIG line from a configuration word at `address` (2007, or 2008 outside the device
// list; 8007 to 800B on the enhanced core): CP, WDT, PWRTE and the oscillator for a device of the
// device list when those symbols give the word back, otherwise the address and the word's 14 bits
// ("__CONFIG 02007H, 03FEDH").
std::string ComposeConfigLine(std::uint16_t address, std::uint16_t bits, const std::string& deviceName);

// The __CONFIG line of a baseline configuration word (at 0FFF), its low 12 bits: one symbol of each
// setting of the device's header, in the header's order and the first of a setting's names, when
// the symbols ANDed give the word back; otherwise the address and the value
// ("__CONFIG 00FFFH, 00FF9H"), as for a part without symbols (the generic PIC16C5x).
std::string ComposeBaselineConfigLine(const BaselineDevice& device, std::uint16_t bits);

// The __CONFIG line of the configuration word at `address`. For the mid-range word at 2007 it asks
// the user through `ui` whether the window's options win; they then give the line, and the
// window's oscillator option outlives the run in `state`. Every other configuration word (the
// second at 2008, the enhanced and baseline cores', whose bits the window's options do not name)
// gives its own.
std::string ConfigLineOf(Core core, std::uint16_t address, std::uint16_t bits, const std::string& deviceName,
                         RunState& state, const RunOptions& options, UserInterface& ui);

}  // namespace hitaki
