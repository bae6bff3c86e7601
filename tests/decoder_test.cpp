#include <gtest/gtest.h>

#include "config_word.h"
#include "instruction_text.h"
#include "register_table.h"
#include "every_word.h"
#include "test_support.h"
#include "word_run.h"

namespace hitaki {
namespace {

// The mid-range core: the PIC16F84 with the built-in register names, its words from 0010 on.
const test::CoreRun kMidRange{"mid-range", "PIC16F84", "", 0x0010};

struct DecoderFixture : ::testing::Test, test::WordRun {
  DecoderFixture() : WordRun(kMidRange) {}
};

using test::EveryWord;
using test::Field;
using test::WordCase;
// An undefined word keeps its place as a DW line.
std::string Undefined(const std::string& digits) { return Field("DW") + "0" + digits + "H  ;Undefined Instruction"; }

// The whole instruction set in bank 0, with the chain's overlaps.
const WordCase kWords[] = {
    {0x0062, "OPTION"},
    {0x3E3F, Field("ADDLW") + "03FH"},
    {0x3FFF, Field("ADDLW") + "0FFH"},  // the all-ones word
    {0x3955, Field("ANDLW") + "055H"},
    {0x38A0, Field("IORLW") + "0A0H"},
    {0x3000, Field("MOVLW") + "000H"},
    {0x33FF, Field("MOVLW") + "0FFH"},
    {0x3401, Field("RETLW") + "001H"},
    {0x3C10, Field("SUBLW") + "010H"},
    {0x3A7E, Field("XORLW") + "07EH"},
    {0x3B00, Undefined("3B00")},
    {0x0064, "CLRWDT"},
    {0x0009, "RETFIE"},
    {0x0008, "RETURN"},
    {0x0063, "SLEEP"},
    {0x0100, "CLRW"},
    {0x017F, "CLRW"},
    {0x0186, Field("CLRF") + "PORTB"},
    {0x0000, "NOP"},
    {0x0020, "NOP"},
    {0x0040, "NOP"},
    {0x0060, "NOP"},
    {0x2123, Field("CALL") + "LBL0123"},
    {0x2FFF, Field("GOTO") + "LBL07FF"},
    {0x0783, Field("ADDWF") + "STATUS,F"},
    {0x0505, Field("ANDWF") + "PORTA,W"},
    {0x0981, Field("COMF") + "TMR0,F"},
    {0x0384, Field("DECF") + "FSR,F"},
    {0x0B8C, Field("DECFSZ") + "A0C,F"},
    {0x0A0A, Field("INCF") + "PCLATH,W"},
    {0x0F8B, Field("INCFSZ") + "INTCON,F"},
    {0x0408, Field("IORWF") + "EEDATA,W"},
    {0x0809, Field("MOVF") + "EEADR,W"},
    {0x0080, Field("MOVWF") + "INDF"},
    {0x0D82, Field("RLF") + "PCL,F"},
    {0x0C07, Field("RRF") + "A07,W"},
    {0x0290, Field("SUBWF") + "A10,F"},
    {0x0E7F, Field("SWAPF") + "A7F,W"},
    {0x0686, Field("XORWF") + "PORTB,F"},
    {0x1386, Field("BCF") + "PORTB,7"},
    {0x1406, Field("BSF") + "PORTB,0"},
    {0x1A05, Field("BTFSC") + "PORTA,4"},
    {0x1D0B, Field("BTFSS") + "INTCON,2"},
    {0x0065, Field("MOVWF") + "TRISA"},
    {0x0066, Field("MOVWF") + "TRISB"},
    // The PIC16F84 has no port C, and 01H and 1FH name no port: no register to write them as.
    {0x0067, Field("DW") + "00067H  ;" + Field("TRIS") + "PORTC"},
    {0x0061, Field("DW") + "00061H  ;" + Field("TRIS") + "001H"},
    {0x007F, Field("DW") + "0007FH  ;" + Field("TRIS") + "01FH"},
    {0x0002, Undefined("0002")},
    {0x001F, Undefined("001F")},
};

INSTANTIATE_TEST_SUITE_P(MidRange, EveryWord, ::testing::ValuesIn(test::OnCore(kMidRange, kWords)));

TEST_F(DecoderFixture, ClrwCoversItsWholeRange) {
  for (std::uint16_t w = 0x0100; w <= 0x017F; ++w) EXPECT_EQ(Decode(w), "CLRW") << w;
}

// The table's lookup gives, for every 14-bit word of both cores, the row that trying the chain in
// its order would find first.
TEST(DecodingTable, EachWordGoesToTheFirstRowThatTakesIt) {
  for (const DecodingTable* table : {&MidRangeTable(), &EnhancedTable()}) {
    for (unsigned w = 0; w < 0x4000; ++w) {
      std::uint8_t first = table->size();
      for (std::uint8_t r = 0; r < table->size(); ++r) {
        if ((w & table->row(r).mask) == table->row(r).match) {
          first = r;
          break;
        }
      }
      ASSERT_EQ(table->FirstRow(static_cast<std::uint16_t>(w)), first) << std::hex << w;
    }
  }
}

// A register file may give a register a name of any length: the text holds it whole, with what
// follows it, at the buffer's edge and past it.
TEST_F(DecoderFixture, RegisterNamesOfAnyLengthAreWrittenWhole) {
  for (const std::size_t length : {1u, 2u, 3u, 7u, 8u, 16u, 17u, 98u, 99u, 103u, 104u, 200u}) {
    const std::string name(length, 'R');
    state.registers.RegisterNameTable[0x0C] = name;
    EXPECT_EQ(Decode(0x008C), Field("MOVWF") + name);
    EXPECT_EQ(Decode(0x070C), Field("ADDWF") + name + ",W");
    EXPECT_EQ(Decode(0x178C), Field("BSF") + name + ",7");
  }
}

TEST_F(DecoderFixture, FirstBlankWordIsEmptyAndTheNextIsUndefined) {
  EXPECT_EQ(Decode(0x0001), "");
  EXPECT_EQ(state.errorCount, 0);
  EXPECT_EQ(Decode(0x0001), Undefined("0001"));
  EXPECT_EQ(state.errorCount, 1);
  EXPECT_EQ(Decode(0x3B00), Undefined("3B00"));
  EXPECT_EQ(state.errorCount, 2);
}

TEST_F(DecoderFixture, TrisRewriteCountsAMessage) {
  Decode(0x0066, 0x0005);
  Decode(0x0061, 0x0009);
  EXPECT_EQ(state.messageCount, 2);
  EXPECT_EQ(state.bankCounter, 0);
}

TEST_F(DecoderFixture, BankFollowsStatusBitsAndNamesBank1Operands) {
  EXPECT_EQ(Decode(0x1683), Field("BSF") + "STATUS,5");  // named in bank 0, then bank 1
  EXPECT_EQ(state.bankCounter, 1);
  EXPECT_EQ(Decode(0x0086), Field("MOVWF") + "TRISB");  // entry 134
  EXPECT_EQ(Decode(0x1283), Field("BCF") + "STATUS,5");  // entry 131 is STATUS too
  EXPECT_EQ(state.bankCounter, 0);
  EXPECT_EQ(Decode(0x0086), Field("MOVWF") + "PORTB");
}

// The chip's STATUS stands at 03H of every bank, also where a section names it otherwise there.
TEST_F(DecoderFixture, BankFollowsStatusWhereBank1NamesItOtherwise) {
  state.registers.RegisterNameTable[0x83] = "A83";
  Decode(0x1683, 0x10);
  EXPECT_EQ(Decode(0x1283, 0x11), Field("BCF") + "A83,5");
  EXPECT_EQ(state.bankCounter, 0);
}

TEST_F(DecoderFixture, BankTrackingTable) {
  struct Step {
    std::uint16_t word;
    int bankAfter;
  };
  const std::vector<std::vector<Step>> sequences = {
      {{0x1683, 1}, {0x1683, 1}},          // two BSF STATUS,5
      {{0x1683, 1}, {0x1A83, 1}},          // BTFSC STATUS,5 after a BSF keeps bank 1
      {{0x1283, 0}, {0x1A83, 0}},          // ... after a BCF keeps bank 0
      {{0x1486, 0}, {0x1A83, 1}},          // BSF PORTB,1 then BTFSC STATUS,5
      {{0x1683, 1}, {0x0A83, 0}},          // INCF STATUS,F writes STATUS: bits not followed, bank 0
      {{0x1486, 0}, {0x0A03, 0}},          // INCF STATUS,W leaves the bank
      {{0x1703, 2}, {0x1303, 0}},          // RP1 alone selects bank 1 of two (the counter keeps both bits)
      {{0x1683, 1}, {0x1303, 1}},          // BSF RP0, BCF RP1 (gpasm's BANKSEL of bank 1): bank 1
      {{0x1703, 2}, {0x1683, 3}, {0x1303, 1}},  // clearing RP1 keeps RP0
      {{0x1603, 0}},                       // BSF STATUS,4 is no bank bit
      {{0x1486, 0}, {0x0303, 2}},          // DECF STATUS,W (6 where the bit number stands)
      {{0x1683, 1}, {0x0883, 0}},          // MOVF STATUS,F writes STATUS: bank 0
      {{0x1683, 1}, {0x0183, 0}},          // CLRF STATUS clears both bits
      {{0x3060, 0}, {0x0083, 3}},          // MOVLW 60H, MOVWF STATUS sets both
      {{0x1683, 1}, {0x0083, 0}},          // MOVWF STATUS of a W not followed: bank 0
  };
  for (const auto& sequence : sequences) {
    Restart();
    std::uint16_t address = 0x10;  // one word after the other, as a program runs
    for (const Step& step : sequence) {
      Decode(step.word, address++);
      EXPECT_EQ(state.bankCounter, step.bankAfter) << std::hex << step.word;
    }
  }
}

// A section that names a register from 0100 up gives the device banks 2 and 3: RP1 (STATUS bit 6)
// joins RP0 (bit 5), and each bit sets or clears its own half of the bank; a write of STATUS sets
// both as it writes them.
TEST_F(DecoderFixture, Rp1ChoosesBanks2And3WhenTheSectionNamesThem) {
  std::string file = "DEVICE=P16F877A\r\n";
  for (const unsigned bank : {0x000u, 0x080u, 0x100u, 0x180u}) file += RegisterLine("STATUS", bank + 3) + "\r\n";
  file += RegisterLine("PORTB", 0x06) + "\r\n" + RegisterLine("TRISB", 0x86) + "\r\n" +
          RegisterLine("EEDATA", 0x10C) + "\r\n" + RegisterLine("EECON1", 0x18C) + "\r\n";
  ASSERT_TRUE(LoadRegisterTable(SplitLines(DecodeCp932(file)), "PIC16F877A", state.registers));
  ASSERT_TRUE(state.registers.namesBanks2And3);
  struct Step {
    std::uint16_t word;
    const char* text;
    int bankAfter;
  };
  const Step steps[] = {
      {0x1703, "BSF                      STATUS,6", 2},
      {0x008C, "MOVWF                    EEDATA", 2},
      {0x1683, "BSF                      STATUS,5", 3},
      {0x008C, "MOVWF                    EECON1", 3},
      {0x0090, "MOVWF                    A190", 3},
      {0x1303, "BCF                      STATUS,6", 1},
      {0x0086, "MOVWF                    TRISB", 1},
      {0x1486, "BSF                      TRISB,1", 1},
      {0x0A83, "INCF                     STATUS,F", 0},  // a write of STATUS not followed: bank 0
      {0x0303, "DECF                     STATUS,W", 2},  // 6 where the bit number stands, after a BSF: RP1 set
      {0x1283, "BCF                      STATUS,5", 2},
      {0x1303, "BCF                      STATUS,6", 0},
      {0x0086, "MOVWF                    PORTB", 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Decode(step.word), step.text) << std::hex << step.word;
    EXPECT_EQ(state.bankCounter, step.bankAfter) << std::hex << step.word;
  }
  EXPECT_EQ(locals.UserRegisterList, (std::vector<std::string>{"A190"}));
}

TEST_F(DecoderFixture, CollectsDefaultNamedRegistersOnce) {
  Decode(0x008C);  // MOVWF A0C
  Decode(0x008C);
  Decode(0x0080);  // INDF: the device's own
  Decode(0x0087);  // A07
  Decode(0x0082);  // PCL
  state.registers.RegisterNameTable[0x10] = "PR2";  // its tail reads as 0
  Decode(0x0090);
  state.registers.RegisterNameTable[0x11] = "LONG";  // 4 characters
  Decode(0x0091);
  EXPECT_EQ(locals.UserRegisterList, (std::vector<std::string>{"A0C", "A07"}));
}

TEST_F(DecoderFixture, A00NeverCollected) {
  state.registers.RegisterNameTable[0] = "A00";
  Decode(0x0080);
  EXPECT_TRUE(locals.UserRegisterList.empty());
}

TEST_F(DecoderFixture, CollectsLabelTargets) {
  Decode(0x2123);
  Decode(0x2805);
  Decode(0x2123);
  Decode(0x2F23);  // GOTO 723
  EXPECT_EQ(locals.LabelTargetList.Count(), 3u);
  EXPECT_TRUE(locals.LabelTargetList.Contains(0x123));
  EXPECT_TRUE(locals.LabelTargetList.Contains(0x005));
  EXPECT_TRUE(locals.LabelTargetList.Contains(0x723));
}

// A CALL's or GOTO's page: what the words before it set of PCLATH bits 4 and 3, on top of the
// instruction's own page.
TEST_F(DecoderFixture, JumpTargetsFollowPclath) {
  struct Step {
    std::uint16_t address;
    std::uint16_t word;
    const char* text;  // the jump's operand; empty for the other words
  };
  struct Sequence {
    const char* name;
    std::vector<Step> steps;
  };
  const Sequence sequences[] = {
      {"own page when nothing is known", {{0x0803, 0x2803, "LBL0803"}, {0x1005, 0x2123, "LBL1123"}}},
      {"page 0 unchanged", {{0x0010, 0x2123, "LBL0123"}}},
      {"BSF PCLATH,3 then CALL", {{0x0010, 0x158A, ""}, {0x0011, 0x2000, "LBL0800"}}},
      {"BSF PCLATH,4 keeps the own bit 3", {{0x0810, 0x160A, ""}, {0x0811, 0x2000, "LBL1800"}}},
      {"BCF PCLATH,3 in page 1", {{0x0810, 0x118A, ""}, {0x0811, 0x2005, "LBL0005"}}},
      {"MOVLW 18H, MOVWF PCLATH", {{0x0010, 0x3018, ""}, {0x0011, 0x008A, ""}, {0x0012, 0x2000, "LBL1800"}}},
      {"MOVWF PCLATH named in bank 1", {{0x0010, 0x3008, ""}, {0x0011, 0x008A, ""}, {0x0012, 0x2001, "LBL0801"}}},
      {"MOVLW not directly before", {{0x0010, 0x3018, ""}, {0x0011, 0x0000, ""}, {0x0012, 0x008A, ""},
                                     {0x0013, 0x2000, "LBL0000"}}},
      {"CLRF PCLATH in page 3", {{0x1810, 0x018A, ""}, {0x1811, 0x2000, "LBL0000"}}},
      {"a CALL keeps it", {{0x0010, 0x158A, ""}, {0x0011, 0x2000, "LBL0800"}, {0x0012, 0x2001, "LBL0801"}}},
      {"a GOTO forgets it", {{0x0010, 0x158A, ""}, {0x0011, 0x2800, "LBL0800"}, {0x0012, 0x2001, "LBL0001"}}},
      {"RETURN forgets it", {{0x0010, 0x158A, ""}, {0x0011, 0x0008, ""}, {0x0012, 0x2001, "LBL0001"}}},
      {"RETLW forgets it", {{0x0010, 0x158A, ""}, {0x0011, 0x3400, ""}, {0x0012, 0x2001, "LBL0001"}}},
      {"RETFIE forgets it", {{0x0010, 0x158A, ""}, {0x0011, 0x0009, ""}, {0x0012, 0x2001, "LBL0001"}}},
      {"INCF PCLATH,F forgets it", {{0x0010, 0x158A, ""}, {0x0011, 0x0A8A, ""}, {0x0012, 0x2001, "LBL0001"}}},
      {"MOVF PCLATH,W reads only", {{0x0010, 0x158A, ""}, {0x0011, 0x080A, ""}, {0x0012, 0x2001, "LBL0801"}}},
  };
  for (const Sequence& sequence : sequences) {
    Restart();
    for (const Step& step : sequence.steps) {
      const std::string text = Decode(step.word, step.address);
      if (*step.text == '\0') continue;
      EXPECT_EQ(text.substr(25), step.text) << sequence.name;
      EXPECT_TRUE(locals.LabelTargetList.Contains(static_cast<std::uint16_t>(std::stoul(step.text + 3, nullptr, 16))))
          << sequence.name;
    }
  }
}

// With exact words, a word whose text the assemblers would not both write back is a DW line.
TEST_F(DecoderFixture, ExactWordsKeepEveryBit) {
  const WordCase cases[] = {
      {0x3FFF, Field("DW") + "03FFFH  ;" + Field("ADDLW") + "0FFH"},
      {0x3EFF, Field("ADDLW") + "0FFH"},
      {0x3DFF, Field("DW") + "03DFFH  ;" + Field("SUBLW") + "0FFH"},
      {0x37AA, Field("DW") + "037AAH  ;" + Field("RETLW") + "0AAH"},
      {0x34AA, Field("RETLW") + "0AAH"},
      {0x3155, Field("DW") + "03155H  ;" + Field("MOVLW") + "055H"},
      {0x0020, Field("DW") + "00020H  ;NOP"},
      {0x0000, "NOP"},
      {0x0100, Field("DW") + "00100H  ;CLRW"},  // gpasm writes 0103, the chip maker's assembler 0100
      {0x0103, Field("DW") + "00103H  ;CLRW"},
      // A TRIS word names the TRIS instruction and its port: "MOVWF TRISB" would read as 0086H.
      {0x0065, Field("DW") + "00065H  ;" + Field("TRIS") + "PORTA"},
      {0x0066, Field("DW") + "00066H  ;" + Field("TRIS") + "PORTB"},
      {0x0067, Field("DW") + "00067H  ;" + Field("TRIS") + "PORTC"},
      {0x0071, Field("DW") + "00071H  ;" + Field("TRIS") + "011H"},
      {0x0062, "OPTION"},
      {0x2FFF, Field("GOTO") + "LBL07FF"},
      {0x1D0B, Field("BTFSS") + "INTCON,2"},
      {0x3B00, Undefined("3B00")},
  };
  for (const WordCase& c : cases) {
    EXPECT_EQ(Decode(c.word, 0x0010, true), c.text) << std::hex << c.word;
  }
  // The first 0001 word of a run is written as itself.
  Restart();
  const Instruction blank = *Step(0x0001, 0x0010);
  EXPECT_EQ(InstructionText(blank, 0x0001, state.registers, true), Field("DW") + "00001H");
  EXPECT_TRUE(WritesAWord(blank, true));
  EXPECT_FALSE(WritesAWord(blank, false));
}

TEST_F(DecoderFixture, AddressTestsComeFirst) {
  EXPECT_EQ(Decode(0x1234, 0xFF84), ";MPASMにはない拡張命令です．多分ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの設定です．");
  EXPECT_EQ(Decode(0x0041, 0x2100), "DE                       041H");
  EXPECT_EQ(Decode(0x0081, 0x1FFF), Field("MOVWF") + "TMR0");
  EXPECT_EQ(Decode(0x0081, 0x8000), Field("MOVWF") + "TMR0");  // reads as negative
  EXPECT_EQ(Decode(0x0000, 0x2008), "NOP");
  EXPECT_EQ(Decode(0x3FFF, 0x2000), Field("ADDLW") + "0FFH");
  EXPECT_TRUE(ui.questions.empty());
}

TEST_F(DecoderFixture, ConfigurationWordAsksAndComposesItsLine) {
  options.selectedOscillator = 2;
  options.codeProtect = 1;
  state.oscillatorName = "LP";
  locals.DeviceName = "PIC16F84";  // a device of the list: the word's bits are read one by one

  ui.answerYes = false;
  std::optional<test::ScopedLocale> locale(std::in_place, test::kJapaneseLocale);
  EXPECT_FALSE(Step(0x3FF1, 0x2007));
  EXPECT_EQ(locals.configLine, "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC");
  EXPECT_EQ(state.oscillatorName, "LP");
  EXPECT_TRUE(locals.ConfigLineWritten);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "HEXファイルからｺﾝﾌｨｷﾞｭﾚｰｼｮﾝの設定を検出しました");
  EXPECT_EQ(ui.questions[0].text, "ユーザー設定を優先させますか");
  locale.reset();
  locale.emplace(test::kEnglishLocale);
  ui.questions.clear();
  EXPECT_FALSE(Step(0x3FF1, 0x2007));
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "The HEX file holds a configuration word");
  EXPECT_EQ(ui.questions[0].text, "Should the window's options take its place?");

