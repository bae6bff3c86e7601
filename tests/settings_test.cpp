#include "settings_file.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "text_codec.h"

namespace hitaki {
namespace {

std::vector<std::string> Items(const std::u16string& text) {
  ItemReader reader(text);
  std::vector<std::string> items;
  while (auto item = reader.Next()) items.push_back(*item);
  return items;
}

TEST(ItemReader, ReadsItemsByCommasLinesAndQuotes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Items(u"0\r\nPIC16F84\r\nLP\r\n"), (V{"0", "PIC16F84", "LP"}));
  EXPECT_EQ(Items(u"0\r\nPIC16C74,XT\r\nHS\r\n"), (V{"0", "PIC16C74", "XT", "HS"}));
  EXPECT_EQ(Items(u"  1\r\n\r\n   \r\nRC"), (V{"1", "", "", "RC"}));
  EXPECT_EQ(Items(u"\"a, b\" tail,c\n"), (V{"a, b", "c"}));
  EXPECT_EQ(Items(u"0\nPIC16F84\nLP"), (V{"0", "PIC16F84", "LP"}));  // LF line ends
  EXPECT_EQ(Items(u""), V{});
}

TEST(ParseSettings, NeedsThreeItems) {
  EXPECT_FALSE(ParseSettings(u"0\r\nPIC16F84\r\n"));
  const auto s = ParseSettings(u"1\r\nPIC16C74,XT\r\nHS\r\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fileTypeText, "1");
  EXPECT_EQ(s->deviceName, "PIC16C74");
  EXPECT_EQ(s->oscillatorName, "XT");
}

TEST(Presets, FromStoredSettings) {
  struct Case {
    StoredSettings stored;
    std::optional<WindowPresets> presets;
  };
  const Case cases[] = {
      {{"0", "PIC16F84", "LP"}, WindowPresets{"PIC16F84", 0, "LP", 0}},
      {{"1", "P16F84", "XT"}, WindowPresets{"PIC16F84", 1, "XT", 1}},
      {{"0", "pic16f84", "HS"}, WindowPresets{"PICic16f84", 0, "HS", 2}},
      {{"0", "16F84", "RC"}, WindowPresets{"PIC6F84", 0, "RC", 3}},
      {{"0", "X", ""}, WindowPresets{"PIC", 0, "LP", 0}},
      {{"1", "", "xt"}, WindowPresets{"PIC16F84", 1, "xt", -1}},
      {{"", "PIC16C5x", "LP"}, WindowPresets{"PIC16C5x", 0, "LP", 0}},
      {{"abc", "PIC16C5x", "LP"}, WindowPresets{"PIC16C5x", 0, "LP", 0}},
      {{" 0.5", "PIC16C5x", "LP"}, WindowPresets{"PIC16C5x", 0, "LP", 0}},  // halves to even
      {{"1.4x", "PIC16C5x", "LP"}, WindowPresets{"PIC16C5x", 1, "LP", 0}},
      {{"1.5", "PIC16F84", "LP"}, std::nullopt},
      {{"2", "PIC16F84", "LP"}, std::nullopt},
      {{"-1", "PIC16F84", "LP"}, std::nullopt},
      {{"99999", "PIC16F84", "LP"}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto p = PresetsFrom(c.stored);
    ASSERT_EQ(p.has_value(), c.presets.has_value()) << c.stored.fileTypeText;
    if (!p) continue;
    EXPECT_EQ(p->deviceName, c.presets->deviceName);
    EXPECT_EQ(p->fileType, c.presets->fileType);
    EXPECT_EQ(p->oscillatorName, c.presets->oscillatorName);
    EXPECT_EQ(p->selectedOscillator, c.presets->selectedOscillator);
  }
}

TEST(SettingsFile, DefaultsAreNotHiddenAndASaveHidesOnce) {
  test::ScratchFolder folder;
  std::string error;
  folder.Write(".hidden", "other\n");
  ASSERT_TRUE(SaveSettings(folder.path(), 1, "PIC16C5x", "鶲", error)) << error;
  EXPECT_EQ(folder.Read("Disassembler.ini"), "1\r\nPIC16C5x\r\n\xEA\x4F\r\n");
  ASSERT_TRUE(SaveSettings(folder.path(), 0, "PIC16F84", "LP", error)) << error;
  EXPECT_EQ(folder.Read("Disassembler.ini"), "0\r\nPIC16F84\r\nLP\r\n");
  EXPECT_EQ(folder.Read(".hidden"), "other\nDisassembler.ini\n");
  EXPECT_TRUE(IsHidden(folder.path(), "Disassembler.ini"));

  ASSERT_TRUE(WriteDefaultSettings(folder.path(), error)) << error;
  EXPECT_EQ(folder.Read("Disassembler.ini"), "0\r\nPIC16F84\r\nLP\r\n");
  EXPECT_FALSE(IsHidden(folder.path(), "Disassembler.ini"));
  EXPECT_EQ(folder.Read(".hidden"), "other\n");

  const auto loaded = LoadSettings(folder.path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->deviceName, "PIC16F84");
}

TEST(SettingsFile, SaveIntoAMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(SaveSettings("/nonexistent-hitaki-folder/", 0, "PIC16F84", "LP", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(LoadSettings("/nonexistent-hitaki-folder/"));
}

}  // namespace
}  // namespace hitaki
