// The settings file reader: ParseSettings over the decoded file and the presets start-up makes of
// it, and the file a save writes read back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings_file.h"
#include "text_codec.h"

namespace {

using namespace hitaki;

// A value that a save stores and a load gives back unchanged: no item delimiter, no quote, no
// leading blank, and only characters that code page 932 holds.
bool SurvivesTheFile(const std::string& value) {
  if (value.find_first_of(",\r\n\"") != std::string::npos) return false;
  if (!value.empty() && (value[0] == ' ' || value[0] == '\t')) return false;
  return Utf16ToUtf8(DecodeCp932(EncodeCp932(value))) == value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = DecodeCp932(std::string_view(reinterpret_cast<const char*>(data), size));

  // The reader always gets to the end of the text.
  ItemReader reader(text);
  std::size_t items = 0;
  while (reader.Next()) {
    if (++items > text.size() + 1) fuzz::Fail("the item reader does not advance");
  }

  const auto stored = ParseSettings(text);
  if (!stored) {
    if (items >= 3) fuzz::Fail("three items read but no settings");
    return 0;
  }
  if (const auto presets = PresetsFrom(*stored)) {
    if (presets->fileType != 0 && presets->fileType != 1) fuzz::Fail("a file type other than 0 or 1");
    if (presets->selectedOscillator < -1 || presets->selectedOscillator > 3) fuzz::Fail("no such oscillator option");
    if (presets->deviceName.rfind("PIC", 0) != 0) fuzz::Fail("a repaired device name without PIC");
  }

  if (SurvivesTheFile(stored->fileTypeText) && SurvivesTheFile(stored->deviceName) &&
      SurvivesTheFile(stored->oscillatorName)) {
    const std::string bytes = SettingsFileBytes(stored->fileTypeText, stored->deviceName, stored->oscillatorName);
    const auto again = ParseSettings(DecodeCp932(bytes));
    if (!again || again->fileTypeText != stored->fileTypeText || again->deviceName != stored->deviceName ||
        again->oscillatorName != stored->oscillatorName) {
      fuzz::Fail("a saved settings file reads back different");
    }
  }
  return 0;
}