  ui.answerYes = true;
  EXPECT_FALSE(Step(0x3FF1, 0x2007));
  EXPECT_EQ(locals.configLine, "__CONFIG                  _CP_ON & _WDT_OFF & _PWRTE_OFF & _HS_OSC");
  EXPECT_EQ(state.oscillatorName, "HS");
  EXPECT_EQ(ui.questions.size(), 2u);

  // Also with bits 13 to 8 clear (full protection): no data word.
  ui.answerYes = false;
  EXPECT_FALSE(Step(0x000B, 0x2007));
  EXPECT_EQ(locals.configLine, "__CONFIG                  _CP_ON & _WDT_OFF & _PWRTE_OFF & _RC_OSC");
  EXPECT_EQ(ui.questions.size(), 3u);
}

TEST_F(DecoderFixture, SecondConfigurationWordOutsideTheDeviceList) {
  locals.DeviceName = "PIC16F88";
  ui.answerYes = true;  // asked for 2007 only
  EXPECT_FALSE(Step(0x3FFD, 0x2008));
  EXPECT_EQ(locals.configLine, "__CONFIG                  02008H, 03FFDH");
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_TRUE(locals.ConfigLineWritten);
  // For a device of the list the word at 2008 is decoded as before.
  locals.DeviceName = "PIC16F84";
  EXPECT_EQ(Decode(0x0000, 0x2008), "NOP");
}

