// The baseline (12-bit) core: which devices have it, every one of its 4096 words against gpasm and
// gpdasm, what the decoder follows on the way (page bits, banks, the words beyond program memory)
// and a whole run's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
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

using test::EveryWord;
using test::Field;

// What a shell command writes to stdout.
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string text;
  if (!pipe) return text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
  return text;
}

// --- The device name decides the core. ---

TEST(BaselineDevices, EveryTwelveBitPartOfGpasmIsBaselineWithItsMemory) {
  // `gpasm -s12` gives each part's program size, ID words and data flash ("EEPROM Range").
  std::istringstream in(Output("gpasm -s12 2>/dev/null"));
  std::string line;
  std::string name;
  std::size_t parts = 0;
  while (std::getline(in, line)) {
    unsigned first = 0;
    unsigned last = 0;
    char names[64];
    if (line.rfind("Names", 0) == 0) name.clear();  // a block of its own, perhaps no PIC's
    // gputils names the MCV parts without the family letters ("mcv08a"); their headers' files give
    // PICMCV08A, as --list-devices offers it.
    const bool mcv = std::sscanf(line.c_str(), "Names : mcv%63[^,]", names) == 1;
    if (mcv || std::sscanf(line.c_str(), "Names : pic%63[^,]", names) == 1) {
      name = mcv ? "PICMCV" : "PIC";
      for (const char* c = names; *c; ++c) name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
      EXPECT_EQ(CoreOf(name), Core::Baseline) << name;
      ++parts;
    }
    const BaselineDevice* device = name.empty() ? nullptr : FindBaselineDevice(name);
    if (!device) continue;
    if (std::sscanf(line.c_str(), "Program Size : %u words", &first) == 1) {
      EXPECT_EQ(device->programWords, first) << name;
    }
    if (std::sscanf(line.c_str(), "Idlocs Range : 0x%x - 0x%x", &first, &last) == 2) {
      EXPECT_EQ(device->idFirst, first) << name;
      EXPECT_EQ(last, first + 3u) << name;
    }
    if (std::sscanf(line.c_str(), "EEPROM Range : 0x%x - 0x%x", &first, &last) == 2) {
      EXPECT_EQ(device->dataFlashFirst, first) << name;
      EXPECT_EQ(device->dataFlashLast, last) << name;
    }
  }
  EXPECT_GE(parts, 54u) << "gpasm -s12 (package gputils)";
  // The device list's PIC16C5x is the family with the PIC16C57's 2K words; a baseline part is
  // found in any case, as gputils spells it (p16c5x.inc gives PIC16C5X) or as typed.
  ASSERT_NE(FindBaselineDevice("PIC16C5x"), nullptr);
  EXPECT_EQ(FindBaselineDevice("PIC16C5x")->programWords, 2048);
  for (const char* name : {"PIC16C5x", "PIC16C5X", "pic16c5x", "PIC16f57", "PICMCV08A", "picmcv28a"}) {
    EXPECT_EQ(CoreOf(name), Core::Baseline) << name;
  }
  EXPECT_EQ(FindBaselineDevice("PICMCV14A")->dataFlashFirst, 0x400);
  EXPECT_EQ(CoreOf("PIC16C5"), Core::MidRange);
  EXPECT_EQ(CoreOf("PICMCV08"), Core::MidRange);
  EXPECT_EQ(CoreOf("XYZ10F200"), Core::Baseline);  // from the 4th character, as the register section
  EXPECT_EQ(CoreOf("PIC16F570"), Core::Baseline);
  EXPECT_EQ(CoreOf("PIC16F5700"), Core::MidRange);
  EXPECT_EQ(CoreOf("PIC16F627"), Core::MidRange);
}

// --- The decoder on the baseline core. ---

// A run on one baseline device, whose register section holds `section`'s lines; its words from
// 0100 on.
struct BaselineDecoder : test::WordRun {
  explicit BaselineDecoder(const char* device = "PIC16F570", const std::string& section = "")
      : WordRun(device, SectionLineFor(device) + "\r\n" + section, 0x0100) {}
};

struct BaselineFixture : ::testing::Test, BaselineDecoder {};

