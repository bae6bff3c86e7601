#include "decoder.h"

#include <gtest/gtest.h>

#include "register_table.h"
#include "test_support.h"

namespace hitaki {
namespace {

// A run's decoder state with the built-in PIC16F84 register names.
struct DecoderFixture : ::testing::Test {
  RunState state;
  RunLocals locals;
  RunOptions options;
  test::FakeUserInterface ui;

  DecoderFixture() {
    const TextLines file = SplitLines(DecodeCp932(DefaultRegisterFileBytes()));
    EXPECT_TRUE(LoadRegisterTable(file, "PIC16F84", state.registers));
  }
  std::string Decode(std::uint16_t bits, std::uint16_t address = 0x0010) {
    const DecodeResult r = DecodeWord(address, bits, state, locals, options, ui);
    EXPECT_TRUE(r.store);
    return InstructionText(r.instruction, bits, state.registers);
  }
};

std::string Field(const std::string& mnemonic) { return mnemonic + std::string(25 - mnemonic.size(), ' '); }

struct WordCase {
  std::uint16_t word;
  std::string text;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << std::hex << "0x" << c.word << " " << c.text; }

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
    {0x3B00, ";Undefined Instruction"},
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
    {0x0065, Field("MOVWF") + "TRISA\r\n  ;tris命令の使用を避けるために変更しました．"},
    {0x0066, Field("MOVWF") + "TRISB\r\n  ;tris命令の使用を避けるために変更しました．"},
    {0x0067, Field("MOVWF") + "TRISC\r\n  ;tris命令の使用を避けるために変更しました．"},
    {0x0061, Field("MOVWF") + "TRIS\r\n  ;tris命令の使用を避けるために変更しました．"},
    {0x007F, Field("MOVWF") + "TRISC\r\n  ;tris命令の使用を避けるために変更しました．"},
    {0x0002, ";Undefined Instruction"},
    {0x001F, ";Undefined Instruction"},
};

class DecodeEveryWord : public DecoderFixture, public ::testing::WithParamInterface<WordCase> {};

TEST_P(DecodeEveryWord, GivesItsText) {
  EXPECT_EQ(Decode(GetParam().word), GetParam().text);
  EXPECT_EQ(state.BankCounter, 0);
}

INSTANTIATE_TEST_SUITE_P(InstructionSet, DecodeEveryWord, ::testing::ValuesIn(kWords));

TEST_F(DecoderFixture, ClrwCoversItsWholeRange) {
  for (std::uint16_t w = 0x0100; w <= 0x017F; ++w) EXPECT_EQ(Decode(w), "CLRW") << w;
}

TEST_F(DecoderFixture, FirstBlankWordIsEmptyAndTheNextIsUndefined) {
  EXPECT_EQ(Decode(0x0001), "");
  EXPECT_EQ(state.ErrorCount, 0);
  EXPECT_EQ(Decode(0x0001), ";Undefined Instruction");
  EXPECT_EQ(state.ErrorCount, 1);
  EXPECT_EQ(Decode(0x3B00), ";Undefined Instruction");
  EXPECT_EQ(state.ErrorCount, 2);
}

TEST_F(DecoderFixture, TrisRewriteListsItsAddressAndCounts) {
  Decode(0x0066, 0x0005);
  Decode(0x0061, 0x0009);
  EXPECT_EQ(locals.TrisAddressList, (std::vector<std::uint16_t>{0x0005, 0x0009}));
  EXPECT_EQ(state.MessageCount, 2);
  EXPECT_EQ(state.BankCounter, 0);
}

TEST_F(DecoderFixture, BankFollowsStatusBitsAndNamesBank1Operands) {
  EXPECT_EQ(Decode(0x1683), Field("BSF") + "STATUS,5");  // named in bank 0, then bank 1
  EXPECT_EQ(state.BankCounter, 1);
  EXPECT_EQ(Decode(0x0086), Field("MOVWF") + "TRISB");  // entry 134
  EXPECT_EQ(Decode(0x1283), Field("BCF") + "STATUS,5");  // entry 131 is STATUS too
  EXPECT_EQ(state.BankCounter, 0);
  EXPECT_EQ(Decode(0x0086), Field("MOVWF") + "PORTB");
}

TEST_F(DecoderFixture, BankSticksWhenBank1HasNoStatus) {
  state.registers.RegisterNameTable[0x83] = "A83";
  Decode(0x1683);
  EXPECT_EQ(Decode(0x1283), Field("BCF") + "A83,5");
  EXPECT_EQ(state.BankCounter, 1);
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
      {{0x1486, 0}, {0x0A83, 1}},          // BSF of any register, then INCF STATUS,F
      {{0x1486, 0}, {0x0A03, 0}},          // INCF STATUS,W leaves the bank
      {{0x1703, 1}, {0x1303, 0}},          // bit 6 acts like bit 5
      {{0x1603, 0}},                       // BSF STATUS,4 is no bank bit
      {{0x1486, 0}, {0x0303, 1}},          // DECF STATUS,W (v = 6)
      {{0x1486, 0}, {0x0883, 0}},          // MOVF STATUS,F (v = 1) never switches
  };
  for (const auto& sequence : sequences) {
    RunState fresh;
    fresh.registers = state.registers;
    RunLocals freshLocals;
    for (const Step& step : sequence) {
      DecodeWord(0x10, step.word, fresh, freshLocals, options, ui);
      EXPECT_EQ(fresh.BankCounter, step.bankAfter) << std::hex << step.word;
    }
  }
}