TEST(ComposeConfigLine, FromTheWordsBits) {
  struct Case {
    std::uint16_t bits;
    const char* device;
    const char* line;
  };
  const Case cases[] = {
      {0x3FF1, "PIC16F84", "_CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC"},
      {0x000F, "PIC16F84", "_CP_ON & _WDT_ON & _PWRTE_OFF & _RC_OSC"},
      {0x000B, "PIC16F83", "_CP_ON & _WDT_OFF & _PWRTE_OFF & _RC_OSC"},
      {0x3FFE, "PIC16F84", "_CP_OFF & _WDT_ON & _PWRTE_OFF & _HS_OSC"},
      {0x3FF4, "PIC16F84", "_CP_OFF & _WDT_ON & _PWRTE_ON & _LP_OSC"},
      // Bit 4 alone is no full protection on a PIC16F84: its _CP_ON clears bits 13 to 4.
      {0x3FEF, "PIC16F84", "02007H, 03FEFH"},
      // Active-high power-up timer.
      {0x3FFF, "PIC16C84", "_CP_OFF & _WDT_ON & _PWRTE_ON & _RC_OSC"},
      {0x3FEF, "PIC16C71", "_CP_ON & _WDT_ON & _PWRTE_ON & _RC_OSC"},
      {0x3FB7, "PIC16C74", "_CP_OFF & _WDT_ON & _PWRTE_OFF & _RC_OSC"},
      {0x3F8F, "PIC16C74", "_CP_ALL & _WDT_ON & _PWRTE_ON & _RC_OSC"},
      {0x3FF7, "PIC16C74", "02007H, 03FF7H"},  // bit 6 is clear in every symbol of its header
      {0x3FAF, "PIC16C74", "02007H, 03FAFH"},  // _CP_50
      {0x3FF7, "PIC16C74A", "_CP_OFF & _WDT_ON & _PWRTE_ON & _RC_OSC"},
      {0x00C9, "PIC16C74A", "_CP_ALL & _WDT_OFF & _PWRTE_OFF & _XT_OSC"},
      {0x3FB9, "PIC16C74A", "02007H, 03FB9H"},  // _BODEN_OFF
      {0x3FFD, "PIC16C5x", "02007H, 03FFDH"},   // its header has no power-up timer
      // No header: the bits one by one, as always.
      {0x3FE0, "PIC16C70", "_CP_ON & _WDT_OFF & _PWRTE_ON & _LP_OSC"},
      {0x3FED, "PIC16F628A", "02007H, 03FEDH"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeConfigLine(0x2007, c.bits, c.device), std::string("__CONFIG                  ") + c.line)
        << std::hex << c.bits << " " << c.device;
  }
}