// Every 12-bit word, printed by the decoder, assembled back by gpasm in one run: each text gives
// its own word (an undefined word's DW line too). The words are decoded one after another, so
// MOVLB and the writes of FSR and STATUS among them move banks and pages, and the texts name
// registers of every bank and labels of every page. The mnemonics agree with gpdasm's, which
// reads 001 as "TRIS 1": TRIS takes the port addresses 5 to 7 only here.
TEST_F(BaselineFixture, EveryTwelveBitWordAssemblesBackAndAgreesWithGpdasm) {
  std::vector<std::string> texts;
  std::size_t undefined = 0;
  for (unsigned w = 0; w < 0x1000; ++w) {
    texts.push_back(Decode(static_cast<std::uint16_t>(w), 0x0100));
    undefined += texts.back().find(";Undefined Instruction") != std::string::npos;
  }
  // 4096 words less 36 rows' words: 001, 008-00F, 018-01D, 041-05F.
  EXPECT_EQ(undefined, 1u + 8u + 6u + 31u);
  EXPECT_EQ(state.errorCount, static_cast<std::int64_t>(undefined));

  test::ScratchFolder folder;
  std::string source = "        LIST    P=16F570\r\n";
  for (unsigned a = 0; a < 0x100; ++a) {
    char value[16];
    std::snprintf(value, sizeof value, " EQU 0x%02X\r\n", a);
    source += DefaultRegisterName(a) + value;
  }
  locals.LabelTargetList.ForEach([&](std::uint16_t target) {
    char line[40];
    std::snprintf(line, sizeof line, "LBL%04X EQU 0x%04X\r\n", target, target);
    source += line;
  });
  source += "        ORG 0\r\n";
  for (const std::string& text : texts) source += std::string(25, ' ') + text + "\r\n";
  source += "        END\r\n";
  folder.Write("all.asm", source);
  ASSERT_EQ(std::system(("cd " + folder.path() + " && gpasm -q -a inhx8m all.asm > gpasm.log 2>&1").c_str()), 0)
      << folder.Read("gpasm.log");
  const std::map<unsigned, unsigned> bytes = test::HexBytes(folder.Read("all.hex"));
  for (unsigned w = 0; w < 0x1000; ++w) {
    const unsigned word = bytes.count(2 * w) ? bytes.at(2 * w) | bytes.at(2 * w + 1) << 8 : 0x10000;
    EXPECT_EQ(word, w) << texts[w];
  }

  // gpdasm reads two images of 2048 words, each in program memory.
  for (unsigned half = 0; half < 2; ++half) {
    std::string hex;
    for (unsigned a = 0; a < 0x800; a += 8) {
      std::vector<unsigned> words;
      for (unsigned i = 0; i < 8; ++i) words.push_back(half * 0x800 + a + i);
      hex += test::Inhx8mRecord(a, words) + "\r\n";
    }
    folder.Write("half.hex", hex + ":00000001FF\r\n");
    std::istringstream listing(Output("gpdasm -p p16f570 " + folder.path() + "half.hex 2>/dev/null"));
    std::string line;
    std::size_t compared = 0;
    while (std::getline(listing, line)) {
      unsigned address = 0;
      char mnemonic[16];
      if (std::sscanf(line.c_str(), "%x: %*x %15s", &address, mnemonic) != 2 || address >= 0x800) continue;
      const std::string& text = texts[half * 0x800 + address];
      std::string ours = text.substr(0, text.find(' '));
      for (char& c : ours) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (half * 0x800 + address == 0x001) {
        EXPECT_EQ(std::string(mnemonic), "tris");
        EXPECT_EQ(ours, "dw");
      } else {
        EXPECT_EQ(ours, mnemonic) << text;
      }
      ++compared;
    }
    EXPECT_EQ(compared, 0x800u);
  }
}

// The baseline core: the PIC16F570 (with MOVLB, RETURN and RETFIE) and a register section of its
// DEVICE line alone, so every register has its default name; its words from 0100 on.
const test::CoreRun kBaseline{"baseline", "PIC16F570", SectionLineFor("PIC16F570") + "\r\n", 0x0100};

std::string Undefined(const char* digits) { return Field("DW") + digits + "  ;Undefined Instruction"; }

