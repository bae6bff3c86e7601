// The built-in register file, written when the program finds none of its own.
#include <initializer_list>
#include <utility>

#include "file_io.h"
#include "register_table.h"

namespace hitaki {
namespace {

using Register = std::pair<const char*, unsigned>;
using RegisterList = std::initializer_list<Register>;

// The thirteen register lists; each device's section names one of them.
const RegisterList kList1 = {
    {"INDF", 0x00},   {"TMR0", 0x01},   {"PCL", 0x02},    {"STATUS", 0x03},     {"FSR", 0x04},
    {"PORTA", 0x05},  {"PORTB", 0x06},  {"EEDATA", 0x08}, {"EEADR", 0x09},      {"PCLATH", 0x0A},
    {"INTCON", 0x0B}, {"INDF", 0x80},   {"OPTION_REG", 0x81}, {"PCL", 0x82},    {"STATUS", 0x83},
    {"FSR", 0x84},    {"TRISA", 0x85},  {"TRISB", 0x86},  {"EECON1", 0x88},     {"EECON2", 0x89},
    {"INTCON", 0x8B}, {"PCLATH", 0x8A}};
// Seven bank-0 registers with no PCLATH or INTCON. Only the P16C5x section names this list.
const RegisterList kList2 = {{"INDF", 0x00}, {"TMR0", 0x01},  {"PCL", 0x02},  {"STATUS", 0x03},
                             {"FSR", 0x04},  {"PORTA", 0x05}, {"PORTB", 0x06}};
// Used only by the P16C61 section. It has no EEPROM registers, and its bank-1 entries are just
// OPTION_REG, TRISA and TRISB.
const RegisterList kList3 = {{"INDF", 0x00},   {"TMR0", 0x01},       {"PCL", 0x02},
                             {"STATUS", 0x03}, {"FSR", 0x04},        {"PORTA", 0x05},
                             {"PORTB", 0x06},  {"PCLATH", 0x0A},     {"INTCON", 0x0B},
                             {"OPTION_REG", 0x81}, {"TRISA", 0x85},  {"TRISB", 0x86}};
// Shared by P16C62 and P16C62B. Addresses from 0x80 up are bank-1 registers, so TRISC at 0x87 sits
// beside PORTC at 0x07.
const RegisterList kList4 = {
    {"INDF", 0x00},    {"TMR0", 0x01},    {"PCL", 0x02},     {"STATUS", 0x03},  {"FSR", 0x04},
    {"PORTA", 0x05},   {"PORTB", 0x06},   {"PORTC", 0x07},   {"PCLATH", 0x0A},  {"INTCON", 0x0B},
    {"PIR1", 0x0C},    {"TMR1L", 0x0E},   {"TMR1H", 0x0F},   {"T1CON", 0x10},   {"TMR2", 0x11},
    {"T2CON", 0x12},   {"SSPBUF", 0x13},  {"SSPCON", 0x14},  {"CCPR1L", 0x15},  {"CCPR1H", 0x16},
    {"CCP1CON", 0x17}, {"OPTION_REG", 0x81}, {"TRISA", 0x85}, {"TRISB", 0x86},  {"TRISC", 0x87},
    {"PIE1", 0x8C},    {"PCON", 0x8E},    {"PR2", 0x92},     {"SSPADD", 0x93},  {"SSPSTAT", 0x94}};
// Shared by P16C63, P16C63A and P16C66. It is list 4 plus PIR2, PIE2, the second capture/compare
// registers and RCSTA, TXREG, RCREG, TXSTA and SPBRG.
const RegisterList kList5 = {
    {"INDF", 0x00},    {"TMR0", 0x01},    {"PCL", 0x02},     {"STATUS", 0x03},  {"FSR", 0x04},
    {"PORTA", 0x05},   {"PORTB", 0x06},   {"PORTC", 0x07},   {"PCLATH", 0x0A},  {"INTCON", 0x0B},
    {"PIR1", 0x0C},    {"PIR2", 0x0D},    {"TMR1L", 0x0E},   {"TMR1H", 0x0F},   {"T1CON", 0x10},
    {"TMR2", 0x11},    {"T2CON", 0x12},   {"SSPBUF", 0x13},  {"SSPCON", 0x14},  {"CCPR1L", 0x15},
    {"CCPR1H", 0x16},  {"CCP1CON", 0x17}, {"RCSTA", 0x18},   {"TXREG", 0x19},   {"RCREG", 0x1A},
    {"CCPR2L", 0x1B},  {"CCPR2H", 0x1C},  {"CCP2CON", 0x1D}, {"OPTION_REG", 0x81}, {"TRISA", 0x85},
    {"TRISB", 0x86},   {"TRISC", 0x87},   {"PIE1", 0x8C},    {"PIE2", 0x8D},    {"PCON", 0x8E},
    {"PR2", 0x92},     {"SSPADD", 0x93},  {"SSPSTAT", 0x94}, {"TXSTA", 0x98},   {"SPBRG", 0x99}};
// Shared by P16C64 and P16C64A. It is list 4 plus PORTD, PORTE, TRISD and TRISE.
const RegisterList kList6 = {
    {"INDF", 0x00},    {"TMR0", 0x01},    {"PCL", 0x02},     {"STATUS", 0x03},  {"FSR", 0x04},
    {"PORTA", 0x05},   {"PORTB", 0x06},   {"PORTC", 0x07},   {"PORTD", 0x08},   {"PORTE", 0x09},
    {"PCLATH", 0x0A},  {"INTCON", 0x0B},  {"PIR1", 0x0C},    {"TMR1L", 0x0E},   {"TMR1H", 0x0F},
    {"T1CON", 0x10},   {"TMR2", 0x11},    {"T2CON", 0x12},   {"SSPBUF", 0x13},  {"SSPCON", 0x14},
    {"CCPR1L", 0x15},  {"CCPR1H", 0x16},  {"CCP1CON", 0x17}, {"OPTION_REG", 0x81}, {"TRISA", 0x85},
    {"TRISB", 0x86},   {"TRISC", 0x87},   {"TRISD", 0x88},   {"TRISE", 0x89},   {"PIE1", 0x8C},
    {"PCON", 0x8E},    {"PR2", 0x92},     {"SSPADD", 0x93},  {"SSPSTAT", 0x94}};
// Shared by P16C65, P16C65A, P16C65B and P16C67. It is list 5 plus PORTD, PORTE, TRISD and TRISE.
const RegisterList kList7 = {
    {"INDF", 0x00},    {"TMR0", 0x01},    {"PCL", 0x02},     {"STATUS", 0x03},  {"FSR", 0x04},
    {"PORTA", 0x05},   {"PORTB", 0x06},   {"PORTC", 0x07},   {"PORTD", 0x08},   {"PORTE", 0x09},
    {"PCLATH", 0x0A},  {"INTCON", 0x0B},  {"PIR1", 0x0C},    {"PIR2", 0x0D},    {"TMR1L", 0x0E},
    {"TMR1H", 0x0F},   {"T1CON", 0x10},   {"TMR2", 0x11},    {"T2CON", 0x12},   {"SSPBUF", 0x13},
    {"SSPCON", 0x14},  {"CCPR1L", 0x15},  {"CCPR1H", 0x16},  {"CCP1CON", 0x17}, {"RCSTA", 0x18},
    {"TXREG", 0x19},   {"RCREG", 0x1A},   {"CCPR2L", 0x1B},  {"CCPR2H", 0x1C},  {"CCP2CON", 0x1D},
    {"OPTION_REG", 0x81}, {"TRISA", 0x85}, {"TRISB", 0x86},  {"TRISC", 0x87},   {"TRISD", 0x88},
    {"TRISE", 0x89},   {"PIE1", 0x8C},    {"PIE2", 0x8D},    {"PCON", 0x8E},    {"PR2", 0x92},
    {"SSPADD", 0x93},  {"SSPSTAT", 0x94}, {"TXSTA", 0x98},   {"SPBRG", 0x99}};
// Shared by P16C70 and P16C71A. PCON sits at 0x87, not at 0x8E as in lists 4 to 7.
const RegisterList kList8 = {
    {"INDF", 0x00},   {"TMR0", 0x01},   {"PCL", 0x02},        {"STATUS", 0x03}, {"FSR", 0x04},
    {"PORTA", 0x05},  {"PORTB", 0x06},  {"ADCON0", 0x08},     {"ADRES", 0x09},  {"PCLATH", 0x0A},
    {"INTCON", 0x0B}, {"OPTION_REG", 0x81}, {"TRISA", 0x85},  {"TRISB", 0x86},  {"PCON", 0x87},
    {"ADCON1", 0x88}};
// List 8 without PCON.
const RegisterList kList9 = {
    {"INDF", 0x00},   {"TMR0", 0x01},   {"PCL", 0x02},        {"STATUS", 0x03}, {"FSR", 0x04},
    {"PORTA", 0x05},  {"PORTB", 0x06},  {"ADCON0", 0x08},     {"ADRES", 0x09},  {"PCLATH", 0x0A},
    {"INTCON", 0x0B}, {"OPTION_REG", 0x81}, {"TRISA", 0x85},  {"TRISB", 0x86},  {"ADCON1", 0x88}};
// Shared by P16C72 and P16C72A. It names no bank-1 register at all, not even OPTION_REG or the
// TRIS registers.
const RegisterList kList10 = {
    {"INDF", 0x00},    {"TMR0", 0x01},   {"PCL", 0x02},    {"STATUS", 0x03}, {"FSR", 0x04},
    {"PORTA", 0x05},   {"PORTB", 0x06},  {"PORTC", 0x07},  {"PCLATH", 0x0A}, {"INTCON", 0x0B},
    {"PIR1", 0x0C},    {"TMR1L", 0x0E},  {"TMR1H", 0x0F},  {"T1CON", 0x10},  {"TMR2", 0x11},
    {"T2CON", 0x12},   {"SSPBUF", 0x13}, {"SSPCON", 0x14}, {"CCPR1L", 0x15}, {"CCPR1H", 0x16},
    {"CCP1CON", 0x17}, {"ADRES", 0x1E},  {"ADCON0", 0x1F}};
// Shared by P16C73, P16C73A and P16C76. It is list 5 plus ADRES and ADCON0 at 0x1E and 0x1F, and
// ADCON1 at 0x9F.
const RegisterList kList11 = {
    {"INDF", 0x00},    {"TMR0", 0x01},    {"PCL", 0x02},     {"STATUS", 0x03},  {"FSR", 0x04},
    {"PORTA", 0x05},   {"PORTB", 0x06},   {"PORTC", 0x07},   {"PCLATH", 0x0A},  {"INTCON", 0x0B},
    {"PIR1", 0x0C},    {"PIR2", 0x0D},    {"TMR1L", 0x0E},   {"TMR1H", 0x0F},   {"T1CON", 0x10},
    {"TMR2", 0x11},    {"T2CON", 0x12},   {"SSPBUF", 0x13},  {"SSPCON", 0x14},  {"CCPR1L", 0x15},
    {"CCPR1H", 0x16},  {"CCP1CON", 0x17}, {"RCSTA", 0x18},   {"TXREG", 0x19},   {"RCREG", 0x1A},
    {"CCPR2L", 0x1B},  {"CCPR2H", 0x1C},  {"CCP2CON", 0x1D}, {"ADRES", 0x1E},   {"ADCON0", 0x1F},
    {"OPTION_REG", 0x81}, {"TRISA", 0x85}, {"TRISB", 0x86},  {"TRISC", 0x87},   {"PIE1", 0x8C},
    {"PIE2", 0x8D},    {"PCON", 0x8E},    {"PR2", 0x92},     {"SSPADD", 0x93},  {"SSPSTAT", 0x94},
    {"TXSTA", 0x98},   {"SPBRG", 0x99},   {"ADCON1", 0x9F}};
// Shared by P16C74, P16C74A, P16C74B and P16C77. It is list 11 plus PORTD, PORTE, TRISD and TRISE.
const RegisterList kList12 = {
    {"INDF", 0x00},    {"TMR0", 0x01},    {"PCL", 0x02},     {"STATUS", 0x03},  {"FSR", 0x04},
    {"PORTA", 0x05},   {"PORTB", 0x06},   {"PORTC", 0x07},   {"PORTD", 0x08},   {"PORTE", 0x09},
    {"PCLATH", 0x0A},  {"INTCON", 0x0B},  {"PIR1", 0x0C},    {"PIR2", 0x0D},    {"TMR1L", 0x0E},
    {"TMR1H", 0x0F},   {"T1CON", 0x10},   {"TMR2", 0x11},    {"T2CON", 0x12},   {"SSPBUF", 0x13},
    {"SSPCON", 0x14},  {"CCPR1L", 0x15},  {"CCPR1H", 0x16},  {"CCP1CON", 0x17}, {"RCSTA", 0x18},
    {"TXREG", 0x19},   {"RCREG", 0x1A},   {"CCPR2L", 0x1B},  {"CCPR2H", 0x1C},  {"CCP2CON", 0x1D},
    {"ADRES", 0x1E},   {"ADCON0", 0x1F},  {"OPTION_REG", 0x81}, {"TRISA", 0x85}, {"TRISB", 0x86},
    {"TRISC", 0x87},   {"TRISD", 0x88},   {"TRISE", 0x89},   {"PIE1", 0x8C},    {"PIE2", 0x8D},
    {"PCON", 0x8E},    {"PR2", 0x92},     {"SSPADD", 0x93},  {"SSPSTAT", 0x94}, {"TXSTA", 0x98},
    {"SPBRG", 0x99},   {"ADCON1", 0x9F}};
// Used only by P16F83. It is list 1 without the bank-1 copies of INDF, PCL, STATUS, FSR, PCLATH
// and INTCON.
const RegisterList kList13 = {
    {"INDF", 0x00},   {"TMR0", 0x01},   {"PCL", 0x02},        {"STATUS", 0x03}, {"FSR", 0x04},
    {"PORTA", 0x05},  {"PORTB", 0x06},  {"EEDATA", 0x08},     {"EEADR", 0x09},  {"PCLATH", 0x0A},
    {"INTCON", 0x0B}, {"OPTION_REG", 0x81}, {"TRISA", 0x85},  {"TRISB", 0x86},  {"EECON1", 0x88},
    {"EECON2", 0x89}};

// Pairs a name written after "DEVICE=" with the register list that follows it. Several sections
// point at the same list.
struct Section {
  // Written as it stands, for example "P16F84", which differs from the device list's "PIC16F84".
  const char* device;
  const RegisterList* list;
};

// In the order of the device list.
const Section kSections[] = {
    {"P16F84", &kList1},    {"P16C84", &kList1},    {"P16C5x", &kList2},    {"P16C61", &kList3},
    {"P16C62", &kList4},    {"P16C62B", &kList4},   {"P16C63", &kList5},    {"P16C63A", &kList5},
    {"P16C64", &kList6},    {"P16C64A", &kList6},   {"P16C65", &kList7},    {"P16C65A", &kList7},
    {"P16C65B", &kList7},   {"P16C66", &kList5},    {"P16C67", &kList7},    {"P16C70", &kList8},
    {"P16C71", &kList9},    {"P16C71A", &kList8},   {"P16C72", &kList10},   {"P16C72A", &kList10},
    {"P16C73", &kList11},   {"P16C73A", &kList11},  {"P16C74", &kList12},   {"P16C74A", &kList12},
    {"P16C74B", &kList12},  {"P16C76", &kList11},   {"P16C77", &kList12},   {"P16F83", &kList13},
};

// Written before the first section. Every line but the last two starts with ";", the comment mark
// the head itself describes. The empty string gives an empty line.
const char* const kHead[] = {
    ";inc.incファイルの設定を変更しても構いませんが",
    ";逆アセンブル時にこのFILEを参考にするので",
    ";変更しないほうが安全であると思います．",
    ";inc.incファイルはプログラムが自分のいるポジション",
    ";でinc.incファイルを見つけられなかったとき",
    ";生成します．それ以外はユーザのinc.incファイルを",
    ";参考にします．",
    ";そのときユーザの設定が変更されることはありません.",
    ";鶲では対応デバイス以外のデバイスは対応できません．",
    ";------------------------------------------------",
    ";[inc.incファイルのフォーマット]",
    ";注釈の行は「；」でおこなって下さい．",
    ";①inc.incファイルから指定のデバイスを探すとき",
    ";「DEVICE=デバイス名」で検索します．",
    ";したがってDEVICEは必ず書いて下さい．",
    ";②レジスタ名  EQU   H'XXXX'で書いて下さい．",
    ";「XXXX」は40文字目に来るようにして下さい．",
    ";※[TAB]を使うと40文字と数えない場合があります．",
    ";[SPC]だけのほうが無難です．",
    "",
    // Not a comment and not a section line: the reader passes over it while it searches.
    "Hitaki built-in register definitions for the PIC16 14-bit core",
};

// Puts the head first, then, for each of the 28 sections in table order, a "DEVICE=" line followed
// by one line per register. For example, the first section gives "DEVICE=P16F84" followed by
// kList1's 22 register lines.
std::vector<std::string> BuildLines() {
  // Copies the whole head so that the sections always come after it.
  std::vector<std::string> lines(std::begin(kHead), std::end(kHead));
  for (const Section& section : kSections) {
    lines.push_back(std::string("DEVICE=") + section.device);
    // Entries are written in list order, not sorted by address. In kList1, for example, INTCON at
    // 0x8B is written before PCLATH at 0x8A.
    for (const auto& [name, address] : *section.list) lines.push_back(RegisterLine(name, address));
  }
  return lines;
}

}  // namespace

// Returns the file as text lines, before any encoding. Callers share the same vector.
const std::vector<std::string>& DefaultRegisterFileLines() {
  // A function-local static is built on the first call only. The language makes that first
  // initialisation thread-safe, and the vector lives until the program ends.
  static const std::vector<std::string> lines = BuildLines();
  return lines;
}

// Gives the whole file as bytes, one AppendCp932Line per line in the order of
// DefaultRegisterFileLines. The byte string itself is built anew on every call.
std::string DefaultRegisterFileBytes() {
  std::string out;
  for (const std::string& line : DefaultRegisterFileLines()) AppendCp932Line(out, line);
  return out;
}

// Gives back WriteFileAtomically's result unchanged, and any message it leaves in `error` reaches
// the caller as is.
bool WriteDefaultRegisterFile(const std::string& path, std::string& error) {
  return WriteFileAtomically(path, DefaultRegisterFileBytes(), error);
}

}  // namespace hitaki
