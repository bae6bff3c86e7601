#include "settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "register_table.h"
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

// Start-up tells an empty first item of the register file from its bytes: the same answer as
// reading the decoded text.
TEST(ItemReader, FirstItemIsEmptyAsTheDecodedTextReadsIt) {
  const std::string files[] = {
      "", " ", "\t \r\nX", "\r\n", "\n", ",X", "X", " ;inc.inc\r\n", "\"\"", "\"", "\"\r\n\"",
      "\" \"", "  \"\"rest", "\x81", " \x81\r\n", "\x81\x40", "\xEA\x4F,", "\"\x81\"", "\x81\"",
  };
  for (const std::string& bytes : files) {
    const std::u16string text = DecodeCp932(bytes);
    const std::optional<std::string> item = ItemReader(text).Next();
    const std::optional<bool> empty = FirstItemIsEmpty(bytes);
    ASSERT_EQ(empty.has_value(), item.has_value()) << bytes;
    if (item) {
      EXPECT_EQ(*empty, item->empty()) << bytes;
    }
    // Read a byte at a time, as pieces of a file end anywhere.
    FirstItemScanner scanner;
    for (const char c : bytes) scanner.Take(std::string_view(&c, 1));
    EXPECT_EQ(scanner.Finish(), empty) << bytes;
  }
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

// The header folder of the automatic import is a line after the three settings; a save keeps it
// (and any other line there), the last HeaderDir= line counts, and a file without one has none.
TEST(SettingsFile, HeaderDirLineIsReadAndKeptBySaves) {
  test::ScratchFolder folder;
  std::string error;
  EXPECT_EQ(LoadHeaderFolderSetting(folder.path()), std::nullopt);  // no file
  folder.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  EXPECT_EQ(LoadHeaderFolderSetting(folder.path()), std::nullopt);
  const std::string further = "HeaderDir=/old\r\n;\x82\xA0 note\r\nHeaderDir=/opt/\x82\xA0/header\r\n";
  folder.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n" + further);
  EXPECT_EQ(LoadHeaderFolderSetting(folder.path()), "/opt/あ/header");
  ASSERT_TRUE(SaveSettings(folder.path(), 1, "PIC16F877A", "XT", error)) << error;
  EXPECT_EQ(folder.Read("Disassembler.ini"), "1\r\nPIC16F877A\r\nXT\r\n" + further);
  // Among the three settings a HeaderDir= line is a setting's value, not the key.
  folder.Write("Disassembler.ini", "0\r\nHeaderDir=/x\r\nLP\r\n");
  EXPECT_EQ(LoadHeaderFolderSetting(folder.path()), std::nullopt);
}

// The window's listing choices are lines after the first three: a save sets its keys in place,
// drops a key's repeats, appends a key the file lacks and keeps every other line as it was.
TEST(SettingsFile, KeyLinesAreSetInPlaceAndTheOtherLinesKept) {
  test::ScratchFolder folder;
  std::string error;
  folder.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\nEncoding=CP932\r\nHeaderDir=/h\r\nEncoding=x\r\n;note\r\n");
  ASSERT_TRUE(SaveSettings(folder.path(), 0, "PIC16F84", "LP", error, {"ExactWords=1", "Encoding=UTF-8"})) << error;
  EXPECT_EQ(folder.Read("Disassembler.ini"),
            "0\r\nPIC16F84\r\nLP\r\nEncoding=UTF-8\r\nHeaderDir=/h\r\n;note\r\nExactWords=1\r\n");
  EXPECT_EQ(LoadSettingLine(folder.path(), kEncodingKey), "UTF-8");
  EXPECT_EQ(LoadSettingLine(folder.path(), kExactWordsKey), "1");
  EXPECT_EQ(LoadSettingLine(folder.path(), kLineEndsKey), std::nullopt);
  EXPECT_EQ(LoadHeaderFolderSetting(folder.path()), "/h");
  // A line of bytes that code page 932 has no character for (UTF-8, a stray FF, a NUL) is kept
  // byte for byte, not written back with "?" for them.
  static constexpr char kForeign[] = "Note=caf\xC3\xA9 \xFF\xFE x\0y";
  const std::string foreign = std::string(kForeign, sizeof kForeign - 1) + "\r\n";
  folder.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n" + foreign + "Encoding=CP932\r\n");
  ASSERT_TRUE(SaveSettings(folder.path(), 1, "PIC16F84", "LP", error, {"Encoding=UTF-8"})) << error;
  EXPECT_EQ(folder.Read("Disassembler.ini"), "1\r\nPIC16F84\r\nLP\r\n" + foreign + "Encoding=UTF-8\r\n");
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

// The file type is the number correctly rounded to a double, then rounded half to even; a number
// out of range is 0 with a negative exponent and no file type without one. The oracle reads it
// with std::from_chars and std::nearbyint.
TEST(Presets, FileTypeIsTheRoundedNumberAtEveryEdge) {
  const auto oracle = [](const std::string& number) -> std::optional<int> {
    double value = 0.0;
    const char* first = number.c_str() + (number.starts_with('+') ? 1 : 0);
    if (std::from_chars(first, number.c_str() + number.size(), value).ec == std::errc::result_out_of_range) {
      if (number.find("e-") == std::string::npos) return std::nullopt;
      value = 0.0;
    }
    const double rounded = std::nearbyint(value);
    if (rounded == 0.0) return 0;
    if (rounded == 1.0) return 1;
    return std::nullopt;
  };
  const std::string zeros(400, '0');
  const std::string numbers[] = {
      "0", "1", "-0", "+1", "0.5", "-0.5", "0.50000000000000005", "0.5000000000000001", "0.50000000000000006",
      "1.4999999999999999", "1.49999999999999988", "1.5", "-0.50000000000000006", "5e-1", "15e-1", "149e-2",
      ".5", "5.", "-.5", "", "-", ".", "+", "1e400", "-1e400", "1e-400", "-1e-400", "1e-310", "4.9e-324",
      "2.4e-324", "0." + zeros + "1", "0.0000000001e-300", "1" + zeros, "1" + zeros + "e-1", "1" + zeros + "e-399",
      "1.7976931348623157e308", "1.7976931348623159e308", "0.1e1", "10e-1", "0.09e1", "99999",
      "00", "-000", "+0", "001", "-1", "-01", "+01", "2", "10", "0010", zeros, "-" + zeros, "1" + zeros, zeros + "1",
  };
  for (const std::string& number : numbers) EXPECT_EQ(FileTypeFromText(number), oracle(number)) << number;
}

TEST(Presets, NumbersReadAlikeInEveryLocale) {
  // A locale whose decimal mark is a comma, made for the test in a folder of its own.
  test::ScratchFolder locales;
  const std::string make = "localedef -i de_DE -f UTF-8 " + locales.path() + "de_DE.UTF-8 > /dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "localedef (package locales) could not make de_DE.UTF-8";
  const char* oldPath = std::getenv("LOCPATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("LOCPATH", locales.path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"1.5", std::nullopt},  // 2 after rounding: no file type
      {"0.5", 0},
      {"1,5", 1},  // the comma ends the number
      {"1.4E0", 1},
  };
  for (const auto& [text, fileType] : cases) EXPECT_EQ(FileTypeFromText(text), fileType) << text;
  std::setlocale(LC_ALL, "C");
  oldPath ? ::setenv("LOCPATH", savedPath.c_str(), 1) : ::unsetenv("LOCPATH");
}

TEST(SettingsFile, ReplacedFilesKeepTheirPermissionsAndOwner) {
  test::ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(SaveSettings(folder.path(), 0, "PIC16F84", "LP", error)) << error;
  ASSERT_TRUE(WriteDefaultRegisterFile(folder.path() + "INC.INC", error)) << error;
  const std::string files[] = {"Disassembler.ini", ".hidden", "INC.INC"};
  const mode_t modes[] = {0600, 0640, 0664};
  const bool root = ::geteuid() == 0;
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(::chmod((folder.path() + files[i]).c_str(), modes[i]), 0);
    // Root may give a file away, and must keep it given.
    if (root) {
      ASSERT_EQ(::chown((folder.path() + files[i]).c_str(), 65534, 65534), 0);
    }
  }
  ASSERT_TRUE(SaveSettings(folder.path(), 1, "PIC16C74", "XT", error)) << error;  // rewrites .hidden too
  ASSERT_TRUE(SetHidden(folder.path(), "other", true, error)) << error;
  ASSERT_TRUE(WriteDefaultRegisterFile(folder.path() + "INC.INC", error)) << error;
  for (std::size_t i = 0; i < 3; ++i) {
    struct stat st {};
    ASSERT_EQ(::stat((folder.path() + files[i]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, modes[i]) << files[i];
    if (root) {
      EXPECT_EQ(st.st_uid, 65534u) << files[i];
      EXPECT_EQ(st.st_gid, 65534u) << files[i];
    }
  }
  EXPECT_EQ(folder.Read("Disassembler.ini"), "1\r\nPIC16C74\r\nXT\r\n");
  // A new file gets the mode of any new file: 0666 less the umask.
  test::ScratchFolder fresh;
  const mode_t mask = ::umask(027);
  ASSERT_TRUE(WriteDefaultSettings(fresh.path(), error)) << error;
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat((fresh.path() + "Disassembler.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SettingsFile, SaveIntoAMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(SaveSettings("/nonexistent-hitaki-folder/", 0, "PIC16F84", "LP", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(LoadSettings("/nonexistent-hitaki-folder/"));
}

}  // namespace
}  // namespace hitaki
