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
namespace {

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

void ItemReader::SkipLineEnd() {
  if (pos_ < text_.size() && text_[pos_] == u'\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == u'\n') ++pos_;
  } else if (pos_ < text_.size() && text_[pos_] == u'\n') {
    ++pos_;
  }
}

std::optional<std::string> ItemReader::Next() {
  if (pos_ >= text_.size()) return std::nullopt;
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  std::u16string item;
  if (pos_ < text_.size() && text_[pos_] == u'"') {
    const std::size_t close = text_.find(u'"', pos_ + 1);
    const std::size_t end = close == std::u16string_view::npos ? text_.size() : close;
    item = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end == text_.size() ? end : end + 1;
    // Whatever follows the closing quote up to the delimiter is not part of the item.
    while (pos_ < text_.size() && text_[pos_] != u',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != u',' && !IsLineEnd(text_[pos_])) ++pos_;
    item = text_.substr(start, pos_ - start);
  }
  if (pos_ < text_.size() && text_[pos_] == u',') {
    ++pos_;
  } else {
    SkipLineEnd();
  }
  return Utf16ToUtf8(item);
}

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
  for (const std::string_view line : {fileType, device, oscillator}) {
    AppendCp932(out, line);
    out += "\r\n";
  }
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

namespace {

std::vector<std::string> HiddenNames(const std::string& folder) {
  std::string bytes;
  std::string error;
  std::vector<std::string> names;
  if (!ReadFileBytes(folder + ".hidden", bytes, error)) return names;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string name = bytes.substr(start, end - start);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

}  // namespace

bool IsHidden(const std::string& folder, const std::string& name) {
  for (const std::string& listed : HiddenNames(folder)) {
    if (listed == name) return true;
  }
  return false;
}

bool SetHidden(const std::string& folder, const std::string& name, bool hidden, std::string& error) {
  const std::vector<std::string> names = HiddenNames(folder);
  std::vector<std::string> kept;
  bool listed = false;
  for (const std::string& n : names) {
    if (n == name) {
      listed = true;
    } else {
      kept.push_back(n);
    }
  }
  if (listed == hidden) return true;
  if (hidden) kept.push_back(name);
  std::string bytes;
  for (const std::string& n : kept) bytes += n + "\n";
  return WriteFileAtomically(folder + ".hidden", bytes, error);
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
