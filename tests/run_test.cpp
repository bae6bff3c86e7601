#include "disassembler.h"

#include <signal.h>
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "hex_records.h"
#include "register_table.h"
#include "run_disk.h"
#include "test_support.h"
#include "text_codec.h"

namespace hitaki {
namespace {

using ::testing::HasSubstr;

const std::string kSp25(25, ' ');
const std::vector<std::string> kHeaderStart = {
    ";ＰＩＣマイコン用 逆アセンブラー 鶲（Hitaki) ver2.57.0045",
};
const std::string kNotice1 = ";※注意①:本ソフトの使用によっていかなる損害が生じても作者はその責任を負いません｡";
const std::string kNotice2 = ";※注意②:このソフトは完璧なものではありません．";

using test::Field;
std::string Bits(unsigned w) {
  std::string s;
  for (int b = 13; b >= 0; --b) s += ((w >> b) & 1) ? '1' : '0';
  return s;
}

struct RunFixture : ::testing::Test {
  test::ScopedLocale locale{test::kJapaneseLocale};  // the boxes' texts that the tests read
  test::ScratchFolder folder;
  RunRequest request;
  RunOptions& options = request.options;
  RunState state;
  test::FakeUserInterface ui;

  RunFixture() {
    folder.Write("INC.INC", DefaultRegisterFileBytes());
    request.registerFile = folder.path() + "INC.INC";
    request.outputFolder = folder.path();
    options.deviceName = "PIC16F84";
  }
  RunOutcome Run(const std::string& inputBytes) {
    request.inputPath = folder.Write("in.hex", inputBytes);
    return Disassembler(request, state, ui);
  }
  std::vector<std::string> Asm() const { return test::SplitCrLf(test::FromCp932(folder.Read("Disassembler.asm"))); }
  std::vector<std::string> Opa() const { return test::SplitCrLf(test::FromCp932(folder.Read("Disassembler.opa"))); }
  // After a run stopped by a bad line that held BSF STATUS,5, an undefined 3B00 and a TRIS, with the
  // configuration word before it: the header and the configuration line are in both files, and
  // the line's words were all decoded (bank 1, one error, one message).
  void ExpectStoppedAfterTheBadLine() const {
    const auto stopped = Asm();
    ASSERT_EQ(stopped.size(), 11u);
    EXPECT_EQ(stopped[10].substr(0, 36), std::string(28, ' ') + "__CONFIG");
    EXPECT_EQ(Opa(), stopped);
    EXPECT_EQ(state.bankCounter, 1);
    EXPECT_EQ(state.errorCount, 1);
    EXPECT_EQ(state.messageCount, 1);
  }
  std::vector<std::string> Header(const std::string& subtitle = "制作者：鶲", const std::string& list = "16F84",
                                  const std::string& include = "P16F84.inc") const {
    const std::vector<std::string> asmLines = Asm();
    return {asmLines.at(0),
            asmLines.at(1),
            asmLines.at(2),
            kNotice1,
            kNotice2,
            kSp25 + "TITLE" + std::string(23, ' ') + "\"<" + request.inputPath + ">\"",
            kSp25 + "SUBTITLE" + std::string(20, ' ') + "\"<" + subtitle + ">\"",
            kSp25 + "LIST" + std::string(24, ' ') + "P=" + list,
            kSp25 + "INCLUDE" + std::string(21, ' ') + "\"" + include + "\"",
            ""};
  }
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(RunFixture, EmptyInputGivesTheBareListing) {
  ASSERT_EQ(Run("").kind, RunOutcome::Completed);
  const auto asmLines = Asm();
  EXPECT_EQ(asmLines.at(0), kHeaderStart[0]);
  EXPECT_EQ(asmLines.at(1).substr(0, 1), ";");
  EXPECT_EQ(asmLines.at(2).substr(0, 1), ";");
  const std::vector<std::string> expected = Concat(
      Header(), {";  ＭＥＳＳＡＧＥ ：0", ";  ＥＲＲＯＲ     ：0",
                 std::string(28, ' ') + "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_OFF & _LP_OSC",
                 "", kSp25 + "END"});
  EXPECT_EQ(asmLines, expected);
  EXPECT_EQ(Opa(), expected);
  // Every line ends in CR LF, the last one too, and the text is code page 932.
  const std::string bytes = folder.Read("Disassembler.asm");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_THAT(bytes, HasSubstr("\xEA\x4F"));  // 鶲
}

TEST_F(RunFixture, WholeListingWithLabelsTrisEquAndOrg) {
  // 0000: GOTO 004, 0001: CALL 000, 0002: TRIS PORTB (0x0066), 0003: MOVWF 0C
  // 0004: BSF STATUS,5  0005: MOVWF 0x06 (TRISB in bank 1)  0006: MOVWF 0x21 (AA1 in bank 1)
  // 0007: BCF STATUS,5 (named STATUS in bank 1, back to bank 0)  0008: MOVWF 0x0A
  // 2007: config 3FF1, 2008: 0x0000 (left out), 2100: data 41, 7F80 (byte FF00, read unsigned):
  // a data word
  const std::string hex =
      ":100000000428002066008C0083168600A10083125D\r\n"
      ":020010008A0064\r\n"
      ":02400E00F13F80\r\n"
      ":02401000000000AE\r\n"
      ":0242000041007B\r\n"
      ":02FF0000FF3FC1\r\n"
      ":00000001FF\r\n";
  options.subtitle = "Sub";
  options.includeFileName = "my.inc";
  ASSERT_EQ(Run(hex).kind, RunOutcome::Completed);
  ASSERT_EQ(ui.questions.size(), 1u);
  const std::string config =
      std::string(28, ' ') + "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC";
  const std::vector<std::string> top = Concat(
      Header("Sub", "16F84", "my.inc"),
      {config, ";  ＭＥＳＳＡＧＥ ：1", ";  ＥＲＲＯＲ     ：0",
       "A0C                      EQU                      0CH",
       "AA1                      EQU                      0A1H", ""});
  const std::string org = kSp25 + Field("ORG");
  const std::string bank1 = kSp25 + Field("BSF") + "STATUS,RP0";
  const std::string bank0 = kSp25 + Field("BCF") + "STATUS,RP0";
  // The TRIS text holds a CR LF, so its body line reads back as two lines.
  const std::vector<std::string> asmBody = {
      org + "0000H",
      "LBL0000" + std::string(18, ' ') + Field("GOTO") + "LBL0004",
      kSp25 + Field("CALL") + "LBL0000",
      bank1, kSp25 + Field("MOVWF") + "TRISB", "  ;tris命令の使用を避けるために変更しました．", bank0,
      kSp25 + Field("MOVWF") + "A0C",
      org + "0004H",
      "LBL0004" + std::string(18, ' ') + Field("BSF") + "STATUS,5",
      kSp25 + Field("MOVWF") + "TRISB",
      kSp25 + Field("MOVWF") + "AA1",
      kSp25 + Field("BCF") + "STATUS,5",
      kSp25 + Field("MOVWF") + "PCLATH",
      org + "2100H",
      kSp25 + "DE                       041H",
      org + "7F80H",
      kSp25 + Field("ADDLW") + "0FFH",
      kSp25 + "END"};
  EXPECT_EQ(Asm(), Concat(top, asmBody));

  auto opaLine = [](const char* a, unsigned w, const std::string& text) {
    return std::string("B") + a + std::string(20, ' ') + Bits(w) + std::string(20, ' ') + text;
  };
  const std::vector<std::string> opaBody = {
      org + "0000H",
      opaLine("0000", 0x2804, Field("GOTO") + "LBL0004"),
      opaLine("0001", 0x2000, Field("CALL") + "LBL0000"),
      bank1, opaLine("0002", 0x0066, Field("MOVWF") + "TRISB"), "  ;tris命令の使用を避けるために変更しました．", bank0,
      opaLine("0003", 0x008C, Field("MOVWF") + "A0C"),
      org + "0004H",
      opaLine("0004", 0x1683, Field("BSF") + "STATUS,5"),
      opaLine("0005", 0x0086, Field("MOVWF") + "TRISB"),
      opaLine("0006", 0x00A1, Field("MOVWF") + "AA1"),
      opaLine("0007", 0x1283, Field("BCF") + "STATUS,5"),
      opaLine("0008", 0x008A, Field("MOVWF") + "PCLATH"),
      org + "2100H",
      opaLine("2100", 0x0041, "DE                       041H"),
      org + "7F80H",
      opaLine("7F80", 0x3FFF, Field("ADDLW") + "0FFH"),
      kSp25 + "END"};
  EXPECT_EQ(Opa(), Concat(top, opaBody));
}

TEST_F(RunFixture, RegisterFailureLeavesBothFilesEmpty) {
  folder.Write("Disassembler.asm", "old");
  options.deviceName = "PIC16F877";
  const RunOutcome r = Run(":00000001FF\r\n");
  EXPECT_EQ(r.kind, RunOutcome::Stopped);
  ASSERT_EQ(ui.failures.size(), 1u);
  EXPECT_EQ(ui.failures[0].title, "レジスタ設定エラー");
  EXPECT_EQ(ui.failures[0].text, "INCLUDEファイルから指定されたデバイスのレジスタ設定が見つかりません");
  EXPECT_EQ(folder.Read("Disassembler.asm"), "");
  EXPECT_EQ(folder.Read("Disassembler.opa"), "");

  const test::ScopedLocale english(test::kEnglishLocale);
  const RunOutcome again = Run(":00000001FF\r\n");
  ASSERT_EQ(ui.failures.size(), 2u);
  EXPECT_EQ(ui.failures[1].title, "Register settings error");
  EXPECT_EQ(ui.failures[1].text, "The register settings of the chosen device are not in the register file");
  EXPECT_EQ(again.title, ui.failures[1].title);
}

// What a run whose HEX file it cannot read hands to the user, for each way the reading stops, in
// both languages: the original Japanese words byte for byte, English elsewhere.
TEST_F(RunFixture, EachHexFailureShowsItsBoxInBothLanguages) {
  struct Case {
    const char* name;
    std::string input;
    const char* japaneseTitle;
    const char* japaneseText;
    const char* englishTitle;
    const char* englishText;
  };
  const Case cases[] = {
      {"checksum", ":020000000030FF\r\n", "チェックサムによる確認作業失敗！", "データ又はチェック・サムが間違っています",
       "Checksum check failed!", "The data or the checksum is wrong"},
      {"high bits at 2009", ":0240120038E78D\r\n", "ファイル･タイプの確認作業失敗！",
       "ファイル･タイプの設定が間違っています", "File type check failed!", "The chosen file type is wrong"},
      {"no record mark", "020000000030CE\r\n", "ﾚｺｰﾄﾞ検出失敗", "レコード･マークが検出できませんでした",
       "Record mark not found", "A line does not begin with the record mark"},
      {"beyond byte 1FFFF", ":020000040002F8\r\n:02000400FFFFFC\r\n", "アドレス確認作業失敗！",
       "HEXファイルのアドレスがデバイスのメモリの範囲を超えています", "Address check failed!",
       "An address of the HEX file lies beyond the device's memory"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      std::optional<test::ScopedLocale> language;
      if (english) language.emplace(test::kEnglishLocale);
      ui.failures.clear();
      const RunOutcome r = Run(c.input + ":00000001FF\r\n");
      EXPECT_EQ(r.kind, RunOutcome::Stopped) << c.name;
      ASSERT_EQ(ui.failures.size(), 1u) << c.name;
      EXPECT_EQ(ui.failures[0].title, english ? c.englishTitle : c.japaneseTitle) << c.name;
      EXPECT_EQ(ui.failures[0].text, english ? c.englishText : c.japaneseText) << c.name;
      EXPECT_EQ(r.title, ui.failures[0].title) << c.name;
      EXPECT_EQ(r.message, ui.failures[0].text) << c.name;
    }
  }
}

TEST_F(RunFixture, ChecksumFailureKeepsHeaderAndConfigAndTheNextRunInheritsState) {
  // The configuration word, then BSF STATUS,5, an undefined 3B00 and a TRIS on a line whose
  // checksum is wrong.
  const std::string bad =
      ":02400E00F13F80\r\n"
      ":060000008316003B650000\r\n";
  ASSERT_EQ(Run(bad).kind, RunOutcome::Stopped);
  ASSERT_EQ(ui.failures.size(), 1u);
  EXPECT_EQ(ui.failures[0].title, "チェックサムによる確認作業失敗！");
  ExpectStoppedAfterTheBadLine();

  // The next run counts on and starts in bank 1: MOVWF 0x06 names TRISB.
  ASSERT_EQ(Run(":02000000860078\r\n").kind, RunOutcome::Completed);
  const auto next = Asm();
  EXPECT_EQ(next[10], ";  ＭＥＳＳＡＧＥ ：1");
  EXPECT_EQ(next[11], ";  ＥＲＲＯＲ     ：1");
  EXPECT_NE(std::find(next.begin(), next.end(), kSp25 + Field("MOVWF") + "TRISB"), next.end());
}

// Records the listing files as they stand when the run asks its question, halfway through.
struct PeekingUserInterface : test::FakeUserInterface {
  std::function<void()> atQuestion;
  bool AskYesNo(const std::string& title, const std::string& text) override {
    if (atQuestion) atQuestion();
    return FakeUserInterface::AskYesNo(title, text);
  }
};

TEST_F(RunFixture, ListingsAppearWholeWhenTheRunEnds) {
  // While a run is under way the old listings stand as they were, and no temporary file outlives
  // the run: it ends complete, stopped or failing, and the files then hold what the run wrote.
  folder.Write("Disassembler.asm", "old asm");
  folder.Write("Disassembler.opa", "old opa");
  PeekingUserInterface peeking;
  std::vector<std::string> seen;
  peeking.atQuestion = [&] { seen = {folder.Read("Disassembler.asm"), folder.Read("Disassembler.opa")}; };
  request.inputPath = folder.Write("in.hex", ":02400E00F13F80\r\n:00000001FF\r\n");
  ASSERT_EQ(Disassembler(request, state, peeking).kind, RunOutcome::Completed);
  EXPECT_EQ(seen, (std::vector<std::string>{"old asm", "old opa"}));
  EXPECT_EQ(Asm().back(), kSp25 + "END");
  const std::string completed = folder.Read("Disassembler.asm");

  // A stop at a checksum after the question: the header and the configuration line are put in
  // place.
  request.inputPath = folder.Write("in.hex", ":02400E00F13F80\r\n:0200000000000F\r\n");
  ASSERT_EQ(Disassembler(request, state, peeking).kind, RunOutcome::Stopped);
  EXPECT_EQ(seen[0], completed);
  EXPECT_EQ(Asm().size(), 11u);
  EXPECT_EQ(Opa(), Asm());

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Disassembler.asm", "Disassembler.opa", "INC.INC", "in.hex"}));
}

TEST_F(RunFixture, ListingsKeepTheirPermissions) {
  folder.Write("Disassembler.asm", "old");
  folder.Write("Disassembler.opa", "old");
  std::filesystem::permissions(folder.path() + "Disassembler.asm", std::filesystem::perms(0600));
  std::filesystem::permissions(folder.path() + "Disassembler.opa", std::filesystem::perms(0664));
  ASSERT_EQ(Run(":00000001FF\r\n").kind, RunOutcome::Completed);
  EXPECT_EQ(std::filesystem::status(folder.path() + "Disassembler.asm").permissions(), std::filesystem::perms(0600));
  EXPECT_EQ(std::filesystem::status(folder.path() + "Disassembler.opa").permissions(), std::filesystem::perms(0664));
}

TEST_F(RunFixture, WalkFailuresStopWithTheirMessages) {
  const std::pair<std::string, std::string> cases[] = {
      {"not a record\r\n:00000001FF\r\n", "ﾚｺｰﾄﾞ検出失敗"},
      {":02000000FF3F00\r\n", "ファイル･タイプの確認作業失敗！"},  // FF3F: low byte first, read as INHX16
  };
  options.inhx16 = true;
  for (const auto& [input, title] : cases) {
    ui.failures.clear();
    EXPECT_EQ(Run(input).kind, RunOutcome::Stopped);
    ASSERT_EQ(ui.failures.size(), 1u);
    EXPECT_EQ(ui.failures[0].title, title);
    EXPECT_EQ(Asm().size(), 10u);
  }
}

TEST_F(RunFixture, ConfigWordWithClearHighBitsAndARecordWrittenTwice) {
  // 0000 and 0000 again (a second record, the same word: one line), 2007 holding 000D: full code
  // protection, still the configuration word.
  const std::string hex =
      ":020000000000FE\r\n"
      ":020000000000FE\r\n"
      ":02400E000D00A3\r\n";
  options.selectedOscillator = 3;
  ASSERT_EQ(Run(hex).kind, RunOutcome::Completed);
  EXPECT_EQ(ui.questions.size(), 1u);
  const auto lines = Asm();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kSp25 + Field("ORG") + "0000H"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kSp25 + "NOP"), 1);
  EXPECT_EQ(lines.at(10), std::string(28, ' ') + "__CONFIG                  _CP_ON & _WDT_ON & _PWRTE_OFF & _XT_OSC");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(kSp25 + "DE ") == 0; }), 0);
}

