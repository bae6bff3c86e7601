#include "device_fit.h"

#include "baseline_devices.h"
#include "hex_text.h"
#include "messages.h"

namespace hitaki {

namespace {

std::string Hex(std::uint16_t address) {
  std::string text;
  AppendHexDigits(text, address, 4);
  return text + "H";
}

// The places outside program memory where a word of the core has a meaning of its own: ID words,
// device ID, configuration words and data EEPROM (or data flash).
bool SpecialPlace(Core core, const BaselineDevice* baseline, std::uint16_t address) {
  switch (core) {
    case Core::MidRange:
      return (address >= 0x2000 && address <= 0x2008) || (address >= 0x2100 && address <= 0x21FF);
    case Core::Enhanced:
      return (address >= 0x8000 && address <= 0x800B) || (address >= 0xF000 && address <= 0xF3FF);
    case Core::Baseline:
      if (address == kBaselineConfigAddress) return true;
      if (!baseline) return false;
      if (address >= baseline->idFirst && address < baseline->idFirst + 4) return true;
      return baseline->dataFlashLast != 0 && address >= baseline->dataFlashFirst && address <= baseline->dataFlashLast;
  }
  return false;
}

}  // namespace

DeviceFit::DeviceFit(std::string_view deviceName) : device_(deviceName), core_(CoreOf(deviceName)) {
  // The mid-range and enhanced parts' own sizes are not known here: their cores' whole program
  // space counts.
  baseline_ = core_ == Core::Baseline ? FindBaselineDevice(deviceName) : nullptr;
  programEnd_ = core_ == Core::Enhanced   ? 0x8000
                : core_ == Core::MidRange ? 0x2000
                : baseline_               ? baseline_->programWords
                                          : 0x0800;
}

void DeviceFit::Add(std::uint16_t address) {
  if (core_ != Core::Baseline && address == 0x0FFF) word0FFF_ = true;
  if (address == 0x0FFE) word0FFE_ = true;
  if (core_ != Core::Enhanced && address >= 0x8007 && address <= 0x800B) {
    ++enhancedConfig_;
    return;
  }
  if (core_ == Core::Enhanced && address == 0x2007) midRangeConfig_ = true;
  if (address < programEnd_) return;
  if (SpecialPlace(core_, baseline_, address)) return;
  if (beyond_ == 0 || address < firstBeyond_) firstBeyond_ = address;
  ++beyond_;
}

std::vector<std::string> DeviceFit::Warnings() const {
  std::vector<std::string> warnings;
  if (enhancedConfig_ > 0) {
    warnings.push_back(Tr(Message::FitEnhancedConfig, {std::to_string(enhancedConfig_), device_}));
  }
  if (midRangeConfig_) warnings.push_back(Tr(Message::FitMidRangeConfig, {device_}));
  // A 12-bit part's configuration word stands alone at the end of its 2K words; a 14-bit program
  // that fills its memory up to there has a word before it.
  if (word0FFF_ && !word0FFE_) warnings.push_back(Tr(Message::FitBaselineConfig, {device_}));
  if (beyond_ > 0) {
    warnings.push_back(Tr(Message::FitBeyondMemory, {std::to_string(beyond_), Hex(firstBeyond_), device_,
                                                     Hex(static_cast<std::uint16_t>(programEnd_ - 1))}));
  }
  return warnings;
}

}  // namespace hitaki