TEST(ComposeConfigLine, FromTheWindowNamesTheDevicesFullProtection) {
  RunOptions options;
  options.codeProtect = 1;
  const std::pair<const char*, const char*> cases[] = {
      {"PIC16F84", "_CP_ON"}, {"PIC16C74", "_CP_ALL"}, {"PIC16C74A", "_CP_ALL"},
      {"PIC16C70", "_CP_ON"}, {"PIC16F877A", "_CP_ON"}};
  for (const auto& [device, cp] : cases) {
    EXPECT_EQ(ComposeConfigLine(options, device, "LP"),
              std::string("__CONFIG                  ") + cp + " & _WDT_OFF & _PWRTE_OFF & _LP_OSC")
        << device;
  }
}

TEST(ComposeConfigLine, FromTheWindowKeepsAnUnselectedOscillatorName) {
  RunOptions options;
  options.selectedOscillator = -1;
  options.powerUpTimer = 1;
  options.watchdogTimer = 1;
  const std::string oscillatorName = OscillatorNameFrom(options, "xt");
  EXPECT_EQ(oscillatorName, "xt");
  EXPECT_EQ(ComposeConfigLine(options, "PIC16F84", oscillatorName),
            "__CONFIG                  _CP_OFF & _WDT_ON & _PWRTE_ON & _xt_OSC");
}

}  // namespace
}  // namespace hitaki