// An ORG line wherever the addresses jump, a word written again in the earlier one's place, and an
// EQU line for a target that no entry holds.
TEST_F(RunFixture, OrgLinesAtEveryJumpAndEveryLabelDefinedOnce) {
  const std::vector<std::pair<unsigned, std::vector<unsigned>>> records = {
      {0x0000, {0x2A00, 0x23FF}},          // GOTO 0200, CALL 03FF
      {0x0200, {0x0000, 0x0066, 0x0000}},  // NOP, TRIS PORTB (two words more), NOP
      {0x0200, {0x3400}},                  // RETLW 0 at 0200 again, in the NOP's place
      {0x0300, {0x0000}},
      {0xFF80, {0x3FFF}},                  // byte FF00, read unsigned: word 7F80
      {0x0301, {0x0008}},
      {0x2005, {0x0041, 0x0042}},
      {0x2008, {0x0000, 0x0043}},          // 2008 is left out and is not the previous entry
      {0xC000, {0x0000}},
      {0x2100, {0x0041}},
      {0x2110, {0x0042}},
  };
  std::string hex;
  for (const auto& [address, words] : records) hex += test::Inhx8mRecord(address, words) + "\r\n";
  ASSERT_EQ(Run(hex + ":00000001FF\r\n").kind, RunOutcome::Completed);
  const std::string org = kSp25 + Field("ORG");
  const std::vector<std::string> expected = {
      "LBL03FF                      EQU                      03FFH",
      "",
      org + "0000H",
      kSp25 + Field("GOTO") + "LBL0200",
      kSp25 + Field("CALL") + "LBL03FF",
      org + "0200H",
      "LBL0200" + std::string(18, ' ') + Field("RETLW") + "000H",
      kSp25 + Field("BSF") + "STATUS,RP0",
      kSp25 + Field("MOVWF") + "TRISB",
      "  ;tris命令の使用を避けるために変更しました．",
      kSp25 + Field("BCF") + "STATUS,RP0",
      kSp25 + "NOP",
      org + "0300H",
      kSp25 + "NOP",
      org + "7F80H",
      kSp25 + Field("ADDLW") + "0FFH",
      org + "0301H",
      kSp25 + "RETURN",
      org + "2005H",
      kSp25 + "DE                       041H",
      kSp25 + "DE                       042H",
      org + "2009H",
      kSp25 + "DE                       043H",
      org + "4000H",
      kSp25 + "DE                       000H",
      org + "2100H",
      kSp25 + "DE                       041H",
      org + "2110H",
      kSp25 + "DE                       042H",
      kSp25 + "END",
  };
  const std::vector<std::string> lines = Asm();
  ASSERT_GT(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(expected.size()), lines.end()), expected);
}

