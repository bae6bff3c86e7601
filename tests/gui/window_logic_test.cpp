// WindowLogic without a window: the controls are a recording double, so these tests see the order
// in which start-up presets them and what each kind of run ends with.
#include "window_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "device_list.h"
#include "disassembler.h"
#include "fake_platform.h"
#include "hex_records.h"
#include "register_table.h"
#include "messages.h"
#include "test_support.h"

namespace hitaki::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Records what start-up sets, in order; a run reads `options`.
class FakeControls : public WindowControls {
 public:
  void AddDevice(const std::string& name) override { devices.push_back(name); }
  void SetDeviceText(const std::string& text) override {
    calls.push_back("device " + text);
    options.deviceName = text;
  }
  void SetFilePattern(const std::string& pattern) override { calls.push_back("pattern " + pattern); }
  void SetFolder(const std::string& path) override { calls.push_back("folder " + path); }
  void SelectOscillator(int index) override { calls.push_back("OSCc " + std::to_string(index)); }
  void SelectFileType(int index) override { calls.push_back("FileT " + std::to_string(index)); }
  RunOptions Options() const override { return options; }
  void ShowStatus(const std::string& text) override { status.push_back(text); }
  void SetListingChoices(const RunOptions& choices) override {
    options.exactWords = choices.exactWords;
    options.encoding = choices.encoding;
    options.lineEnds = choices.lineEnds;
  }

  std::vector<std::string> devices;
  std::vector<std::string> calls;
  std::vector<std::string> status;
  RunOptions options;
};

struct WindowLogicTest : ::testing::Test {
  WindowLogicTest() {
    platform.executableFolder = program.path();
    program.Write("INC.INC", DefaultRegisterFileBytes());
  }
  WindowLogic& Start(const std::string& arguments = "") {
    platform.arguments = arguments;
    logic.Load();
    return logic;
  }

  ScopedLocale locale{kJapaneseLocale};  // the boxes' texts that the tests read
  ScratchFolder program;  // the program's folder: INC.INC, Disassembler.ini
  ScratchFolder inputs;
  FakePlatform platform;
  FakeControls controls;
  WindowLogic logic{controls, platform};
};

TEST_F(WindowLogicTest, StartUpPresetsTheControlsInOrderFromTheSettings) {
  program.Write("Disassembler.ini", "1\r\nP16C71\r\nXT\r\n");
  Start();
  // The built-in list first, then what the register file and the header folder know.
  ASSERT_GE(controls.devices.size(), kDeviceList.size());
  EXPECT_THAT(std::vector<std::string>(controls.devices.begin(), controls.devices.begin() + kDeviceList.size()),
              ElementsAreArray(kDeviceList));
  EXPECT_THAT(controls.calls, ElementsAre("pattern *.HEX;*.OBJ", "folder " + program.path(), "OSCc 1", "FileT 1",
                                          "device PIC16C71"));
  EXPECT_EQ(logic.State().run.oscillatorName, "XT");
  EXPECT_FALSE(logic.ProgramEnded());
  EXPECT_THAT(platform.events, IsEmpty());
}

TEST_F(WindowLogicTest, CompletedRunSavesShowsAndEnds) {
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  inputs.Write("A.HEX", Inhx8mRecord(0, {0x3FFF}) + "\r\n:00000001FF\r\n");
  Start();
  controls.options.deviceName = "PIC16C84";
  controls.options.picee = false;
  logic.RunFile(inputs.path().substr(0, inputs.path().size() - 1), "A.HEX");  // no "/" at the end

  EXPECT_EQ(logic.State().inputPath, inputs.path() + "A.HEX");
  EXPECT_THAT(platform.events, ElementsAre("viewer", "end"));
  EXPECT_THAT(platform.viewed, ElementsAre(inputs.path() + "Disassembler.asm"));
  EXPECT_THAT(platform.endStatus, ElementsAre(0));
  EXPECT_TRUE(logic.ProgramEnded());
  EXPECT_EQ(program.Read("Disassembler.ini"), "0\r\nPIC16C84\r\nLP\r\n");
  // The run's check of its listing goes under the listing, in hitaki-cli's words.
  ASSERT_EQ(platform.checks.size(), 1u);
  EXPECT_THAT(platform.checks[0], HasSubstr("the listing gives back 0 of 1 word:\n"));
  EXPECT_THAT(platform.checks[0], HasSubstr("1 word at 0000H: 3FFF written as ADDLW 0FFH; --exact-words keeps it"));
}

