#include "settings_file.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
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
  FileReason error;
  if (!ReadFileBytes(folder + kSettingsFileName, bytes, error, kMaxSettingsBytes)) return std::nullopt;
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

namespace {

// The lines of the settings file after its first three, as UTF-8; none when it cannot be read.
std::vector<std::string> FurtherLines(const std::string& folder) {
  std::vector<std::string> further;
  std::string bytes;
  FileReason error;
  if (!ReadFileBytes(folder + kSettingsFileName, bytes, error, kMaxSettingsBytes)) return further;
  const TextLines lines = SplitLines(DecodeCp932(bytes));
  for (std::size_t i = 3; i < lines.size(); ++i) further.push_back(Utf16ToUtf8(lines.line(i)));
  return further;
}

// The same lines as their own bytes, line ends excluded: a save writes back the lines it does not
// own as they were, also bytes that code page 932 has no character for.
std::vector<std::string> FurtherLineBytes(const std::string& folder) {
  std::vector<std::string> further;
  std::string bytes;
  FileReason error;
  if (!ReadFileBytes(folder + kSettingsFileName, bytes, error, kMaxSettingsBytes)) return further;
  Cp932LineReader reader(bytes);
  std::string_view line;
  bool ascii = false;
  for (std::size_t i = 0; reader.Next(line, ascii); ++i) {
    if (i >= 3) further.emplace_back(line);
  }
  return further;
}

}  // namespace

std::optional<std::string> LoadSettingLine(const std::string& folder, std::string_view key) {
  std::optional<std::string> value;
  for (const std::string& line : FurtherLines(folder)) {
    if (line.starts_with(key)) value = line.substr(key.size());
  }
  return value;
}

std::optional<std::string> LoadHeaderFolderSetting(const std::string& folder) {
  std::optional<std::string> value = LoadSettingLine(folder, kHeaderFolderKey);
  // A relative folder is the settings file's neighbour, wherever the program was started from.
  if (value && !value->empty() && value->front() != '/') value = folder + *value;
  return value;
}

bool SaveSettings(const std::string& folder, int fileType, const std::string& deviceName,
                  const std::string& oscillatorName, std::string& error, const std::vector<std::string>& keyLines) {
  const std::string digit = fileType == 1 ? "1" : "0";
  std::string bytes = SettingsFileBytes(digit, deviceName, oscillatorName);
  // The key of a line: up to and including its "="; none without one.
  const auto keyOf = [](const std::string& line) {
    const std::size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(0, equals + 1);
  };
  std::vector<bool> written(keyLines.size(), false);
  for (const std::string& lineBytes : FurtherLineBytes(folder)) {
    const std::string line = Utf16ToUtf8(DecodeCp932(lineBytes));
    const auto replacing = std::find_if(keyLines.begin(), keyLines.end(), [&](const std::string& keyLine) {
      return !keyOf(line).empty() && keyOf(line) == keyOf(keyLine);
    });
    if (replacing == keyLines.end()) {
      bytes += lineBytes;  // a line the program does not own, byte for byte
      bytes += "\r\n";
      continue;
    }
    const auto index = static_cast<std::size_t>(replacing - keyLines.begin());
    if (!written[index]) AppendCp932Line(bytes, *replacing);
    written[index] = true;
  }
  for (std::size_t i = 0; i < keyLines.size(); ++i) {
    if (!written[i]) AppendCp932Line(bytes, keyLines[i]);
  }
  if (!WriteFileAtomically(folder + kSettingsFileName, bytes, error)) {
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
  // Read the same in every locale: the point is a point, whatever LC_NUMERIC says (strtod_l in the
  // C locale, which takes nothing but the number built here, correctly rounded). No digits at all
  // gives 0. The C library's own reader keeps the command free of the maths library, which would
  // cost every run the loading of one more shared library.
  const char* first = number.c_str();
  if (*first == '+') ++first;
  // A whole number, as the file holds it ("0" or "1"), needs no conversion: all zeros is 0, a
  // positive 1 after any zeros is 1, anything else rounds to neither (an overflow included).
  if (const std::string_view digits(first[0] == '-' ? first + 1 : first);
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    const std::string_view value = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    if (value.empty()) return 0;
    if (value == "1" && first[0] != '-') return 1;
    return std::nullopt;
  }
  static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t{});
  errno = 0;
  double value = cLocale ? ::strtod_l(first, nullptr, cLocale) : 0.0;
  // A number that reads as 0 or as infinity without being either is out of range (a subnormal
  // result is a value): too small a number is 0 when it has a negative exponent; any other is
  // neither 0 nor 1.
  if (errno == ERANGE && (value == 0.0 || std::isinf(value))) {
    if (number.find("e-") == std::string::npos) return std::nullopt;
    value = 0.0;
  }
  // Rounded half to even, as the rounding of the default mode does: 0.5 gives 0 and 1.5 gives 2.
  if (std::fabs(value) <= 0.5) return 0;
  if (value > 0.5 && value < 1.5) return 1;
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