TEST_F(RunFixture, TrisAt2008IsLeftOutWithoutStickingTheBankLines) {
  options.inhx16 = true;
  const std::string hex =
      ":01200800006572\r\n"   // 2008: TRIS PORTA, left out
      ":01000500006694\r\n";  // 0005: TRIS PORTB
  ASSERT_EQ(Run(hex).kind, RunOutcome::Completed);
  const auto lines = Asm();
  const std::string bank1 = kSp25 + Field("BSF") + "STATUS,RP0";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), bank1), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kSp25 + Field("MOVWF") + "TRISA"), 0);
  EXPECT_EQ(state.messageCount, 2);
}

// Where another entry shares the TRIS word's address (records that overlap, or a PICEE line of
// two words and the next line), the bank lines stand around the rewrite itself, never around the
// entry stored first.
TEST_F(RunFixture, TrisWrittenOverAnEarlierWordKeepsItsBankLines) {
  // A record written again over a NOP with a TRIS, and a PICEE line whose second word the next
  // line's TRIS writes again: the TRIS stands in the NOP's place, with its bank lines, and no
  // ORG line repeats an address.
  struct Case {
    const char* name;
    bool picee;
    std::string input;
    std::vector<std::string> body;  // before the TRIS rewrite's lines
  };
  const Case cases[] = {
      {"overlapping records", false, ":020000000000FE\r\n:02000000660098\r\n:00000001FF\r\n",
       {kSp25 + Field("ORG") + "0000H"}},
      {"PICEE lines", true, "00000000\r\n0066\r\n", {kSp25 + Field("ORG") + "0000H", kSp25 + "NOP"}},
  };
  for (const Case& c : cases) {
    options.picee = c.picee;
    ASSERT_EQ(Run(c.input).kind, RunOutcome::Completed) << c.name;
    const auto lines = Asm();
    const auto org = std::find(lines.begin(), lines.end(), kSp25 + Field("ORG") + "0000H");
    ASSERT_NE(org, lines.end()) << c.name;
    std::vector<std::string> expected = c.body;
    for (const std::string& line : {kSp25 + Field("BSF") + "STATUS,RP0", kSp25 + Field("MOVWF") + "TRISB",
                                    std::string("  ;tris命令の使用を避けるために変更しました．"),
                                    kSp25 + Field("BCF") + "STATUS,RP0", kSp25 + "END"}) {
      expected.push_back(line);
    }
    EXPECT_EQ(std::vector<std::string>(org, lines.end()), expected) << c.name;
  }
}