// The options menu's listing choices come from the lines after the first three and go back there
// with a completed run: a choice set to its default again rewrites its line, and a file without
// such lines gets none for the defaults.
TEST_F(WindowLogicTest, ListingChoicesAreKeptAfterTheThreeLines) {
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\nHeaderDir=/h\r\nExactWords=1\r\nEncoding=UTF-8\r\nLineEnds=LF\r\n");
  inputs.Write("A.HEX", Inhx8mRecord(0, {0x0066}) + "\r\n:00000001FF\r\n");
  Start();
  EXPECT_TRUE(controls.options.exactWords);
  EXPECT_EQ(controls.options.encoding, ListingEncoding::Utf8);
  EXPECT_EQ(controls.options.lineEnds, LineEnds::Lf);
  controls.options.deviceName = "PIC16F84";
  controls.options.encoding = ListingEncoding::Cp932;
  logic.RunFile(inputs.path(), "A.HEX");
  ASSERT_TRUE(logic.ProgramEnded());
  EXPECT_EQ(program.Read("Disassembler.ini"),
            "0\r\nPIC16F84\r\nLP\r\nHeaderDir=/h\r\nExactWords=1\r\nEncoding=CP932\r\nLineEnds=LF\r\n");
  // The run itself took the choices: LF line ends and the ignored bits of 0066 as DW.
  const std::string listing = inputs.Read("Disassembler.asm");
  EXPECT_EQ(listing.find('\r'), std::string::npos);
  EXPECT_THAT(listing, HasSubstr("DW"));

  ScratchFolder fresh;
  fresh.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  EXPECT_THAT(ListingChoiceLines(RunOptions{}, fresh.path()), IsEmpty());
  RunOptions utf8;
  utf8.encoding = ListingEncoding::Utf8;
  EXPECT_THAT(ListingChoiceLines(utf8, fresh.path()), ElementsAre("Encoding=UTF-8"));
}

TEST_F(WindowLogicTest, StoppedRunKeepsTheWindowAndItsCounts) {
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  // An undefined word, then a record with a wrong checksum.
  inputs.Write("BAD.HEX", Inhx8mRecord(0, {0x0002, 0x3FFF}) + "\r\n" + Inhx8mRecord(2, {0x3FFF}, true) + "\r\n");
  Start();
  controls.options.deviceName = "PIC16F84";
  logic.RunFile(inputs.path(), "BAD.HEX");

  EXPECT_THAT(platform.events, ElementsAre("beep", "box"));
  EXPECT_EQ(platform.messages.at(0).title, "チェックサムによる確認作業失敗！");
  EXPECT_FALSE(logic.ProgramEnded());
  EXPECT_EQ(program.Read("Disassembler.ini"), "0\r\nPIC16F84\r\nLP\r\n");  // not saved
  EXPECT_EQ(logic.State().run.errorCount, 1);                                   // handed on to the next run
  EXPECT_THAT(platform.checks, IsEmpty());  // a stopped run's listing is not checked
}

TEST_F(WindowLogicTest, FileThatCannotBeReadGetsABoxThatNamesIt) {
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  Start();
  controls.options.deviceName = "PIC16F84";
  logic.RunFile(inputs.path(), "MISSING.HEX");

  EXPECT_THAT(platform.events, ElementsAre("beep", "box"));
  EXPECT_EQ(platform.messages.at(0).title, "ファイル･エラー");
  EXPECT_EQ(platform.messages.at(0).text,
            "入力ファイルを読み込めませんでした\n" + inputs.path() + "MISSING.HEX\n（No such file or directory）");
  EXPECT_FALSE(logic.ProgramEnded());

  // Outside a Japanese locale the box is in English, the program's own reasons too.
  const ScopedLocale english(kEnglishLocale);
  logic.RunFile(inputs.path(), "MISSING.HEX");
  std::filesystem::create_directory(inputs.path() + "FOLDER.HEX");
  logic.RunFile(inputs.path(), "FOLDER.HEX");
  ASSERT_EQ(platform.messages.size(), 3u);
  EXPECT_EQ(platform.messages[1].title, "File error");
  EXPECT_EQ(platform.messages[1].text,
            "The input file could not be read\n" + inputs.path() + "MISSING.HEX\n(No such file or directory)");
  EXPECT_EQ(platform.messages[2].text,
            "The input file could not be read\n" + inputs.path() + "FOLDER.HEX\n(it is a folder, not a file)");
}

// --- A device without a section: the run imports it; Ctrl+I imports any include file. ---

