// Form1Logic without a window: the controls are a recording double, so these tests see the order
// in which start-up presets them and what each kind of run ends with.
#include "form1_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device_list.h"
#include "disassembler.h"
#include "fake_platform.h"
#include "hex_records.h"
#include "register_table.h"
#include "test_support.h"

namespace hitaki::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Records what start-up sets, in order; a run reads `options`.
class FakeControls : public Form1Controls {
 public:
  // Devices go to their own list and every other preset goes to `calls`, so a test can compare the
  // device list whole and still check the order of the remaining presets.
  void AddDevice(const std::string& name) override { devices.push_back(name); }
  void SetDeviceText(const std::string& text) override { calls.push_back("device " + text); }
  void SetFilePattern(const std::string& pattern) override { calls.push_back("pattern " + pattern); }
  void SetFolder(const std::string& path) override { calls.push_back("folder " + path); }
  void SelectOscillator(int index) override { calls.push_back("OSCc " + std::to_string(index)); }
  void SelectFileType(int index) override { calls.push_back("FileT " + std::to_string(index)); }
  // A run takes whatever the test has put in `options` by the time of the double-click, not what
  // start-up preset.
  RunOptions Options() const override { return options; }

  std::vector<std::string> devices;
  std::vector<std::string> calls;
  RunOptions options;
};

struct Form1LogicTest : ::testing::Test {
  Form1LogicTest() {
    // The program's folder is where start-up looks for INC.INC and Disassembler.ini; with the
    // built-in register file already in place, start-up has nothing to replace.
    platform.executableFolder = program.path();
    program.Write("INC.INC", DefaultRegisterFileBytes());
  }
  Form1Logic& Start(const std::string& arguments = "") {
    // The arguments must be set before Form_Load, which reads them; the empty default starts no
    // command-line run.
    platform.arguments = arguments;
    logic.Form_Load();
    return logic;
  }

  ScratchFolder program;  // the program's folder: INC.INC, Disassembler.ini
  ScratchFolder inputs;
  FakePlatform platform;
  FakeControls controls;
  // Members are built in declaration order, so `controls` and `platform` exist before `logic`
  // takes them.
  Form1Logic logic{controls, platform};
};

TEST_F(Form1LogicTest, StartUpPresetsTheControlsInOrderFromTheSettings) {
  // Each line gives one preset: file type 1 gives "FileT 1", XT gives "OSCc 1", and the device
  // line is shown as "PIC16C71".
  program.Write("Disassembler.ini", "1\r\nP16C71\r\nXT\r\n");
  Start();
  EXPECT_THAT(controls.devices, ElementsAreArray(kDeviceList));
  EXPECT_THAT(controls.calls, ElementsAre("pattern *.HEX;*.OBJ", "folder " + program.path(), "OSCc 1", "FileT 1",
                                          "device PIC16C71"));
  EXPECT_EQ(logic.State().run.OscillatorName, "XT");
  EXPECT_FALSE(logic.ProgramEnded());
  EXPECT_THAT(platform.events, IsEmpty());
}

TEST_F(Form1LogicTest, CompletedRunSavesShowsAndEnds) {
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  inputs.Write("A.HEX", Inhx8mRecord(0, {0x3FFF}) + "\r\n:00000001FF\r\n");
  Start();
  controls.options.Combo1 = "PIC16C84";
  controls.options.Check4 = false;
  logic.File1_DblClick(inputs.path().substr(0, inputs.path().size() - 1), "A.HEX");  // no "/" at the end

  EXPECT_EQ(logic.State().InputPath, inputs.path() + "A.HEX");
  EXPECT_THAT(platform.events, ElementsAre("viewer", "end"));
  EXPECT_THAT(platform.viewed, ElementsAre(inputs.path() + "Disassembler.asm"));
  EXPECT_THAT(platform.endStatus, ElementsAre(0));
  EXPECT_TRUE(logic.ProgramEnded());
  // The saved file keeps file type 0 and oscillator LP from start-up, and takes the device from
  // the run's Combo1.
  EXPECT_EQ(program.Read("Disassembler.ini"), "0\r\nPIC16C84\r\nLP\r\n");
}

TEST_F(Form1LogicTest, StoppedRunKeepsTheWindowAndItsCounts) {
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  // An undefined word, then a record with a wrong checksum.
  inputs.Write("BAD.HEX", Inhx8mRecord(0, {0x0002, 0x3FFF}) + "\r\n" + Inhx8mRecord(2, {0x3FFF}, true) + "\r\n");
  Start();
  controls.options.Combo1 = "PIC16F84";
  // The undefined word 0x0002 is decoded before the bad checksum of the second record stops the
  // run.
  logic.File1_DblClick(inputs.path(), "BAD.HEX");

  EXPECT_THAT(platform.events, ElementsAre("beep", "box"));
  EXPECT_EQ(platform.messages.at(0).title, "チェックサムによる確認作業失敗！");
  EXPECT_FALSE(logic.ProgramEnded());
  EXPECT_EQ(program.Read("Disassembler.ini"), "0\r\nPIC16F84\r\nLP\r\n");  // not saved
  // That undefined word's one error stays in the state for the next run.
  EXPECT_EQ(logic.State().run.ErrorCount, 1);                                   // handed on to the next run
}

TEST_F(Form1LogicTest, FileThatCannotBeReadGetsABoxThatNamesIt) {
  program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\n");
  Start();
  controls.options.Combo1 = "PIC16F84";
  // The file does not exist, so the run stops before decoding and the box names the full path.
  logic.File1_DblClick(inputs.path(), "MISSING.HEX");

  EXPECT_THAT(platform.events, ElementsAre("beep", "box"));
  EXPECT_EQ(platform.messages.at(0).title, kFileErrorTitle);
  EXPECT_THAT(platform.messages.at(0).text, HasSubstr(inputs.path() + "MISSING.HEX"));
  EXPECT_FALSE(logic.ProgramEnded());
}

}  // namespace
}  // namespace hitaki::test
