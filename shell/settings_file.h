// The settings file Disassembler.ini: the file type, the device name and the oscillator name, one
// a line, kept in the program's folder between starts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hidden_file.h"
#include "item_reader.h"

namespace hitaki {

inline constexpr const char* kSettingsFileName = "Disassembler.ini";

// The most bytes read of the settings file: its lines are a few short ones, so a file beyond this
// is no settings file (one of 700 MB made every run take half a minute).
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

struct StoredSettings {
  std::string fileTypeText;
  std::string deviceName;
  std::string oscillatorName;
};

// The three items of the settings file's text; nothing when it holds fewer.
std::optional<StoredSettings> ParseSettings(std::u16string_view text);

// Reads the settings file in `folder`. Nothing when it cannot be read or holds fewer than three items.
std::optional<StoredSettings> LoadSettings(const std::string& folder);

// The file's bytes for these three values: code page 932, CR LF.
std::string SettingsFileBytes(std::string_view fileType, std::string_view device, std::string_view oscillator);

// Replaces the settings file with "0", "PIC16F84" and "LP", not hidden. False with the reason.
bool WriteDefaultSettings(const std::string& folder, std::string& error);

// A line after the first three that names the folder of the chip maker's include files, from
// which a run imports the section of a device that has none ("HeaderDir=/opt/gputils/header").
inline constexpr std::string_view kHeaderFolderKey = "HeaderDir=";

// The value of the settings file's last HeaderDir= line after its first three lines, a relative
// folder taken from `folder` (the settings file's); nothing when the file cannot be read or has none.
std::optional<std::string> LoadHeaderFolderSetting(const std::string& folder);

// The window's listing choices, kept after the first three lines: "ExactWords=1" (or 0),
// "Encoding=UTF-8" (or CP932), "LineEnds=LF" (or CRLF).
inline constexpr std::string_view kExactWordsKey = "ExactWords=";
inline constexpr std::string_view kEncodingKey = "Encoding=";
inline constexpr std::string_view kLineEndsKey = "LineEnds=";

// The value of the settings file's last line after its first three that begins with `key`;
// nothing when the file cannot be read or has none.
std::optional<std::string> LoadSettingLine(const std::string& folder, std::string_view key);

// Replaces the settings file (a temporary file renamed over it) and hides it again. The lines after
// the first three of the old file (HeaderDir=) are kept as they were, except those whose key one of
// `keyLines` ("Encoding=UTF-8") sets: the first of them takes the new line, the others go; a key
// the file lacks is appended.
bool SaveSettings(const std::string& folder, int fileType, const std::string& deviceName,
                  const std::string& oscillatorName, std::string& error,
                  const std::vector<std::string>& keyLines = {});

// The settings as start-up turns them into the window's presets.
struct WindowPresets {
  std::string deviceName;
  int fileType = 0;
  std::string oscillatorName = "LP";
  int selectedOscillator = 0;  // OSCc index, -1 for none
};

// "P16F84" becomes "PIC16F84": a name not beginning with "PIC" has its first character replaced;
// an empty name becomes "PIC16F84".
std::string RepairDeviceName(const std::string& name);

// The file-type text's leading decimal number, rounded half to even. Nothing when it is not 0 or 1.
std::optional<int> FileTypeFromText(const std::string& text);

// Steps of start-up from the stored settings to the presets; nothing when the file type fails.
std::optional<WindowPresets> PresetsFrom(const StoredSettings& settings);

// The defaults: "0", "PIC16F84", "LP".
WindowPresets DefaultPresets();

}  // namespace hitaki