// An include file of our own in the chip maker's layout, for a made-up PIC16F999.
const char* const kOwnHeader =
    ";----- Register Files -----------------------------------------------------\n"
    ";-----Bank0------------------\n"
    "INDF             EQU  H'0000'\n"
    "STATUS           EQU  H'0003'\n"
    "PORTB            EQU  H'0006'\n"
    "WIDGET           EQU  H'0020'\n"
    ";-----Bank1------------------\n"
    "TRISB            EQU  H'0086'\n"
    ";----- STATUS Bits -----------------------------------------------------\n"
    "RP0              EQU  H'0005'\n";

struct WindowImportTest : WindowLogicTest {
  ScratchFolder headers;
  std::string inc;
  WindowImportTest() {
    headers.Write("p16f999.inc", kOwnHeader);
    inc = program.path() + "INC.INC";
    // MOVWF 06, MOVWF 20.
    inputs.Write("A.HEX", Inhx8mRecord(0, {0x0086, 0x00A0}) + "\r\n:00000001FF\r\n");
  }
  ~WindowImportTest() override { ::unsetenv("HITAKI_HEADER_DIR"); }
};

// The settings file's HeaderDir= line names the header folder; the import is said in the status
// line and under the listing in the viewer, and the run uses the names.
TEST_F(WindowImportTest, RunImportsTheMissingSectionAndSaysSoWithoutAClick) {
  ::setenv("HITAKI_HEADER_DIR", "/nonexistent-hitaki-headers", 1);  // the settings' line comes first
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\nHeaderDir=" + headers.path() + "\r\n");
  Start();
  controls.options.deviceName = "PIC16F999";
  logic.RunFile(inputs.path(), "A.HEX");

  const std::string said = "Imported " + headers.path() + "p16f999.inc: added DEVICE=P16F999 to " + inc +
                           ": 5 registers of banks 0 and 1 and 2 core registers repeated in bank 1";
  EXPECT_THAT(controls.status, ElementsAre(said));
  EXPECT_THAT(platform.notes, ElementsAre("デバイス：PIC16F999（デバイス･ボックス）\n" + said));
  EXPECT_THAT(platform.events, ElementsAre("viewer", "end"));
  const std::string listing = FromCp932(inputs.Read("Disassembler.asm"));
  EXPECT_THAT(listing, HasSubstr(Field("MOVWF") + "PORTB\r\n"));
  EXPECT_THAT(listing, HasSubstr(Field("MOVWF") + "WIDGET\r\n"));
  // The settings saved by the run keep the line.
  EXPECT_EQ(program.Read("Disassembler.ini"), "0\r\nPIC16F999\r\nLP\r\nHeaderDir=" + headers.path() + "\r\n");
}

// The window says what the command says on stderr: a register file that the run may not write (a
// link) is left as it is and the status line says why, the run using the section from memory; a
// header that another user could have written is passed over, and the box says which and why.
TEST_F(WindowImportTest, ALinkedRegisterFileIsLeftAndAWritableHeaderPassedOver) {
  ::setenv("HITAKI_HEADER_DIR", headers.path().c_str(), 1);
  const std::string real = program.Write("real.inc", DefaultRegisterFileBytes());
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  std::filesystem::remove(inc);
  ASSERT_EQ(::symlink("real.inc", inc.c_str()), 0);
  Start();
  controls.options.deviceName = "PIC16F999";
  logic.RunFile(inputs.path(), "A.HEX");
  EXPECT_THAT(controls.status,
              ElementsAre("Imported " + headers.path() + "p16f999.inc: took DEVICE=P16F999 for this run only: 5 "
                          "registers of banks 0 and 1 and 2 core registers repeated in bank 1; the register file " +
                          inc + " was left as it is: it is a symbolic link, which is not followed"));
  EXPECT_THAT(FromCp932(inputs.Read("Disassembler.asm")), HasSubstr(Field("MOVWF") + "WIDGET\r\n"));
  EXPECT_EQ(program.Read("real.inc"), DefaultRegisterFileBytes());
}

TEST_F(WindowImportTest, AHeaderThatOthersMayWriteIsPassedOverAndTheBoxSaysWhy) {
  ::setenv("HITAKI_HEADER_DIR", headers.path().c_str(), 1);
  ASSERT_EQ(::chmod((headers.path() + "p16f999.inc").c_str(), 0666), 0);
  Start();
  const std::string before = program.Read("INC.INC");
  controls.options.deviceName = "PIC16F999";
  logic.RunFile(inputs.path(), "A.HEX");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_THAT(platform.messages[0].text, HasSubstr("and the include file " + headers.path() +
                                                   "p16f999.inc was passed over: other users may write it (mode 0666)"));
  EXPECT_EQ(program.Read("INC.INC"), before);
}