// Each row at the ends of its operands, in bank 0 and page 0; then words no row takes.
const test::WordCase kWords[] = {
    {0x0000, "NOP"},
    {0x0002, "OPTION"},
    {0x0003, "SLEEP"},
    {0x0004, "CLRWDT"},
    {0x0005, Field("TRIS") + "A05"},
    {0x0007, Field("TRIS") + "A07"},
    {0x0010, Field("MOVLB") + "000H"},
    {0x0017, Field("MOVLB") + "007H"},
    {0x001E, "RETURN"},
    {0x001F, "RETFIE"},
    {0x0025, Field("MOVWF") + "A05"},
    {0x0040, "CLRW"},
    {0x0066, Field("CLRF") + "A06"},
    {0x0085, Field("SUBWF") + "A05,W"},
    {0x00A5, Field("SUBWF") + "A05,F"},
    {0x00E7, Field("DECF") + "A07,F"},
    {0x0108, Field("IORWF") + "A08,W"},
    {0x0149, Field("ANDWF") + "A09,W"},
    {0x01AA, Field("XORWF") + "A0A,F"},
    {0x01FF, Field("ADDWF") + "A1F,F"},
    {0x0209, Field("MOVF") + "A09,W"},
    {0x026B, Field("COMF") + "A0B,F"},
    {0x028C, Field("INCF") + "A0C,W"},
    {0x02ED, Field("DECFSZ") + "A0D,F"},
    {0x030E, Field("RRF") + "A0E,W"},
    {0x036F, Field("RLF") + "A0F,F"},
    {0x0390, Field("SWAPF") + "A10,W"},
    {0x03F1, Field("INCFSZ") + "A11,F"},
    {0x04EA, Field("BCF") + "A0A,7"},
    {0x050A, Field("BSF") + "A0A,0"},
    {0x0611, Field("BTFSC") + "A11,0"},
    {0x07FF, Field("BTFSS") + "A1F,7"},
    {0x0800, Field("RETLW") + "000H"},
    {0x08AA, Field("RETLW") + "0AAH"},
    {0x09FF, Field("CALL") + "LBL00FF"},
    {0x0A00, Field("GOTO") + "LBL0000"},
    {0x0BFF, Field("GOTO") + "LBL01FF"},
    {0x0C00, Field("MOVLW") + "000H"},
    {0x0D0F, Field("IORLW") + "00FH"},
    {0x0E55, Field("ANDLW") + "055H"},
    {0x0FFF, Field("XORLW") + "0FFH"},
    {0x0001, Undefined("00001H")},
    {0x0008, Undefined("00008H")},
    {0x0041, Undefined("00041H")},
    {0x1C05, Undefined("01C05H")},
};

INSTANTIATE_TEST_SUITE_P(Baseline, EveryWord, ::testing::ValuesIn(test::OnCore(kBaseline, kWords)));

// On a part without a bank select register, MOVLB, RETURN and RETFIE are undefined words.
TEST(BaselineWords, MovlbReturnAndRetfieOnlyWhereThePartHasThem) {
  for (const char* device : {"PIC16F57", "PIC16F527"}) {
    BaselineDecoder f(device);
    const bool has = FindBaselineDevice(device)->movlb;
    EXPECT_EQ(f.Decode(0x0013), has ? Field("MOVLB") + "003H" : Field("DW") + "00013H  ;Undefined Instruction");
    EXPECT_EQ(f.Decode(0x001E), has ? std::string("RETURN") : Field("DW") + "0001EH  ;Undefined Instruction");
    EXPECT_EQ(f.Decode(0x001F), has ? std::string("RETFIE") : Field("DW") + "0001FH  ;Undefined Instruction");
    // A word above 0FFF is no instruction of the core, never its low 12 bits.
    EXPECT_EQ(f.Decode(0x1C05), Field("DW") + "01C05H  ;Undefined Instruction");
    EXPECT_EQ(f.state.errorCount, has ? 1 : 4);
  }
}

