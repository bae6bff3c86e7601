// The device list: the 28 devices that the built-in register file describes and whose
// configuration word the program reads bit by bit. The device box offers them in this order (the
// list is not sorted); any other name may still be typed.
#pragma once

#include <array>
#include <string_view>

#include "baseline_devices.h"

namespace hitaki {

inline constexpr std::array<std::string_view, 28> kDeviceList = {
    "PIC16F84",  "PIC16C84",  "PIC16C5x",  "PIC16C61",  "PIC16C62",  "PIC16C62B", "PIC16C63",
    "PIC16C63A", "PIC16C64",  "PIC16C64A", "PIC16C65",  "PIC16C65A", "PIC16C65B", "PIC16C66",
    "PIC16C67",  "PIC16C70",  "PIC16C71",  "PIC16C71A", "PIC16C72",  "PIC16C72A", "PIC16C73",
    "PIC16C73A", "PIC16C74",  "PIC16C74A", "PIC16C74B", "PIC16C76",  "PIC16C77",  "PIC16F83"};

// True when `deviceName` is exactly one of the list (case and all).
constexpr bool IsListedDevice(std::string_view deviceName) {
  for (const std::string_view listed : kDeviceList) {
    if (listed == deviceName) return true;
  }
  return false;
}

// The longest name that a device can have; the chip maker's longest are about 15 characters.
inline constexpr std::size_t kLongestDeviceName = 32;

// True when `name` is one that a device can have: ASCII letters and digits, and the "_" and "-"
// that some part names hold, at most kLongestDeviceName of them, the first a letter or a digit. The
// device names that a program offers (--list-devices, the completion, the device box) and those
// that an import forms from a file name are all of this set: a name from a file that a user did
// not write may hold "$(...)", a quote, a control character or a path.
constexpr bool IsDeviceName(std::string_view name) {
  if (name.empty() || name.size() > kLongestDeviceName) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && (i == 0 || (c != '_' && c != '-'))) return false;
  }
  return true;
}

// The instruction set a device runs. The enhanced mid-range core has the same 14-bit words with
// 49 instructions, 32 register banks chosen by MOVLB, up to 32K words of program and its ID and
// configuration words at 8000H; the baseline core has 12-bit words with 33 instructions, pages of
// 512 words chosen by STATUS bits and banks of 32 registers; every other device has the mid-range
// core.
enum class Core { MidRange, Enhanced, Baseline };

// The bits of a program word on `core`: 12 on the baseline core, 14 on the others.
constexpr int BitsPerWord(Core core) { return core == Core::Baseline ? 12 : 14; }

// The core of a device, by its name as the chip maker numbers it: the parts of the baseline table
// (kBaselineDevices: every 12-bit part that gputils knows, PICMCV08A and the generic PIC16C5x
// among them, in any case) are baseline; PIC12F1nnn and PIC16F1nnn (three digits or more after
// the 1, any suffix after them) and their LF twins are enhanced, which holds for every enhanced
// part that gputils knows and for none of its mid-range ones. Like the register file's section,
// that rule reads the name from its 4th character on, case and all.
constexpr Core CoreOf(std::string_view deviceName) {
  if (FindBaselineDevice(deviceName)) return Core::Baseline;
  if (deviceName.size() < 3) return Core::MidRange;
  std::string_view rest = PartNumber(deviceName);
  if (rest.substr(0, 2) != "12" && rest.substr(0, 2) != "16") return Core::MidRange;
  rest.remove_prefix(2);
  if (!rest.empty() && rest[0] == 'L') rest.remove_prefix(1);
  if (rest.substr(0, 2) != "F1") return Core::MidRange;
  rest.remove_prefix(2);
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  return digits >= 3 ? Core::Enhanced : Core::MidRange;
}

}  // namespace hitaki