// The page tracking follows the words of the program alone: a word outside program memory, which
// the image may hold anywhere between them (records out of address order), neither makes the page
// unknown (a GOTO at 2008, left out of the listing) nor breaks the MOVLW / MOVWF PCLATH pair (the
// configuration word at 2007, a word at FF80).
TEST_F(RunFixture, WordsOutsideProgramMemoryLeaveThePageAlone) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> body;
  };
  const std::string pair = ":010010003008B7\r\n";  // 0010: MOVLW 08H
  const std::string movwfAndCall = ":02001100008A200241\r\n";  // 0011: MOVWF PCLATH, CALL 0002
  const std::vector<std::string> pairBody = {kSp25 + Field("MOVLW") + "008H", kSp25 + Field("MOVWF") + "PCLATH",
                                             kSp25 + Field("CALL") + "LBL0802"};
  const Case cases[] = {
      {"GOTO at 2008",
       ":01001000158A50\r\n:012008002801AE\r\n:010011002002CC\r\n:00000001FF\r\n",
       {kSp25 + Field("BSF") + "PCLATH,3", kSp25 + Field("CALL") + "LBL0802"}},
      {"configuration word at 2007", pair + ":012007003FFF9A\r\n" + movwfAndCall + ":00000001FF\r\n", pairBody},
      {"comment word at FF80",
       pair + ":01FF80003FFF42\r\n" + movwfAndCall + ":00000001FF\r\n",
       {pairBody[0], kSp25 + ";MPASMにはない拡張命令です．多分ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの設定です．", pairBody[1], pairBody[2]}},
  };
  options.inhx16 = true;
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.input).kind, RunOutcome::Completed) << c.name;
    const auto lines = Asm();
    const auto org = std::find(lines.begin(), lines.end(), kSp25 + Field("ORG") + "0010H");
    ASSERT_NE(org, lines.end()) << c.name;
    std::vector<std::string> body(org + 1, lines.end());
    ASSERT_FALSE(body.empty());
    body.pop_back();  // END
    EXPECT_EQ(body, c.body) << c.name;
  }
}

