#include "settings_file.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "file_io.h"
#include "text_codec.h"

namespace hitaki {

std::optional<StoredSettings> ParseSettings(std::u16string_view text) {
  ItemReader reader(text);
  auto fileType = reader.Next();
  auto device = reader.Next();
  auto oscillator = reader.Next();
  if (!fileType || !device || !oscillator) return std::nullopt;
  return StoredSettings{*fileType, *device, *oscillator};
}

std::optional<StoredSettings> LoadSettings(const std::string& folder) {
  std::string bytes;
  std::string error;
  if (!ReadFileBytes(folder + kSettingsFileName, bytes, error)) return std::nullopt;
  return ParseSettings(DecodeCp932(bytes));
}

std::string SettingsFileBytes(std::string_view fileType, std::string_view device, std::string_view oscillator) {
  std::string out;
  for (const std::string_view line : {fileType, device, oscillator}) AppendCp932Line(out, line);
  return out;
}

bool WriteDefaultSettings(const std::string& folder, std::string& error) {
  if (!WriteFileAtomically(folder + kSettingsFileName, SettingsFileBytes("0", "PIC16F84", "LP"), error)) {
    return false;
  }
  return SetHidden(folder, kSettingsFileName, false, error);
}

bool SaveSettings(const std::string& folder, int fileType, const std::string& deviceName,
                  const std::string& oscillatorName, std::string& error) {
  const std::string digit = fileType == 1 ? "1" : "0";
  if (!WriteFileAtomically(folder + kSettingsFileName,
                           SettingsFileBytes(digit, deviceName, oscillatorName), error)) {
    return false;
  }
  return SetHidden(folder, kSettingsFileName, true, error);
}

std::string RepairDeviceName(const std::string& name) {
  if (name.empty()) return "PIC16F84";
  if (name.compare(0, 3, "PIC") == 0) return name;
  return "PIC" + Utf8Mid(name, 2);
}

std::optional<int> FileTypeFromText(const std::string& text) {
  // Its leading decimal number, as a number is read from text: blanks dropped, a sign, digits, a
  // fraction and an exponent.
  std::string cleaned;
  for (const char c : text) {
    if (c != ' ' && c != '\t') cleaned += c;
  }
  std::size_t i = 0;
  std::string number;
  if (i < cleaned.size() && (cleaned[i] == '+' || cleaned[i] == '-')) number += cleaned[i++];
  while (i < cleaned.size() && std::isdigit(static_cast<unsigned char>(cleaned[i]))) number += cleaned[i++];
  if (i < cleaned.size() && cleaned[i] == '.') {
    number += cleaned[i++];
    while (i < cleaned.size() && std::isdigit(static_cast<unsigned char>(cleaned[i]))) number += cleaned[i++];
  }
  if (i < cleaned.size() && (cleaned[i] == 'E' || cleaned[i] == 'e' || cleaned[i] == 'D' || cleaned[i] == 'd')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < cleaned.size() && (cleaned[j] == '+' || cleaned[j] == '-')) exponent += cleaned[j++];
    const std::size_t digitsStart = j;
    while (j < cleaned.size() && std::isdigit(static_cast<unsigned char>(cleaned[j]))) exponent += cleaned[j++];
    if (j > digitsStart) number += exponent;
  }
  // Read the same in every locale: the point is a point, whatever LC_NUMERIC says. No digits at
  // all gives 0.
  double value = 0.0;
  const char* first = number.c_str();
  if (*first == '+') ++first;  // from_chars takes a minus sign only
  if (std::from_chars(first, number.c_str() + number.size(), value).ec == std::errc::result_out_of_range) {
    // Too small a number is 0; too large a one is neither 0 nor 1.
    if (number.find("e-") == std::string::npos) return std::nullopt;
    value = 0.0;
  }
  const double rounded = std::nearbyint(value);                // halves to even
  if (rounded == 0.0) return 0;
  if (rounded == 1.0) return 1;
  return std::nullopt;
}

WindowPresets DefaultPresets() { return WindowPresets{"PIC16F84", 0, "LP", 0}; }

std::optional<WindowPresets> PresetsFrom(const StoredSettings& settings) {
  WindowPresets presets;
  presets.deviceName = RepairDeviceName(settings.deviceName);
  presets.oscillatorName = settings.oscillatorName;
  presets.selectedOscillator = -1;
  if (presets.oscillatorName.empty() || presets.oscillatorName == "LP") {
    presets.oscillatorName = "LP";
    presets.selectedOscillator = 0;
  } else if (presets.oscillatorName == "XT") {
    presets.selectedOscillator = 1;
  } else if (presets.oscillatorName == "HS") {
    presets.selectedOscillator = 2;
  } else if (presets.oscillatorName == "RC") {
    presets.selectedOscillator = 3;
  }
  const std::optional<int> fileType = FileTypeFromText(settings.fileTypeText);
  if (!fileType) return std::nullopt;
  presets.fileType = *fileType;
  return presets;
}

}  // namespace hitaki