// An include file that cannot be read is a file error as any other: its box names the file and
// why, and the old listings and the register file stay as they were.
TEST_F(WindowImportTest, AnIncludeFileThatCannotBeReadGetsTheFileErrorBox) {
  const ScratchFolder fifoFolder;
  ::setenv("HITAKI_HEADER_DIR", fifoFolder.path().c_str(), 1);
  ASSERT_EQ(::mkfifo((fifoFolder.path() + "p16f999.inc").c_str(), 0644), 0);
  inputs.Write("Disassembler.asm", "old asm");
  inputs.Write("Disassembler.opa", "old opa");
  Start();
  const std::string before = program.Read("INC.INC");
  controls.options.deviceName = "PIC16F999";
  logic.RunFile(inputs.path(), "A.HEX");
  EXPECT_THAT(platform.events, ElementsAre("beep", "box"));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].title, Tr(Message::FileErrorTitle));
  EXPECT_EQ(platform.messages[0].text, "インクルード･ファイルを読み込めませんでした\n" + fifoFolder.path() +
                                           "p16f999.inc\n（ファイルではなくFIFOです）");
  EXPECT_EQ(inputs.Read("Disassembler.asm"), "old asm");
  EXPECT_EQ(inputs.Read("Disassembler.opa"), "old opa");
  EXPECT_EQ(program.Read("INC.INC"), before);
  EXPECT_FALSE(logic.ProgramEnded());
}

// A header's 10 MB register name: the box shows its first 63 characters and "…", so it stays a
// box of a few lines whose OK button can be reached.
TEST_F(WindowImportTest, AGiantRegisterNameIsCutInTheBox) {
  ::setenv("HITAKI_HEADER_DIR", headers.path().c_str(), 1);
  headers.Write("p16f999.inc", ";----- Register Files\n" + std::string(10 << 20, 'R') + " EQU H'0021'\n");
  Start();
  controls.options.deviceName = "PIC16F999";
  logic.RunFile(inputs.path(), "A.HEX");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_LT(platform.messages[0].text.size(), 1000u);
  EXPECT_THAT(platform.messages[0].text,
              HasSubstr("p16f999.inc:2: the register name " + std::string(63, 'R') + "… is longer than 28 characters"));
}

// Without an include file the run stops with its own box, whose text then says what was looked
// for and the way out; nothing is written to the register file.
TEST_F(WindowImportTest, WithoutAHeaderTheBoxNamesWhatWasLookedForAndCtrlI) {
  const ScratchFolder empty;
  ::setenv("HITAKI_HEADER_DIR", empty.path().c_str(), 1);
  Start();
  const std::string before = program.Read("INC.INC");
  controls.options.deviceName = "PIC16F999";
  logic.RunFile(inputs.path(), "A.HEX");

  EXPECT_THAT(platform.events, ElementsAre("beep", "box"));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].title, Tr(Message::RegisterFailureTitle));
  EXPECT_EQ(platform.messages[0].text, Tr(Message::RegisterFailureText) + "\n\nno section DEVICE=P16F999 in " + inc +
                                           ", and no include file " + empty.path() +
                                           "p16f999.inc to import it from; " + kImportWayOut);
  EXPECT_THAT(controls.status, IsEmpty());
  EXPECT_EQ(program.Read("INC.INC"), before);
  // A device that has its section gets the plain box of another failure, without the line.
  controls.options.deviceName = "PIC16F84";
  inputs.Write("BAD.HEX", Inhx8mRecord(0, {0x3FFF}, true) + "\r\n");
  logic.RunFile(inputs.path(), "BAD.HEX");
  EXPECT_EQ(platform.messages.at(1).text,
            "データ又はチェック・サムが間違っています\nファイル：" + inputs.path() + "BAD.HEX（1行目）");
}

// A file in the other HEX layout: the box names the file and the line, and the layout that reads it.
TEST_F(WindowLogicTest, AFileInTheOtherLayoutGetsAHint) {
  inputs.Write("BYTES.HEX", ":1000000007280000000000008D000B110900831676\r\n:00000001FF\r\n");  // INHX8M
  Start();
  const ScopedLocale english(kEnglishLocale);
  controls.options.deviceName = "PIC16F84";
  controls.options.inhx16 = true;
  logic.RunFile(inputs.path(), "BYTES.HEX");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "The chosen file type is wrong\nthe file looks like INHX8M: choose that layout"
                                       "\nfile " + inputs.path() + "BYTES.HEX, line 1");
}