TEST_F(RunFixture, HeaderFieldsCannotBreakLines) {
  options.subtitle = "a\r\nb";
  options.includeFileName = "x\ty";
  options.deviceName = "PIC16F84";
  request.inputPath = folder.Write("in\nput.hex", "");
  ASSERT_EQ(Disassembler(request, state, ui).kind, RunOutcome::Completed);
  const auto lines = Asm();
  EXPECT_EQ(lines[5], kSp25 + "TITLE" + std::string(23, ' ') + "\"<" + folder.path() + "in?put.hex>\"");
  EXPECT_EQ(lines[6], kSp25 + "SUBTITLE" + std::string(20, ' ') + "\"<a??b>\"");
  EXPECT_EQ(lines[8], kSp25 + "INCLUDE" + std::string(21, ' ') + "\"x?y\"");
}

TEST_F(RunFixture, FileErrorsTouchNoListing) {
  folder.Write("Disassembler.asm", "keep");
  request.inputPath = folder.path() + "missing.hex";
  RunOutcome r = Disassembler(request, state, ui);
  EXPECT_EQ(r.kind, RunOutcome::FileError);
  EXPECT_EQ(r.failure, RunFailure::InputUnreadable);
  EXPECT_THAT(r.file, HasSubstr("missing.hex"));
  EXPECT_EQ(r.reason.kind, FileReason::System);
  EXPECT_EQ(EnglishFileError(r), "Cannot read the input file " + folder.path() + "missing.hex: " + std::strerror(ENOENT));

  std::string many;
  for (int i = 0; i < 32768; ++i) many += ":00000001FF\r\n";
  r = Run(many);
  EXPECT_EQ(r.kind, RunOutcome::FileError);
  EXPECT_EQ(r.reason.kind, FileReason::TooManyLines);
  EXPECT_EQ(r.reason.count, 32768u);
  EXPECT_THAT(EnglishFileError(r), HasSubstr(": it has 32768 lines; at most 32767 are read"));

  request.registerFile = folder.path() + "nope.inc";
  r = Run("");
  EXPECT_EQ(r.kind, RunOutcome::FileError);
  EXPECT_EQ(r.failure, RunFailure::RegisterFileUnreadable);
  EXPECT_THAT(r.file, HasSubstr("nope.inc"));

  request.registerFile = folder.path() + "INC.INC";
  request.outputFolder = folder.path() + "no-such-folder/";
  r = Run("");
  EXPECT_EQ(r.kind, RunOutcome::FileError);
  EXPECT_EQ(r.failure, RunFailure::ListingNotCreated);
  EXPECT_THAT(r.file, HasSubstr("Disassembler.opa"));

  EXPECT_EQ(folder.Read("Disassembler.asm"), "keep");
  EXPECT_FALSE(folder.Exists("Disassembler.opa"));
  EXPECT_TRUE(ui.failures.empty());
}

