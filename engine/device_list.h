// The device list: the 28 devices that the built-in register file describes and whose
// configuration word the program reads bit by bit. The device box offers them in this order (the
// list is not sorted); any other name may still be typed.
#pragma once

#include <array>
#include <string_view>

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

}  // namespace hitaki