// A section that names a register from 0100 up gives the device banks 2 and 3: RP1 (STATUS bit 6)
// joins RP0 (bit 5), and each bit sets or clears its own half of the bank.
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
      {0x0A83, "INCF                     STATUS,F", 1},  // v = 5 after a BSF: RP0 stays set
      {0x0303, "DECF                     STATUS,W", 3},  // v = 6 after a BSF: RP1 set
      {0x1283, "BCF                      STATUS,5", 2},
      {0x1303, "BCF                      STATUS,6", 0},
      {0x0086, "MOVWF                    PORTB", 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Decode(step.word), step.text) << std::hex << step.word;
    EXPECT_EQ(state.BankCounter, step.bankAfter) << std::hex << step.word;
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
  EXPECT_EQ(locals.LabelTargetList.count(), 3u);
  EXPECT_TRUE(locals.LabelTargetList[0x123]);
  EXPECT_TRUE(locals.LabelTargetList[0x005]);
  EXPECT_TRUE(locals.LabelTargetList[0x723]);
}

TEST_F(DecoderFixture, AddressTestsComeFirst) {
  EXPECT_EQ(Decode(0x1234, 0xFF84), ";MPASMにはない拡張命令です．多分ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの設定です．");
  EXPECT_EQ(Decode(0x0041, 0x2100), "DE                       041H");
  EXPECT_EQ(Decode(0x000D, 0x2007), "DE                       00DH");  // a data word, no question
  EXPECT_EQ(Decode(0x0081, 0x1FFF), Field("MOVWF") + "TMR0");
  EXPECT_EQ(Decode(0x0081, 0x8000), Field("MOVWF") + "TMR0");  // reads as negative
  EXPECT_EQ(Decode(0x0000, 0x2008), "NOP");
  EXPECT_EQ(Decode(0x3FFF, 0x2000), Field("ADDLW") + "0FFH");
  EXPECT_TRUE(ui.questions.empty());
}

TEST_F(DecoderFixture, ConfigurationWordAsksAndComposesItsLine) {
  options.SelectedOscillator = 2;
  options.Check1 = 1;
  state.OscillatorName = "LP";
  state.DeviceName = "PIC16F84";  // a device of the list: the word's bits are read one by one

  ui.answerYes = false;
  DecodeResult r = DecodeWord(0x2007, 0x3FF1, state, locals, options, ui);
  EXPECT_FALSE(r.store);
  EXPECT_EQ(r.configLine, "__CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC");
  EXPECT_EQ(state.OscillatorName, "LP");
  EXPECT_TRUE(locals.ConfigLineWritten);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "HEXファイルからｺﾝﾌｨｷﾞｭﾚｰｼｮﾝの設定を検出しました");
  EXPECT_EQ(ui.questions[0].text, "ユーザー設定を優先させますか");

  ui.answerYes = true;
  r = DecodeWord(0x2007, 0x3FF1, state, locals, options, ui);
  EXPECT_EQ(r.configLine, "__CONFIG                  _CP_ON & _WDT_OFF & _PWRTE_OFF & _HS_OSC");
  EXPECT_EQ(state.OscillatorName, "HS");
  EXPECT_EQ(ui.questions.size(), 2u);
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
      {0x3FFE, "PIC16F84", "_CP_OFF & _WDT_ON & _PWRTE_OFF & _HS_OSC"},
      {0x3FF4, "PIC16F84", "_CP_OFF & _WDT_ON & _PWRTE_ON & _LP_OSC"},
      // Active-high power-up timer.
      {0x3FFF, "PIC16C84", "_CP_OFF & _WDT_ON & _PWRTE_ON & _RC_OSC"},
      {0x3FF7, "PIC16C74", "_CP_OFF & _WDT_ON & _PWRTE_OFF & _RC_OSC"},
      {0x3FF7, "PIC16C74A", "_CP_OFF & _WDT_ON & _PWRTE_ON & _RC_OSC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeConfigLine(c.bits, c.device), std::string("__CONFIG                  ") + c.line)
        << std::hex << c.bits << " " << c.device;
  }
}

TEST(ComposeConfigLine, FromTheWindowKeepsAnUnselectedOscillatorName) {
  RunState state;
  state.OscillatorName = "xt";
  RunOptions options;
  options.SelectedOscillator = -1;
  options.Check2 = 1;
  options.Check3 = 1;
  EXPECT_EQ(ComposeConfigLine(options, state),
            "__CONFIG                  _CP_OFF & _WDT_ON & _PWRTE_ON & _xt_OSC");
  EXPECT_EQ(state.OscillatorName, "xt");
}

}  // namespace
}  // namespace hitaki