TEST_F(RunFixture, NeverWritesOverTheInputOrTheRegisterFile) {
  request.inputPath = folder.Write("Disassembler.asm", ":00000001FF\r\n");
  RunOutcome r = Disassembler(request, state, ui);
  EXPECT_EQ(r.kind, RunOutcome::FileError);
  EXPECT_EQ(r.reason.kind, FileReason::SourceFile);
  EXPECT_EQ(r.reason.path, request.inputPath);
  EXPECT_THAT(EnglishFileError(r), HasSubstr("Disassembler.asm: it is the file being read, " + request.inputPath));
  EXPECT_EQ(folder.Read("Disassembler.asm"), ":00000001FF\r\n");

  request.inputPath = folder.Write("in.hex", "");
  request.registerFile = folder.Write("Disassembler.opa", DefaultRegisterFileBytes());
  r = Disassembler(request, state, ui);
  EXPECT_EQ(r.kind, RunOutcome::FileError);
  EXPECT_EQ(folder.Read("Disassembler.opa"), DefaultRegisterFileBytes());
}

// The run asks its disk (run_disk.h) about every path it does not write: a disk of the test's own
// shows the refusals without links or folders planted on the real one, and counts the sweeps.
class ListeningDisk : public RunDisk {
 public:
  Look LookAt(const std::string& path) const override {
    for (const auto& [named, look] : looks) {
      if (path == named) return look;
    }
    return RunDisk::LookAt(path);
  }
  void SweepStaleFiles(const std::vector<std::string>& paths) const override {
    sweeps.push_back(paths);
    RunDisk::SweepStaleFiles(paths);
  }
  std::vector<std::pair<std::string, Look>> looks;
  mutable std::vector<std::vector<std::string>> sweeps;
};

TEST_F(RunFixture, AsksItsDiskAboutThePathsItReadsAndSweeps) {
  ListeningDisk disk;
  request.disk = &disk;
  const std::string asmPath = folder.path() + "Disassembler.asm";
  const std::string opaPath = folder.path() + "Disassembler.opa";
  // A listing path that names the register file, as a link there would: refused, nothing made.
  const RunDisk::Look oneFile{true, false, 7, 42};
  disk.looks = {{asmPath, oneFile}, {request.registerFile, oneFile}};
  RunOutcome r = Run(":00000001FF\r\n");
  EXPECT_EQ(r.kind, RunOutcome::FileError);
  EXPECT_EQ(r.reason.kind, FileReason::SourceFile);
  EXPECT_EQ(r.reason.path, request.registerFile);
  EXPECT_EQ(r.file, asmPath);
  EXPECT_TRUE(disk.sweeps.empty());
  EXPECT_FALSE(folder.Exists("Disassembler.opa"));
  // The same numbers on another device are another file.
  disk.looks = {{asmPath, oneFile}, {request.registerFile, {true, false, 8, 42}}};
  EXPECT_EQ(Run(":00000001FF\r\n").kind, RunOutcome::Completed);
  // A folder where a listing belongs.
  disk.looks = {{opaPath, {true, true, 7, 43}}};
  r = Run(":00000001FF\r\n");
  EXPECT_EQ(r.failure, RunFailure::ListingNotCreated);
  EXPECT_EQ(r.file, opaPath);
  // A run that writes sweeps once, beside both listings.
  disk.looks.clear();
  disk.sweeps.clear();
  EXPECT_EQ(Run(":00000001FF\r\n").kind, RunOutcome::Completed);
  EXPECT_EQ(disk.sweeps, (std::vector<std::vector<std::string>>{{opaPath, asmPath}}));
}

// The body keeps each instruction text for its bank and bits once the body is long; words that
// share bits with words of another kind or bank must keep texts of their own.
TEST_F(RunFixture, KeptTextsStayApartByKindAndBank) {
  // A register file whose PORTB has a Japanese name, so the kept texts are code page 932.
  std::string registers = DefaultRegisterFileBytes();
  const std::string portb = EncodeCp932(RegisterLine("PORTB", 6));
  const std::string renamed = EncodeCp932(RegisterLine("ポートB", 6));
  for (std::size_t at = registers.find(portb); at != std::string::npos; at = registers.find(portb, at)) {
    registers.replace(at, portb.size(), renamed);
  }
  folder.Write("INC.INC", registers);
  // 0000: 0001 (the first: an empty text), 0001: 0001 again (undefined), 0002: MOVWF 06 in bank 0,
  // 0003: BSF STATUS,RP0, 0004: MOVWF 06 in bank 1, 0005: BCF STATUS,RP0, 0006: MOVWF 06 again.
  // At 2100 the bits 0001 are a data word. Data words of 0000 from 4000 on make the body long
  // enough for the texts to be kept.
  std::string hex = test::Inhx8mRecord(0x0000, {0x0001, 0x0001, 0x0086, 0x1683, 0x0086, 0x1283, 0x0086}) +
                    "\r\n" + test::Inhx8mRecord(0x2100, {0x0001}) + "\r\n";
  for (unsigned address = 0x4000; address < 0x4000 + 16384; address += 8) {
    hex += test::Inhx8mRecord(address, std::vector<unsigned>(8, 0x0000)) + "\r\n";
  }
  ASSERT_EQ(Run(hex).kind, RunOutcome::Completed);
  const std::vector<std::string> expected = {
      kSp25 + Field("ORG") + "0000H",
      kSp25,                                  // 0000: the first 0001, which assembles to nothing
      kSp25 + Field("ORG") + "0001H",
      kSp25 + Field("DW") + "00001H  ;Undefined Instruction",  // 0001: 0001 again
      kSp25 + Field("MOVWF") + "ポートB",     // bank 0
      kSp25 + Field("BSF") + "STATUS,5",
      kSp25 + Field("ORG") + "0004H",
      kSp25 + Field("MOVWF") + "TRISB",       // bank 1
      kSp25 + Field("BCF") + "STATUS,5",
      kSp25 + Field("MOVWF") + "ポートB",     // bank 0 again
      kSp25 + Field("ORG") + "2100H",
      kSp25 + "DE                       001H",  // 0001 as a data word
  };
  const std::vector<std::string> lines = Asm();
  const auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
  EXPECT_NE(at, lines.end());
}