// The page bits of STATUS choose the page of CALL and GOTO, as PAGESEL sets them.
TEST(BaselineWords, CallAndGotoTargetThePageThatStatusChooses) {
  BaselineDecoder f("PIC16F57", "STATUS                       EQU     H'0003'\r\n");
  struct Step {
    std::uint16_t address;
    std::uint16_t word;
    const char* text;  // the mnemonic and the operand
  };
  const Step steps[] = {
      {0x0605, 0x0905, "CALL                     LBL0605"},  // nothing known: the own page, 3
      {0x0606, 0x05A3, "BSF                      STATUS,5"},  // PAGESEL of page 1
      {0x0607, 0x04C3, "BCF                      STATUS,6"},
      {0x0608, 0x09FF, "CALL                     LBL02FF"},  // a CALL keeps what is known
      {0x0609, 0x0BFF, "GOTO                     LBL03FF"},  // 9 bits; a GOTO forgets after itself
      {0x060A, 0x0A10, "GOTO                     LBL0610"},
      {0x060B, 0x0C40, "MOVLW                    040H"},     // MOVLW 40H, MOVWF STATUS: page 2
      {0x060C, 0x0023, "MOVWF                    STATUS"},
      {0x060D, 0x0901, "CALL                     LBL0401"},
      {0x060E, 0x0800, "RETLW                    000H"},     // a return forgets
      {0x060F, 0x0901, "CALL                     LBL0601"},
      {0x0610, 0x0063, "CLRF                     STATUS"},   // page 0
      {0x0611, 0x0901, "CALL                     LBL0001"},
      {0x0612, 0x0403, "BCF                      STATUS,0"},  // the carry keeps the page
      {0x0613, 0x0901, "CALL                     LBL0001"},
      {0x0614, 0x02A3, "INCF                     STATUS,F"},  // a value not followed
      {0x0615, 0x0901, "CALL                     LBL0601"},
      {0x07FF, 0x0A05, "GOTO                     LBL0005"},  // the reset vector runs in page 0
  };
  for (const Step& s : steps) {
    std::istringstream text(s.text);
    std::string mnemonic;
    std::string operand;
    text >> mnemonic >> operand;
    EXPECT_EQ(f.Decode(s.word, s.address), Field(mnemonic) + operand) << std::hex << s.address;
  }
  std::set<unsigned> labels;
  f.locals.LabelTargetList.ForEach([&](std::uint16_t a) { labels.insert(a); });
  EXPECT_EQ(labels, (std::set<unsigned>{0x0605, 0x02FF, 0x03FF, 0x0610, 0x0401, 0x0601, 0x0001, 0x0005}));
  // On a part of one page the page bits reach no memory: the field alone, all 9 bits of it.
  BaselineDecoder small("PIC10F200");
  EXPECT_EQ(small.Decode(0x05A3, 0x0010), Field("BSF") + "A03,5");
  EXPECT_EQ(small.Decode(0x0BFF, 0x0011), Field("GOTO") + "LBL01FF");
}

// FSR bits 5 to 7 choose the bank of file addresses 10-1F on a part without MOVLB; 00-0F are bank
// 0's unless the bank has a register of its own there.
TEST(BaselineWords, FsrOrMovlbChoosesTheBankOfTheRegisterOperand) {
  const std::string section =
      "STATUS                       EQU     H'0003'\r\n"
      "FSR                          EQU     H'0004'\r\n"
      "PORTA                        EQU     H'0005'\r\n"
      "EECON                        EQU     H'0021'\r\n";
  BaselineDecoder f("PIC16F59", section);
  EXPECT_EQ(f.Decode(0x0030), Field("MOVWF") + "A10");
  f.Decode(0x0C30);                                     // MOVLW 30H
  EXPECT_EQ(f.Decode(0x0024), Field("MOVWF") + "FSR");  // bank 1
  EXPECT_EQ(f.Decode(0x0030), Field("MOVWF") + "A30");
  EXPECT_EQ(f.Decode(0x0025), Field("MOVWF") + "PORTA");  // 05 of bank 1 is bank 0's
  EXPECT_EQ(f.Decode(0x0021), Field("MOVWF") + "EECON");  // 21H is a register of bank 1
  f.Decode(0x05C4);                                     // BSF FSR,6: bank 3
  EXPECT_EQ(f.Decode(0x0030), Field("MOVWF") + "A70");
  f.Decode(0x05E4);                                     // BSF FSR,7: bank 7
  EXPECT_EQ(f.Decode(0x003F), Field("MOVWF") + "AFF");
  f.Decode(0x04A4);                                     // BCF FSR,5: bank 6
  EXPECT_EQ(f.Decode(0x0031), Field("MOVWF") + "AD1");
  f.Decode(0x02A4);                                     // INCF FSR,F: not followed, bank 0
  EXPECT_EQ(f.Decode(0x0031), Field("MOVWF") + "A11");
  f.Decode(0x05A4);                                     // BSF FSR,5: bank 1
  f.Decode(0x0064);                                     // CLRF FSR: bank 0
  EXPECT_EQ(f.Decode(0x0032), Field("MOVWF") + "A12");
  // The default names need EQU lines; A10 and A11 are met twice but listed once.
  EXPECT_EQ(f.locals.UserRegisterList,
            (std::vector<std::string>{"A10", "A30", "A70", "AFF", "AD1", "A11", "A12"}));

  // With MOVLB the bank is BSR's: FSR writes leave it.
  BaselineDecoder e("PIC16F527", section);
  e.Decode(0x0012);  // MOVLB 2
  EXPECT_EQ(e.Decode(0x0030), Field("MOVWF") + "A50");
  e.Decode(0x0064);  // CLRF FSR
  EXPECT_EQ(e.Decode(0x0030), Field("MOVWF") + "A50");
  // TRIS names its port in bank 0 whatever the bank; an unnamed port gets its EQU line.
  EXPECT_EQ(e.Decode(0x0005), Field("TRIS") + "PORTA");
  EXPECT_EQ(e.Decode(0x0007), Field("TRIS") + "A07");
}

