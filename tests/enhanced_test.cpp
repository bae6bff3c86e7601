// The enhanced mid-range core: which devices have it, how each of its words reads, and what the
// decoder keeps track of on the way (bank, PCLATH, labels, the words above program memory).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "device_list.h"
#include "disassembler.h"
#include "every_word.h"
#include "hex_records.h"
#include "instruction_text.h"
#include "register_table.h"
#include "test_support.h"
#include "word_run.h"

namespace hitaki {
namespace {

// --- The device name decides the core. ---

// The processor names that `gpasm -l14c` or `-l14e` lists ("p16f1827"), as device names.
std::vector<std::string> GpasmDevices(const char* listOption) {
  std::vector<std::string> names;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((std::string("gpasm ") + listOption + " 2>/dev/null").c_str(), "r"),
                                           ::pclose);
  if (!pipe) return names;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    if (word.size() < 2 || word[0] != 'p') continue;
    std::string name = "PIC";
    for (std::size_t i = 1; i < word.size(); ++i) {
      const char c = word[i];
      name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    names.push_back(name);
  }
  return names;
}

TEST(CoreOf, AgreesWithEveryFourteenBitDeviceThatGpasmKnows) {
  const std::vector<std::string> enhanced = GpasmDevices("-l14e");
  const std::vector<std::string> midRange = GpasmDevices("-l14c");
  ASSERT_GT(enhanced.size(), 100u) << "gpasm -l14e (package gputils)";
  ASSERT_GT(midRange.size(), 100u);
  for (const std::string& name : enhanced) EXPECT_EQ(CoreOf(name), Core::Enhanced) << name;
  for (const std::string& name : midRange) EXPECT_EQ(CoreOf(name), Core::MidRange) << name;
  // The device list's PIC16C5x is the baseline family (baseline_test.cpp).
  for (const std::string_view name : kDeviceList) {
    EXPECT_EQ(CoreOf(name), name == "PIC16C5x" ? Core::Baseline : Core::MidRange) << name;
  }
  // Only the name from its 4th character counts, as for the register file's section; a generic
  // name or a short one is mid-range.
  EXPECT_EQ(CoreOf("XYZ16F1827"), Core::Enhanced);
  EXPECT_EQ(CoreOf("PIC16F1xxx"), Core::MidRange);
  EXPECT_EQ(CoreOf("PIC16F18"), Core::MidRange);
  EXPECT_EQ(CoreOf("PIC16f1827"), Core::MidRange);  // names are compared exactly, case included
  EXPECT_EQ(CoreOf("PI"), Core::MidRange);
}

// --- The decoder on the enhanced core. ---

// A register section in the layout of an imported enhanced header: core registers in bank 0 only.
const char* const kSection[] = {
    "DEVICE=P16F1827",
    "INDF0                        EQU     H'0000'",
    "STATUS                       EQU     H'0003'",
    "FSR0L                        EQU     H'0004'",
    "BSR                          EQU     H'0008'",
    "WREG                         EQU     H'0009'",
    "PCLATH                       EQU     H'000A'",
    "PORTA                        EQU     H'000C'",
    "TRISA                        EQU     H'008C'",
    "LATA                         EQU     H'010C'",
    "STATUS_SHAD                  EQU     H'0FE4'",
};

std::string SectionFile() {
  std::string file;
  for (const char* line : kSection) file += std::string(line) + "\r\n";
  return file;
}

// The enhanced core: the PIC16F1827 with that section, its words at 0200 unless they say where.
const test::CoreRun kEnhanced{"enhanced", "PIC16F1827", SectionFile(), 0x0200};

struct EnhancedFixture : ::testing::Test, test::WordRun {
  EnhancedFixture() : WordRun(kEnhanced) {}
};

using test::EveryWord;
using test::Field;
using test::WordCase;

// Every row at the ends of its operands, in bank 0, at address 0200; then the words no row takes.
const WordCase kWords[] = {
    {0x0700, Field("ADDWF") + "INDF0,W"},
    {0x07FF, Field("ADDWF") + "A7F,F"},
    {0x3D0C, Field("ADDWFC") + "PORTA,W"},
    {0x058A, Field("ANDWF") + "PCLATH,F"},
    {0x3789, Field("ASRF") + "WREG,F"},
    {0x3500, Field("LSLF") + "INDF0,W"},
    {0x36FF, Field("LSRF") + "A7F,F"},
    {0x0180, Field("CLRF") + "INDF0"},
    {0x01FF, Field("CLRF") + "A7F"},
    {0x0100, "CLRW"},
    {0x0103, "CLRW"},
    {0x0983, Field("COMF") + "STATUS,F"},
    {0x0304, Field("DECF") + "FSR0L,W"},
    {0x0A8C, Field("INCF") + "PORTA,F"},
    {0x0408, Field("IORWF") + "BSR,W"},
    {0x0820, Field("MOVF") + "A20,W"},
    {0x0080, Field("MOVWF") + "INDF0"},
    {0x00FF, Field("MOVWF") + "A7F"},
    {0x0DF0, Field("RLF") + "A70,F"},
    {0x0C0D, Field("RRF") + "A0D,W"},
    {0x0200, Field("SUBWF") + "INDF0,W"},
    {0x3BFF, Field("SUBWFB") + "A7F,F"},
    {0x0E0C, Field("SWAPF") + "PORTA,W"},
    {0x06FF, Field("XORWF") + "A7F,F"},
    {0x0B80, Field("DECFSZ") + "INDF0,F"},
    {0x0F7F, Field("INCFSZ") + "A7F,W"},
    {0x1000, Field("BCF") + "INDF0,0"},
    {0x17FF, Field("BSF") + "A7F,7"},
    {0x1B8C, Field("BTFSC") + "PORTA,7"},
    {0x1C03, Field("BTFSS") + "STATUS,0"},
    {0x3E00, Field("ADDLW") + "000H"},
    {0x3EFF, Field("ADDLW") + "0FFH"},
    {0x39F0, Field("ANDLW") + "0F0H"},
    {0x3801, Field("IORLW") + "001H"},
    {0x3000, Field("MOVLW") + "000H"},
    {0x30FF, Field("MOVLW") + "0FFH"},
    {0x3C80, Field("SUBLW") + "080H"},
    {0x3A55, Field("XORLW") + "055H"},
    {0x3400, Field("RETLW") + "000H"},
    {0x34FF, Field("RETLW") + "0FFH"},
    {0x0020, Field("MOVLB") + "000H"},
    {0x003F, Field("MOVLB") + "01FH"},
    {0x3180, Field("MOVLP") + "000H"},
    {0x31FF, Field("MOVLP") + "07FH"},
    // BRA from 0200: the offset k is a + 1 + k, from -256 to +255.
    {0x3200, Field("BRA") + "LBL0201"},
    {0x32FF, Field("BRA") + "LBL0300"},
    {0x3300, Field("BRA") + "LBL0101"},
    {0x33FF, Field("BRA") + "LBL0200"},
    {0x000B, "BRW"},
    {0x2000, Field("CALL") + "LBL0000"},
    {0x27FF, Field("CALL") + "LBL07FF"},
    {0x000A, "CALLW"},
    {0x2800, Field("GOTO") + "LBL0000"},
    {0x2FFF, Field("GOTO") + "LBL07FF"},
    {0x0009, "RETFIE"},
    {0x0008, "RETURN"},
    {0x0064, "CLRWDT"},
    {0x0000, "NOP"},
    {0x0062, "OPTION"},
    {0x0001, "RESET"},
    {0x0063, "SLEEP"},
    {0x0065, Field("TRIS") + "005H"},
    {0x0066, Field("TRIS") + "006H"},
    {0x0067, Field("TRIS") + "007H"},
    {0x3100, Field("ADDFSR") + "FSR0,000H"},
    {0x311F, Field("ADDFSR") + "FSR0,01FH"},
    {0x3120, Field("ADDFSR") + "FSR0,-020H"},
    {0x317F, Field("ADDFSR") + "FSR1,-001H"},
    {0x0010, Field("MOVIW") + "++FSR0"},
    {0x0011, Field("MOVIW") + "--FSR0"},
    {0x0012, Field("MOVIW") + "FSR0++"},
    {0x0013, Field("MOVIW") + "FSR0--"},
    {0x0014, Field("MOVIW") + "++FSR1"},
    {0x0017, Field("MOVIW") + "FSR1--"},
    {0x0018, Field("MOVWI") + "++FSR0"},
    {0x001B, Field("MOVWI") + "FSR0--"},
    {0x001C, Field("MOVWI") + "++FSR1"},
    {0x001F, Field("MOVWI") + "FSR1--"},
    {0x3F00, Field("MOVIW") + "000H[FSR0]"},
    {0x3F1F, Field("MOVIW") + "01FH[FSR0]"},
    {0x3F60, Field("MOVIW") + "-020H[FSR1]"},
    {0x3F80, Field("MOVWI") + "000H[FSR0]"},
    {0x3FDF, Field("MOVWI") + "01FH[FSR1]"},
    {0x3FFF, Field("MOVWI") + "-001H[FSR1]"},
};

// Words that the enhanced core does not define: the mid-range NOP forms, the words around the
// inherent instructions, the rest of the mid-range CLRW range.
const std::uint16_t kUndefinedWords[] = {0x0002, 0x0007, 0x000C, 0x000F, 0x0040, 0x0060,
                                         0x0061, 0x0068, 0x007F, 0x0104, 0x017F};

INSTANTIATE_TEST_SUITE_P(Enhanced, EveryWord, ::testing::ValuesIn(test::OnCore(kEnhanced, kWords)));

TEST_F(EnhancedFixture, WordsNoRowTakesAreUndefinedAndCounted) {
  std::int64_t count = 0;
  for (const std::uint16_t w : kUndefinedWords) {
    char dw[8];
    std::snprintf(dw, sizeof dw, "0%04XH", w);
    EXPECT_EQ(Decode(w), Field("DW") + dw + "  ;Undefined Instruction") << std::hex << w;
    EXPECT_EQ(state.errorCount, ++count);
  }
}

// With --exact-words only CLRW is written as its word: every other row of the enhanced table
// covers all bits outside its operand, so its text gives the word back.
TEST_F(EnhancedFixture, ExactWordsTouchOnlyClrw) {
  auto exact = [&](std::uint16_t bits) { return Decode(bits, 0x0200, true); };
  EXPECT_EQ(exact(0x0100), Field("DW") + "00100H  ;CLRW");
  EXPECT_EQ(exact(0x0103), Field("DW") + "00103H  ;CLRW");
  for (const WordCase& c : kWords) {
    if (c.text == "CLRW") continue;
    EXPECT_EQ(exact(c.word), c.text) << std::hex << c.word;
  }
}

TEST_F(EnhancedFixture, MovlbChoosesTheBankOfEveryOperandButTheCoreRegistersAndCommonRam) {
  EXPECT_EQ(Decode(0x0022), Field("MOVLB") + "002H");  // bank 2
  EXPECT_EQ(state.bankCounter, 2);
  EXPECT_EQ(Decode(0x008C), Field("MOVWF") + "LATA");   // 010C
  EXPECT_EQ(Decode(0x0083), Field("MOVWF") + "STATUS");  // a core register, in every bank
  EXPECT_EQ(Decode(0x00F0), Field("MOVWF") + "A70");     // common RAM, in every bank
  EXPECT_EQ(Decode(0x008D), Field("MOVWF") + "A10D");    // a default name of bank 2
  Decode(0x003F);                                         // bank 31
  EXPECT_EQ(Decode(0x0064 | 0x0180), Field("CLRF") + "STATUS_SHAD");
  Decode(0x0188);  // CLRF BSR: bank 0
  EXPECT_EQ(state.bankCounter, 0);
  Decode(0x3001, 0x0300);  // MOVLW 1 then MOVWF BSR: bank 1
  Decode(0x0088, 0x0301);
  EXPECT_EQ(Decode(0x008C), Field("MOVWF") + "TRISA");
  // The default names need EQU lines; the device's and the core's do not.
  EXPECT_EQ(locals.UserRegisterList, (std::vector<std::string>{"A70", "A10D"}));
}

TEST_F(EnhancedFixture, CallAndGotoTargetThePageThatPclathHolds) {
  struct Step {
    std::uint16_t address;
    std::uint16_t word;
    const char* text;  // the label of a CALL or GOTO, or nullptr
  };
  const Step steps[] = {
      {0x1805, 0x2005, "LBL1805"},  // nothing known: the instruction's own page, 3
      {0x1806, 0x3188, nullptr},    // MOVLP 08H: page 1
      {0x1807, 0x2123, "LBL0923"},  // a CALL keeps what is known
      {0x1808, 0x2923, "LBL0923"},  // a GOTO forgets it after itself
      {0x1809, 0x2005, "LBL1805"},
      {0x180A, 0x018A, nullptr},    // CLRF PCLATH: page 0
      {0x180B, 0x2005, "LBL0005"},
      {0x180C, 0x160A, nullptr},    // BSF PCLATH,4: page 2
      {0x180D, 0x2005, "LBL1005"},
      {0x180E, 0x3078, nullptr},    // MOVLW 78H, MOVWF PCLATH: page 15
      {0x180F, 0x008A, nullptr},
      {0x1810, 0x2005, "LBL7805"},
      {0x1811, 0x0008, nullptr},    // RETURN forgets
      {0x1812, 0x2005, "LBL1805"},
      {0x1813, 0x31A0, nullptr},    // MOVLP 20H: page 4
      {0x1814, 0x0A8A, nullptr},    // INCF PCLATH,F: written with a value not followed
      {0x1815, 0x2005, "LBL1805"},
      {0x1816, 0x31A0, nullptr},    // MOVLP 20H, then BRA: forgotten after the branch
      {0x1817, 0x3200, nullptr},
      {0x1818, 0x2005, "LBL1805"},
  };
  for (const Step& s : steps) {
    const std::string text = Decode(s.word, s.address);
    if (s.text) {
      EXPECT_EQ(text.substr(25), s.text) << std::hex << s.address;
    }
  }
  for (const unsigned target : {0x1805u, 0x0923u, 0x0005u, 0x1005u, 0x7805u, 0x1818u}) {
    EXPECT_TRUE(locals.LabelTargetList.Contains(static_cast<std::uint16_t>(target))) << std::hex << target;
  }
  EXPECT_EQ(locals.LabelTargetList.Count(), 6u);
}

// The program counter wraps at 15 bits: a BRA whose target lies past either end is written
// relative to its own address, which an assembler turns back into the same word, and gets no
// label; every other BRA, up to the very ends, keeps its label.
TEST_F(EnhancedFixture, BranchAroundEitherEndIsWrittenRelativeToItself) {
  struct Case {
    std::uint16_t address;
    std::uint16_t word;
    std::string operand;
  };
  const Case cases[] = {
      {0x0000, 0x33A0, "$-05FH"},   // offset -60H from 0000: to 7FA1
      {0x0010, 0x3300, "$-0FFH"},   // the farthest back
      {0x00FF, 0x3300, "LBL0000"},  // just reaches 0000
      {0x00FE, 0x3300, "$-0FFH"},
      {0x7FF0, 0x3220, "$+021H"},   // offset +20H from the top: to 0011
      {0x7FFF, 0x3200, "$+001H"},   // the word after the last
      {0x7F00, 0x32FF, "$+0100H"},  // the farthest on: to 0000
      {0x7EFF, 0x32FF, "LBL7FFF"},  // just reaches the top
      {0x0100, 0x33A0, "LBL00A1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.word, c.address), Field("BRA") + c.operand) << std::hex << c.address;
  }
  EXPECT_EQ(locals.LabelTargetList.Count(), 3u);
  for (const unsigned target : {0x0000u, 0x7FFFu, 0x00A1u}) {
    EXPECT_TRUE(locals.LabelTargetList.Contains(static_cast<std::uint16_t>(target))) << std::hex << target;
  }
}

TEST_F(EnhancedFixture, WordsAboveProgramMemoryGoByTheirAddress) {
  // Configuration words: the two-operand line at once, taken as their low 14 bits; no question.
  EXPECT_FALSE(Step(0xFFE4 & 0x3FFF, 0x8007));
  EXPECT_EQ(locals.configLine, "__CONFIG                  08007H, 03FE4H");
  EXPECT_FALSE(Step(0x1FFF, 0x800B));
  EXPECT_EQ(locals.configLine, "__CONFIG                  0800BH, 01FFFH");
  EXPECT_TRUE(locals.ConfigLineWritten);
  EXPECT_TRUE(ui.questions.empty());
  // ID words and anything else beyond program memory keep their 14 bits; EEPROM bytes are "DE".
  EXPECT_EQ(Decode(0x1234, 0x8000), Field("DW") + "01234H");
  EXPECT_EQ(Decode(0x0041, 0x8003), Field("DW") + "00041H");
  EXPECT_EQ(Decode(0x0041, 0xF000), Field("DE") + "041H");
  EXPECT_EQ(Decode(0x00FF, 0xF0FF), Field("DE") + "0FFH");
  EXPECT_EQ(Decode(0x0100, 0xF001), Field("DW") + "00100H");
  EXPECT_EQ(Decode(0x0041, 0xF100), Field("DW") + "00041H");
  // Program memory runs to 7FFF: a word at 2007 or 2100 is an instruction.
  EXPECT_EQ(Decode(0x0041, 0x2100), Field("DW") + "00041H  ;Undefined Instruction");
  EXPECT_TRUE(Step(0x3FE4, 0x2007));
  EXPECT_EQ(state.errorCount, 1);
}

TEST_F(EnhancedFixture, MidRangeWordsOnTheEnhancedCoreAndTheReverse) {
  // The same words read by each core: RETLW A0H and MOVLW 20H on the mid-range core are LSLF and
  // ADDFSR here; MOVLB 0 is a NOP there and MOVLB 1 undefined.
  EXPECT_EQ(Decode(0x35A0), Field("LSLF") + "A20,F");
  EXPECT_EQ(Decode(0x3120), Field("ADDFSR") + "FSR0,-020H");
  test::WordRun midRange("PIC16F84");
  EXPECT_EQ(midRange.Decode(0x0020), "NOP");
  EXPECT_EQ(midRange.Decode(0x0021), Field("DW") + "00021H  ;Undefined Instruction");
  EXPECT_EQ(midRange.Decode(0x35A0), Field("RETLW") + "0A0H");
  EXPECT_EQ(midRange.state.errorCount, 1);
  EXPECT_EQ(state.errorCount, 0);
}

// --- A whole run on the enhanced core. ---

struct EnhancedRunFixture : ::testing::Test {
  test::ScratchFolder folder;
  RunRequest request;
  RunOptions& options = request.options;
  RunState state;
  test::FakeUserInterface ui;

  EnhancedRunFixture() {
    std::string file = DefaultRegisterFileBytes();
    for (const char* line : kSection) file += std::string(line) + "\r\n";
    request.registerFile = folder.Write("INC.INC", file);
    request.outputFolder = folder.path();
    options.deviceName = "PIC16F1827";
  }
  RunOutcome Run(const std::string& inputBytes) {
    request.inputPath = folder.Write("in.hex", inputBytes);
    return Disassembler(request, state, ui);
  }
  std::vector<std::string> Asm() const { return test::SplitCrLf(test::FromCp932(folder.Read("Disassembler.asm"))); }
};

TEST_F(EnhancedRunFixture, ListingOfAnInhx32Image) {
  // 0000 MOVLB 2, MOVWF 0C (LATA in bank 2), BRA -2, MOVLP 0, CALL 000, then 0040, which the
  // enhanced core does not define; the ID word 1234 at 8000, the configuration word FFE4 at
  // 8007, the EEPROM byte 41 at F000.
  const std::string hex =
      ":020000040000FA\r\n"
      ":0C00000022008C00FE3380310020400004\r\n"
      ":020000040001F9\r\n"
      ":020000003412B8\r\n"
      ":02000E00E4FF0D\r\n"
      ":02E000004100DD\r\n"
      ":00000001FF\r\n";
  ASSERT_EQ(Run(hex).kind, RunOutcome::Completed);
  EXPECT_TRUE(ui.questions.empty());
  const std::vector<std::string> lines = Asm();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[7], std::string(25, ' ') + "LIST" + std::string(24, ' ') + "P=16F1827");
  const std::string org = std::string(25, ' ') + Field("ORG");
  const std::string sp25(25, ' ');
  const std::vector<std::string> rest(lines.begin() + 10, lines.end());
  const std::vector<std::string> expected = {
      std::string(28, ' ') + "__CONFIG                  08007H, 03FE4H",
      ";  ＭＥＳＳＡＧＥ ：0",
      ";  ＥＲＲＯＲ     ：1",
      "",
      org + "0000H",
      "LBL0000" + std::string(18, ' ') + Field("MOVLB") + "002H",
      "LBL0001" + std::string(18, ' ') + Field("MOVWF") + "LATA",
      sp25 + Field("BRA") + "LBL0001",
      sp25 + Field("MOVLP") + "000H",
      org + "0004H",
      sp25 + Field("CALL") + "LBL0000",
      sp25 + Field("DW") + "00040H  ;Undefined Instruction",
      org + "8000H",
      sp25 + Field("DW") + "01234H",
      org + "0F000H",
      sp25 + Field("DE") + "041H",
      sp25 + "END",
  };
  EXPECT_EQ(rest, expected);
}

TEST_F(EnhancedRunFixture, EquLinesOfEveryBankInAscendingOrder) {
  // Banks 31 down to 0, in each MOVWF to 20-2F: 512 registers without a name, met in descending
  // banks, listed by ascending address.
  std::vector<unsigned> words;
  for (int bank = 31; bank >= 0; --bank) {
    words.push_back(0x0020u | static_cast<unsigned>(bank));
    for (unsigned f = 0x20; f < 0x30; ++f) words.push_back(0x0080u | f);
  }
  std::string hex;
  for (std::size_t first = 0; first < words.size(); first += 8) {
    const std::vector<unsigned> part(words.begin() + static_cast<std::ptrdiff_t>(first),
                                     words.begin() + static_cast<std::ptrdiff_t>(std::min(first + 8, words.size())));
    hex += test::Inhx8mRecord(static_cast<unsigned>(first), part) + "\r\n";
  }
  ASSERT_EQ(Run(hex + ":00000001FF\r\n").kind, RunOutcome::Completed);
  std::vector<unsigned> equ;
  for (const std::string& line : Asm()) {
    if (line.find(std::string(22, ' ') + "EQU" + std::string(22, ' ')) == std::string::npos) continue;
    equ.push_back(static_cast<unsigned>(std::stoul(line.substr(line.rfind(' ') + 1), nullptr, 16)));
    EXPECT_EQ(line.substr(0, line.find(' ')), DefaultRegisterName(equ.back()));
  }
  ASSERT_EQ(equ.size(), 512u);
  EXPECT_TRUE(std::is_sorted(equ.begin(), equ.end()));
  EXPECT_EQ(equ.front(), 0x020u);
  EXPECT_EQ(equ.back(), 0xFAFu);
}

}  // namespace
}  // namespace hitaki