// An image written again over the same addresses lists as the image itself: three times the same
// (no news), or another image in between, whose every word the last one writes over again (the
// words are then all taken again in their places: banks, pages, TRIS lines and labels are the
// image's own, none of the image between). On one thread and two, in both encodings.
TEST_F(RunFixture, AnImageWrittenAgainListsAsTheImage) {
  std::string registers = DefaultRegisterFileBytes();
  const std::string portb = EncodeCp932(RegisterLine("PORTB", 6));
  const std::string renamed = EncodeCp932(RegisterLine("ポートB", 6));
  registers.replace(registers.find(portb), portb.size(), renamed);
  folder.Write("INC.INC", registers);

  const auto image = [](unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned> program(8192);
    for (unsigned& word : program) {
      switch (random() % 8) {
        case 0: word = 0x2000 | (random() & 0xFFF); break;                  // CALL and GOTO
        case 1: word = (random() % 2 ? 0x1683 : 0x1283); break;              // BSF or BCF STATUS,RP0
        case 2: word = 0x0065 + random() % 3; break;                         // TRIS
        case 3: word = 0x0080 | (random() & 0x7F); break;                    // MOVWF, either bank
        default: word = random() & 0x3FFF; break;                            // anything, undefined too
      }
    }
    program.back() = 0x1283;  // back in bank 0 at the end, where the next run starts
    std::string hex;
    for (unsigned address = 0; address < program.size(); address += 8) {
      hex += test::Inhx8mRecord(address, std::vector<unsigned>(program.begin() + address, program.begin() + address + 8)) +
             "\r\n";
    }
    hex += test::Inhx8mRecord(0x2007, {0x3FF1 ^ (seed & 3)}) + "\r\n";
    for (unsigned address = 0x2100; address < 0x2140; address += 8) {
      std::vector<unsigned> data(8);
      for (unsigned& byte : data) byte = random() & 0xFF;
      hex += test::Inhx8mRecord(address, data) + "\r\n";
    }
    return hex;
  };
  const std::string first = image(5);
  const std::string other = image(6);

  // The listing but the two count lines after the __CONFIG line, whose figures go on from run to run.
  const auto listing = [](const std::string& text) {
    const std::size_t config = text.find("__CONFIG");
    EXPECT_NE(config, std::string::npos);
    const std::size_t counts = text.find("\r\n", config) + 2;
    const std::size_t after = text.find("\r\n", text.find("\r\n", counts) + 2) + 2;
    return text.substr(0, counts) + text.substr(after);
  };
  for (const RunThreads threads : {RunThreads::One, RunThreads::Two}) {
    for (const ListingEncoding encoding : {ListingEncoding::Cp932, ListingEncoding::Utf8}) {
      SCOPED_TRACE(threads == RunThreads::One ? "one thread" : "two threads");
      request.threads = threads;
      options.encoding = encoding;
      ASSERT_EQ(Run(first).kind, RunOutcome::Completed);
      const std::string opa = listing(folder.Read("Disassembler.opa"));
      const std::string asmText = listing(folder.Read("Disassembler.asm"));
      ASSERT_GT(asmText.size(), 8192u * 30);
      for (const std::string& written : {first + first + first, first + other + first}) {
        ASSERT_EQ(Run(written).kind, RunOutcome::Completed);
        EXPECT_TRUE(listing(folder.Read("Disassembler.opa")) == opa);
        EXPECT_TRUE(listing(folder.Read("Disassembler.asm")) == asmText);
      }
    }
  }
}

// A long body that the disk takes only in part (here a limit on the file size, as a full disk
// would) fails the run and leaves the old listing, whichever part of the body the failing write
// belonged to: with two threads the second part is written first at its own place in the files.
TEST_F(RunFixture, LongBodyThatCannotBeWrittenLeavesTheOldListing) {
  std::string image;
  for (unsigned address = 0; address < 0x8000; address += 8) {
    image += test::Inhx8mRecord(address, std::vector<unsigned>(8, 0x3000 | (address & 0xFF))) + "\r\n";
  }
  folder.Write("Disassembler.asm", "old asm");
  folder.Write("Disassembler.opa", "old opa");
  const std::string input = folder.Write("in.hex", image);
  request.inputPath = input;
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);  // a write past the limit fails instead
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  for (const RunThreads threads : {RunThreads::One, RunThreads::Two}) {
    SCOPED_TRACE(threads == RunThreads::One ? "one thread" : "two threads");
    for (const rlim_t bytes : {rlim_t{200} << 10, rlim_t{1800} << 10}) {
      SCOPED_TRACE(bytes);
      request.threads = threads;
      struct rlimit small = limit;
      small.rlim_cur = bytes;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      const RunOutcome outcome = Disassembler(request, state, ui);
      ::setrlimit(RLIMIT_FSIZE, &limit);
      EXPECT_EQ(outcome.kind, RunOutcome::FileError);
      EXPECT_EQ(outcome.failure, RunFailure::ListingNotWritten);
      EXPECT_EQ(folder.Read("Disassembler.asm"), "old asm");
      EXPECT_EQ(folder.Read("Disassembler.opa"), "old opa");
    }
  }
  ::sigaction(SIGXFSZ, &old, nullptr);
  // Without the limit the same run completes: the failures above were the limit's.
  ASSERT_EQ(Disassembler(request, state, ui).kind, RunOutcome::Completed);
  EXPECT_GT(folder.Read("Disassembler.opa").size(), std::size_t{1800} << 10);
}