// Above program memory the address decides: the configuration word at 0FFF, the 4 ID words, the
// data flash; elsewhere a word reads as an instruction.
TEST(BaselineWords, WordsBeyondProgramMemoryGoByTheirAddress) {
  BaselineDecoder f("PIC12F519");  // 1024 words, data flash 0400-043F, ID words 0440-0443
  EXPECT_FALSE(f.Step(0x0FE9, 0x0FFF));
  EXPECT_EQ(f.locals.configLine,
            "__CONFIG                  _FOSC_XT & _WDTE_OFF & _CP_OFF & _MCLRE_OFF & _IOSCFS_8MHz & _CPDF_OFF");
  EXPECT_TRUE(f.ui.questions.empty());
  EXPECT_EQ(f.Decode(0x0041, 0x0400), Field("DE") + "041H");
  EXPECT_EQ(f.Decode(0x0123, 0x043F), Field("DW") + "00123H");
  EXPECT_EQ(f.Decode(0x0001, 0x0440), Field("DW") + "00001H");
  EXPECT_EQ(f.Decode(0x0041, 0x0444), Field("DW") + "00041H  ;Undefined Instruction");
  EXPECT_EQ(f.Decode(0x0C24, 0x03FF), Field("MOVLW") + "024H");  // the calibration word
  EXPECT_EQ(f.state.errorCount, 1);
}

// The __CONFIG line: one symbol of each setting of the device's header when they give the word
// back, else the word's value; a part without symbols always gets the value.
TEST(BaselineConfig, SymbolsWhereTheyGiveTheWordBackAndTheValueElsewhere) {
  const auto line = [](const char* device, unsigned word) {
    return ComposeBaselineConfigLine(*FindBaselineDevice(device), static_cast<std::uint16_t>(word))
        .substr(std::string("__CONFIG                  ").size());
  };
  EXPECT_EQ(line("PIC16F57", 0x0FF9), "_OSC_XT & _WDT_OFF & _CP_OFF");
  EXPECT_EQ(line("PIC16F57", 0xFFF9), "_OSC_XT & _WDT_OFF & _CP_OFF");  // bits above 12 do not count
  EXPECT_EQ(line("PIC16F57", 0x0FFF), "_OSC_RC & _WDT_ON & _CP_OFF");
  EXPECT_EQ(line("PIC16F57", 0x0FF4), "_OSC_LP & _WDT_ON & _CP_ON");
  EXPECT_EQ(line("PIC16F57", 0x0EF9), "00FFFH, 00EF9H");  // a cleared bit no symbol names
  EXPECT_EQ(line("PIC10F200", 0x0FEB), "_OSC_IntRC & _WDTE_OFF & _CP_OFF & _MCLRE_OFF");
  // The PIC12F529T39A's code protection clears three bits at once.
  EXPECT_EQ(line("PIC12F529T39A", 0x097B),
            "_OSC_EXTRC & _WDT_OFF & _PARITY_SET & _MCLRE_ON & _IOSCFS_8MHz & _CPDF_OFF & _CP_ENABLE");
  EXPECT_EQ(line("PIC12F529T39A", 0x0BFF), "00FFFH, 00BFFH");
  EXPECT_EQ(line("PIC16C5x", 0x0FF9), "00FFFH, 00FF9H");
}