// Ctrl+I: the chosen include file's section is added, the status line says so and the device box
// names the device; a second import of it is refused with the reason in a box.
TEST_F(WindowImportTest, CtrlIAddsTheSectionAndPutsTheDeviceInTheBox) {
  Start();
  controls.calls.clear();
  logic.ImportRegisters(headers.path() + "p16f999.inc");
  EXPECT_THAT(controls.status, ElementsAre("added DEVICE=P16F999 to " + inc +
                                           ": 5 registers of banks 0 and 1 and 2 core registers repeated in bank 1"));
  EXPECT_THAT(controls.calls, ElementsAre("device PIC16F999"));
  EXPECT_THAT(program.Read("INC.INC"), HasSubstr("DEVICE=P16F999\r\n"));
  // Read aside, away from the window's thread.
  EXPECT_THAT(platform.events, ElementsAre("aside"));

  const std::string after = program.Read("INC.INC");
  platform.events.clear();
  logic.ImportRegisters(headers.path() + "p16f999.inc");
  EXPECT_THAT(platform.events, ElementsAre("aside", "beep", "box"));
  EXPECT_EQ(platform.messages.at(0).title, Tr(Message::ImportTitle));
  EXPECT_THAT(platform.messages.at(0).text, HasSubstr("already has the section DEVICE=P16F999"));
  EXPECT_EQ(program.Read("INC.INC"), after);
  EXPECT_EQ(controls.status.size(), 1u);
}

}  // namespace
// The device box offers the header folder's devices after the built-in ones; a name typed in
// another case, or without its "PIC", is that device, said once; the note under the listing says
// which device the run used and where it came from, and warns where the image does not fit it.
TEST_F(WindowImportTest, TypedNamesAreTheKnownDevicesAndAnImageThatDoesNotFitIsSaid) {
  ::setenv("HITAKI_HEADER_DIR", headers.path().c_str(), 1);
  const ScopedLocale english(kEnglishLocale);
  program.Write("Disassembler.ini", "0\r\nPIC16F1827\r\nLP\r\n");
  Start();
  EXPECT_NE(std::find(controls.devices.begin() + kDeviceList.size(), controls.devices.end(), "PIC16F999"),
            controls.devices.end());

  controls.options.deviceName = "16f999";
  logic.RunFile(inputs.path(), "A.HEX");
  ASSERT_FALSE(controls.status.empty());
  EXPECT_EQ(controls.status.front(), "took 16f999 as the known device PIC16F999");
  EXPECT_THAT(controls.calls, Contains("device PIC16F999"));
  ASSERT_EQ(platform.notes.size(), 1u);
  EXPECT_THAT(platform.notes[0], StartsWith("took 16f999 as the known device PIC16F999\n"
                                            "device PIC16F999 (from the device box)\nImported "));
  EXPECT_THAT(FromCp932(inputs.Read("Disassembler.asm")), HasSubstr(Field("MOVWF") + "PORTB\r\n"));
}

TEST_F(WindowLogicTest, CommandLineRunNamesTheSettingsDeviceAndWarnsWhereTheImageDoesNotFit) {
  const ScopedLocale english(kEnglishLocale);
  // A mid-range configuration word at 2007: no place for it on an enhanced part.
  inputs.Write("F628A.HEX", Inhx8mRecord(0, {0x0086}) + "\r\n" + Inhx8mRecord(0x2007, {0x3F18}) + "\r\n:00000001FF\r\n");
  program.Write("Disassembler.ini", "0\r\nPIC16F1827\r\nLP\r\n");
  Start(inputs.path() + "F628A.HEX");
  ASSERT_EQ(platform.notes.size(), 1u);
  // (The section comes from gputils' header where it is installed, said between the two lines.)
  EXPECT_THAT(platform.notes[0], StartsWith("device PIC16F1827 (the last run's, from the settings file " +
                                            program.path() + "Disassembler.ini)\n"));
  EXPECT_THAT(platform.notes[0], EndsWith("\nwarning: a word at 2007H, where the mid-range core keeps its configuration word, "
                                   "but PIC16F1827 is an enhanced device (configuration words at 8007H): choose the "
                                   "image's device"));
  EXPECT_TRUE(logic.ProgramEnded());  // warned, never refused
}

}  // namespace hitaki::test
