#include "config_word.h"

#include "config_symbols.h"
#include "hex_text.h"
#include "instruction_table.h"
#include "messages.h"

namespace hitaki {
namespace {

constexpr const char* kOnOff[2] = {"OFF", "ON"};

}  // namespace

std::string ComposeConfigLine(const RunOptions& options, std::string_view deviceName, std::string_view oscillatorName) {
  if (!HasWindowConfigSymbols(deviceName)) {
    // The header lacks the options' symbols, which gpasm would refuse: the options as the word's
    // value, the bits the symbols clear on the parts that have them (code protection bit 4, the
    // power-up timer bit 3, both active low; the watchdog bit 2; the oscillator bits 1 and 0, LP
    // to RC), which the chip reads the same.
    unsigned word = 0x3FE0u | (options.codeProtect ? 0u : 0x10u) | (options.powerUpTimer ? 0u : 0x08u) |
                    (options.watchdogTimer ? 0x04u : 0u);
    for (unsigned i = 0; i < 4; ++i) {
      if (oscillatorName == kOscillatorCaptions[i]) word |= i;
    }
    std::string line = "__CONFIG                  ";
    AppendHex(line, "0", 0x2007, 4, "H, ");
    AppendHex(line, "0", word, 4, "H");
    return line;
  }
  // Full protection has the name the device's header gives it: _CP_ON exists on few of them.
  std::string_view cp = "_CP_OFF";
  if (options.codeProtect) {
    const ConfigSymbols* symbols = ConfigSymbolsOf(deviceName);
    cp = symbols ? symbols->cpOnName : "_CP_ON";
  }
  return std::string("__CONFIG                  ") + std::string(cp) + " & _WDT_" + kOnOff[options.watchdogTimer ? 1 : 0] +
         " & _PWRTE_" + kOnOff[options.powerUpTimer ? 1 : 0] + " & _" + std::string(oscillatorName) + "_OSC";
}

std::string ComposeConfigLine(std::uint16_t address, std::uint16_t bits, const std::string& deviceName) {
  const unsigned word = bits & 0x3FFFu;
  const std::string directive = "__CONFIG                  ";
  if (IsListedDevice(deviceName)) {
    const ConfigSymbols* s = ConfigSymbolsOf(deviceName);
    if (!s) {
      // No header to check the symbols against: the bits read one by one.
      const unsigned cp = 1 - ((word >> 4) & 1);  // code protection is active low
      const unsigned wdt = (word >> 2) & 1;
      const unsigned pwrte = 1 - ((word >> 3) & 1);
      return directive + "_CP_" + kOnOff[cp] + " & _WDT_" + kOnOff[wdt] + " & _PWRTE_" + kOnOff[pwrte] +
             " & _" + kOscillatorCaptions[word & 3] + "_OSC";
    }
    if (s->hasPwrte) {
      // Each symbol chosen by the bit that tells its two values apart; the line stands only when
      // the assembler's AND of the four gives the word back (not so for partial protection, a
      // cleared brown-out bit or any other bit the line does not name).
      const bool cp = ((word ^ s->cpOn) & 0x10) == 0;
      const bool wdt = ((word ^ s->wdtOn) & 0x04) == 0;
      const bool pwrte = ((word ^ s->pwrteOn) & 0x08) == 0;
      const unsigned named = (cp ? s->cpOn : s->cpOff) & (wdt ? s->wdtOn : s->wdtOff) &
                             (pwrte ? s->pwrteOn : s->pwrteOff) & s->osc[word & 3];
      if (named == word) {
        return directive + std::string(cp ? s->cpOnName : "_CP_OFF") + " & _WDT_" + kOnOff[wdt] +
               " & _PWRTE_" + kOnOff[pwrte] + " & _" + kOscillatorCaptions[word & 3] + "_OSC";
      }
    }
  }
  // The word as it stands at its address, which any assembler takes back as is. Outside the
  // device list the bits mean other things (the PIC16F628A's bit 4 is not code protection).
  std::string line = directive;
  AppendHex(line, "0", address, 4, "H, ");
  AppendHex(line, "0", word, 4, "H");
  return line;
}

std::string ComposeBaselineConfigLine(const BaselineDevice& device, std::uint16_t bits) {
  const unsigned word = bits & 0x0FFFu;
  std::string line = "__CONFIG                  ";
  // One symbol of each setting, the first whose bits of the setting are the word's; the groups are
  // numbered from 0 in the header's order.
  unsigned named = 0x0FFF;
  std::string symbols;
  for (unsigned group = 0;; ++group) {
    unsigned mask = 0;  // the bits the setting's symbols clear
    bool any = false;
    for (const BaselineConfigSymbol& s : device.config) {
      if (s.group != group) continue;
      any = true;
      mask |= ~s.value & 0x0FFFu;
    }
    if (!any) break;
    const BaselineConfigSymbol* chosen = nullptr;
    for (const BaselineConfigSymbol& s : device.config) {
      if (s.group == group && (s.value & mask) == (word & mask)) {
        chosen = &s;
        break;
      }
    }
    if (!chosen) {
      named = 0x1000;  // no symbol of this setting: the value line
      break;
    }
    named &= chosen->value;
    if (!symbols.empty()) symbols += " & ";
    symbols += chosen->name;
  }
  if (!symbols.empty() && named == word) return line + symbols;
  AppendHex(line, "0", kBaselineConfigAddress, 4, "H, ");
  AppendHex(line, "0", word, 4, "H");
  return line;
}

std::string ConfigLineOf(Core core, std::uint16_t address, std::uint16_t bits, const std::string& deviceName,
                         RunState& state, const RunOptions& options, UserInterface& ui) {
  // The question is about the one word the window's options describe.
  if (core == Core::MidRange && address == 0x2007 && ui.AskYesNo(Tr(Message::ConfigQuestionTitle), Tr(Message::ConfigQuestionText))) {
    // The window's oscillator option outlives the run, as the line built from it does.
    state.oscillatorName = OscillatorNameFrom(options, state.oscillatorName);
    return ComposeConfigLine(options, deviceName, state.oscillatorName);
  }
  if (core == Core::Baseline) return ComposeBaselineConfigLine(*FindBaselineDevice(deviceName), bits);
  return ComposeConfigLine(address, bits, deviceName);
}

}  // namespace hitaki