// Every symbolic line that the table gives is one gpasm takes back to the same word, on every part
// with symbols: each setting's symbols combined with the first of every other.
TEST(BaselineConfig, GpasmTakesEverySymbolicLineBackToItsWord) {
  test::ScratchFolder folder;
  std::size_t lines = 0;
  std::set<const BaselineConfigSymbol*> tried;
  for (const BaselineDevice& device : kBaselineDevices) {
    if (device.config.empty()) continue;
    // One part of each set of symbols.
    if (!tried.insert(device.config.data()).second) continue;
    std::set<unsigned> words;
    for (const BaselineConfigSymbol& s : device.config) words.insert(s.value & 0x0FFF);
    for (const unsigned word : words) {
      const std::string text = ComposeBaselineConfigLine(device, static_cast<std::uint16_t>(word));
      if (text.find(" & ") == std::string::npos) continue;
      const std::string name(device.name);
      folder.Write("c.asm", "        LIST P=" + name + "\r\n        INCLUDE \"p" + name + ".inc\"\r\n" +
                                std::string(28, ' ') + text + "\r\n        END\r\n");
      ASSERT_EQ(std::system(("cd " + folder.path() + " && gpasm -q -a inhx8m c.asm > log 2>&1").c_str()), 0)
          << name << ": " << text << "\n" << folder.Read("log");
      const std::map<unsigned, unsigned> bytes = test::HexBytes(folder.Read("c.hex"));
      ASSERT_TRUE(bytes.count(0x1FFE)) << name;
      EXPECT_EQ((bytes.at(0x1FFE) | bytes.at(0x1FFF) << 8) & 0x0FFF, word) << name << ": " << text;
      ++lines;
    }
  }
  EXPECT_GT(lines, 50u);
}

// --- A whole run on the baseline core. ---

TEST(BaselineRun, ListingOfAPic10F200Image) {
  test::ScratchFolder folder;
  RunRequest request;
  request.registerFile = folder.Write("INC.INC", std::string("DEVICE=P10F200\r\n") +
                                                     "STATUS                       EQU     H'0003'\r\n"
                                                     "GPIO                         EQU     H'0006'\r\n");
  request.outputFolder = folder.path();
  request.options.deviceName = "PIC10F200";
  // 0000 MOVLW DFH, OPTION, TRIS GPIO, CALL 005, GOTO 000, 0005 RETLW 0; 00FF MOVLW 24H (the
  // calibration word); ID words at 0100; the configuration word 0FEB at 0FFF.
  request.inputPath = folder.Write(
      "in.hex", test::Inhx8mRecord(0, {0x0CDF, 0x0002, 0x0006, 0x0905, 0x0A00, 0x0800}) + "\r\n" +
                    test::Inhx8mRecord(0x00FF, {0x0C24}) + "\r\n" + test::Inhx8mRecord(0x0100, {1, 2, 3, 4}) +
                    "\r\n" + test::Inhx8mRecord(0x0FFF, {0x0FEB}) + "\r\n:00000001FF\r\n");
  RunState state;
  test::FakeUserInterface ui;
  ASSERT_EQ(Disassembler(request, state, ui).kind, RunOutcome::Completed);
  EXPECT_TRUE(ui.questions.empty());
  const std::vector<std::string> asmLines = test::SplitCrLf(test::FromCp932(folder.Read("Disassembler.asm")));
  const std::vector<std::string> rest(asmLines.begin() + 10, asmLines.end());
  const std::string org = std::string(25, ' ') + Field("ORG");
  const std::string sp25(25, ' ');
  const std::vector<std::string> expected = {
      std::string(28, ' ') + "__CONFIG                  _OSC_IntRC & _WDTE_OFF & _CP_OFF & _MCLRE_OFF",
      ";  ＭＥＳＳＡＧＥ ：0",
      ";  ＥＲＲＯＲ     ：0",
      "",
      org + "0000H",
      "LBL0000" + std::string(18, ' ') + Field("MOVLW") + "0DFH",
      sp25 + "OPTION",
      sp25 + Field("TRIS") + "GPIO",
      sp25 + Field("CALL") + "LBL0005",
      sp25 + Field("GOTO") + "LBL0000",  // 0004: no interrupt vector, no ORG line
      "LBL0005" + std::string(18, ' ') + Field("RETLW") + "000H",
      org + "00FFH",
      sp25 + Field("MOVLW") + "024H",
      sp25 + Field("DW") + "00001H",
      sp25 + Field("DW") + "00002H",
      sp25 + Field("DW") + "00003H",
      sp25 + Field("DW") + "00004H",
      sp25 + "END",
  };
  EXPECT_EQ(rest, expected);
  // The opa file shows the 12 bits where the others show 14, the text in the same column.
  const std::vector<std::string> opa = test::SplitCrLf(test::FromCp932(folder.Read("Disassembler.opa")));
  const std::string tris = "B0002" + std::string(20, ' ') + "000000000110" + std::string(22, ' ') + Field("TRIS") + "GPIO";
  EXPECT_NE(std::find(opa.begin(), opa.end(), tris), opa.end());
}

