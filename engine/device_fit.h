// Whether an image fits the device that a run reads it for. A run never refuses an image: where
// the words stand where the device has no memory, or where another core keeps its configuration
// word, the run goes on and says so, since the listing is then of little use (a PIC16F628A image
// read for a PIC16F1827 gives MOVIW at 2007H).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device_list.h"

namespace hitaki {

class DeviceFit {
 public:
  explicit DeviceFit(std::string_view deviceName);

  // One word of the image, at its word address.
  void Add(std::uint16_t address);

  // What does not fit, a sentence each in the user's language; empty when the image fits.
  std::vector<std::string> Warnings() const;

 private:
  std::string device_;
  Core core_;
  const struct BaselineDevice* baseline_;
  std::uint32_t programEnd_;      // the first word address after program memory as far as it is known
  std::size_t enhancedConfig_ = 0;   // words at 8007-800B on a device of another core
  bool midRangeConfig_ = false;      // a word at 2007 on an enhanced device
  bool word0FFF_ = false;            // the word at 0FFF, and the one before it
  bool word0FFE_ = false;
  std::size_t beyond_ = 0;           // other words where the device has no memory
  std::uint16_t firstBeyond_ = 0;
};

}  // namespace hitaki