// A long input, with a core to spare or without, must still stop the run after exactly the words
// before a failed check, as a short input does.
TEST_F(RunFixture, LongInputStopsAfterTheWordsBeforeItsFailure) {
  std::string nops;
  for (unsigned line = 0; line < 3000; ++line) {
    nops += test::Inhx8mRecord(line * 8 % 0x2000, std::vector<unsigned>(8, 0x0000)) + "\r\n";
  }
  // The configuration word, then BSF STATUS,5, an undefined 3B00 and a TRIS on a line whose
  // checksum is wrong (or a line without its record mark); after it more words that must not count.
  const std::string after = test::Inhx8mRecord(0x2007, {0x3FF1}) + "\r\n" + test::Inhx8mRecord(0, {0x0065}) + "\r\n";
  request.threads = RunThreads::Two;
  for (const auto& [failing, title] : std::vector<std::pair<std::string, std::string>>{
           {":060000008316003B650000\r\n", "チェックサムによる確認作業失敗！"},
           {":060000008316003B6500C1\r\nX\r\n", "ﾚｺｰﾄﾞ検出失敗"}}) {
    SCOPED_TRACE(title);
    state = RunState();
    ui = test::FakeUserInterface();
    ASSERT_EQ(Run(nops + test::Inhx8mRecord(0x2007, {0x3FF1}) + "\r\n" + failing + after).kind, RunOutcome::Stopped);
    ASSERT_EQ(ui.failures.size(), 1u);
    EXPECT_EQ(ui.failures[0].title, title);
    EXPECT_EQ(ui.questions.size(), 1u);
    ExpectStoppedAfterTheBadLine();
  }
}

TEST_F(RunFixture, PiceeAndDefaultsForPic16C5x) {
  options.deviceName = "PIC16C5x";
  options.picee = true;
  ASSERT_EQ(Run("0C24\r\n0001\r\n3FFF\r\n").kind, RunOutcome::Completed);
  const auto lines = Asm();
  EXPECT_EQ(lines[7], kSp25 + "LIST" + std::string(24, ' ') + "P=16C5x");
  EXPECT_EQ(lines[8], kSp25 + "INCLUDE" + std::string(21, ' ') + "\"P16C5x.inc\"");
  // The PIC16C5x are baseline parts: 12-bit words, no blank first 0001, and 3FFF is no instruction.
  const std::vector<std::string> body(lines.end() - 5, lines.end());
  EXPECT_EQ(body, (std::vector<std::string>{kSp25 + Field("ORG") + "0000H", kSp25 + Field("MOVLW") + "024H",
                                            kSp25 + Field("DW") + "00001H  ;Undefined Instruction",
                                            kSp25 + Field("DW") + "03FFFH  ;Undefined Instruction",
                                            kSp25 + "END"}));
}

TEST_F(RunFixture, Utf8ListingOnRequest) {
  options.encoding = ListingEncoding::Utf8;
  options.subtitle = "€";
  ASSERT_EQ(Run("").kind, RunOutcome::Completed);
  const std::string bytes = folder.Read("Disassembler.asm");
  EXPECT_THAT(bytes, HasSubstr("鶲"));
  EXPECT_THAT(bytes, HasSubstr("\"<€>\""));
  EXPECT_THAT(bytes, HasSubstr("\r\n"));
}

// LF line ends: every line of both files as with CR LF, each ended by LF alone, also the lines a
// TRIS rewrite adds and the second writer's part of a long body.
TEST_F(RunFixture, LfLineEndsOnRequest) {
  std::string image;
  for (unsigned address = 0; address < 0x2000; address += 8) {
    image += test::Inhx8mRecord(address, {0x0066, 0x1683, 0x0085, 0x1283, 0x2000 | address, 0x3FFF, 0x0065, 0x0008}) +
             "\r\n";
  }
  image += test::Inhx8mRecord(0x2007, {0x3FF1}) + "\r\n";
  const auto withoutCr = [](std::string text) {
    std::erase(text, '\r');
    return text;
  };
  for (const RunThreads threads : {RunThreads::One, RunThreads::Two}) {
    request.threads = threads;
    for (const ListingEncoding encoding : {ListingEncoding::Cp932, ListingEncoding::Utf8}) {
      SCOPED_TRACE(threads == RunThreads::One ? "one thread" : "two threads");
      options.encoding = encoding;
      options.lineEnds = LineEnds::CrLf;
      state = RunState{};  // the count lines start from 0 in both runs
      ASSERT_EQ(Run(image).kind, RunOutcome::Completed);
      const std::string crlfAsm = folder.Read("Disassembler.asm");
      const std::string crlfOpa = folder.Read("Disassembler.opa");
      ASSERT_THAT(crlfAsm, HasSubstr("TRIS"));
      options.lineEnds = LineEnds::Lf;
      state = RunState{};
      ASSERT_EQ(Run(image).kind, RunOutcome::Completed);
      const std::string lfAsm = folder.Read("Disassembler.asm");
      EXPECT_EQ(lfAsm.find('\r'), std::string::npos);
      EXPECT_TRUE(lfAsm == withoutCr(crlfAsm));
      EXPECT_TRUE(folder.Read("Disassembler.opa") == withoutCr(crlfOpa));
      EXPECT_EQ(std::count(lfAsm.begin(), lfAsm.end(), '\n'), std::count(crlfAsm.begin(), crlfAsm.end(), '\n'));
    }
  }
  options.lineEnds = LineEnds::CrLf;
}

}  // namespace
}  // namespace hitaki