// A word above 0FFF in program memory is an undefined word, and counted; above 3FFF it stops the
// run as on the other cores, except the configuration word, whose unused bits compilers set.
TEST(BaselineRun, WordsAboveTwelveBits) {
  test::ScratchFolder folder;
  RunRequest request;
  request.registerFile = folder.Write("INC.INC", std::string("DEVICE=P16F57\r\n"));
  request.outputFolder = folder.path();
  request.options.deviceName = "PIC16F57";
  request.inputPath = folder.Write("in.hex", test::Inhx8mRecord(0, {0x1A00, 0x0A00}) + "\r\n" +
                                                 test::Inhx8mRecord(0x0FFF, {0xFFF9}) + "\r\n:00000001FF\r\n");
  RunState state;
  test::FakeUserInterface ui;
  ASSERT_EQ(Disassembler(request, state, ui).kind, RunOutcome::Completed);
  const std::string listing = test::FromCp932(folder.Read("Disassembler.asm"));
  EXPECT_NE(listing.find(Field("DW") + "01A00H  ;Undefined Instruction\r\n"), std::string::npos);
  EXPECT_NE(listing.find("__CONFIG                  _OSC_XT & _WDT_OFF & _CP_OFF\r\n"), std::string::npos);
  EXPECT_EQ(state.errorCount, 1);
  request.inputPath = folder.Write("in.hex", test::Inhx8mRecord(0, {0x4A00}) + "\r\n:00000001FF\r\n");
  EXPECT_EQ(Disassembler(request, state, ui).kind, RunOutcome::Stopped);
}

// A long body (kept texts, one thread or two) writes the 12 bits as the rule reads: every opa body
// line has the word's 12 bits from column 26 and its text from column 60.
TEST(BaselineRun, LongBodyOnOneThreadAndTwo) {
  test::ScratchFolder folder;
  RunRequest request;
  request.registerFile = folder.Write("INC.INC", std::string("DEVICE=P16F57\r\n"));
  request.outputFolder = folder.path();
  request.options.deviceName = "PIC16F57";
  // 20,000 words from 1000 up (beyond program memory, read as instructions), every 12-bit word.
  std::string hex;
  for (unsigned a = 0; a < 20000; a += 8) {
    std::vector<unsigned> words;
    for (unsigned i = 0; i < 8; ++i) words.push_back((a + i) * 7 % 0x1000);
    hex += test::Inhx8mRecord(0x1000 + a, words) + "\r\n";
  }
  request.inputPath = folder.Write("in.hex", hex + ":00000001FF\r\n");
  std::string listings[2];
  for (const RunThreads threads : {RunThreads::One, RunThreads::Two}) {
    request.threads = threads;
    RunState state;
    test::FakeUserInterface ui;
    ASSERT_EQ(Disassembler(request, state, ui).kind, RunOutcome::Completed);
    listings[threads == RunThreads::Two] = folder.Read("Disassembler.opa") + folder.Read("Disassembler.asm");
  }
  EXPECT_EQ(listings[0], listings[1]);
  std::size_t body = 0;
  for (const std::string& line : test::SplitCrLf(test::FromCp932(folder.Read("Disassembler.opa")))) {
    if (line.empty() || line[0] != 'B') continue;
    const unsigned address = static_cast<unsigned>(std::stoul(line.substr(1, 4), nullptr, 16));
    const unsigned word = (address - 0x1000) * 7 % 0x1000;
    std::string bits;
    for (int b = 11; b >= 0; --b) bits += ((word >> b) & 1) ? '1' : '0';
    ASSERT_EQ(line.substr(5, 20), std::string(20, ' ')) << line;
    ASSERT_EQ(line.substr(25, 12), bits) << line;
    ASSERT_EQ(line.substr(37, 22), std::string(22, ' ')) << line;
    ASSERT_NE(line[59], ' ') << line;
    ++body;
  }
  EXPECT_EQ(body, 20000u);
}

}  // namespace
}  // namespace hitaki
