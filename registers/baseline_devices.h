// The baseline (12-bit) devices that gputils knows: program memory, ID words, data flash, register
// banks, and the __CONFIG symbols of each part's header. Written by scripts/baseline_devices.py
// from gputils 1.4's own device data on the build machine (`gpasm -s12`, and the "CONFIG Options"
// of /usr/share/gputils/header/*.inc; the MCV parts' headers by their names; for the three parts without either, their linker scripts in
// /usr/share/gputils/lkr); run it again rather than edit by hand.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ascii_case.h"

namespace hitaki {

// One __CONFIG symbol of a header, and the setting it chooses among: the symbols of a group clear
// bits of one setting, and a line names one of each group.
struct BaselineConfigSymbol {
  std::string_view name;
  std::uint16_t value;
  std::uint8_t group;
};

struct BaselineDevice {
  std::string_view name;         // the device name from its 4th character ("16F57")
  std::uint16_t programWords;    // program memory 0000 up to programWords - 1
  std::uint16_t idFirst;         // the 4 ID words from here
  std::uint16_t dataFlashFirst;  // data flash, or 0 and 0 for none
  std::uint16_t dataFlashLast;
  std::uint8_t banks;            // register banks of 32 addresses
  bool movlb;                    // MOVLB, RETURN and RETFIE, and the bank in BSR
  std::span<const BaselineConfigSymbol> config;  // empty: no symbols (the generic PIC16C5x)
};

// The configuration word's address on every baseline part.
inline constexpr std::uint16_t kBaselineConfigAddress = 0x0FFF;

inline constexpr BaselineConfigSymbol kConfig0[] = {
    {"_OSC_IntRC", 0x0FFF, 0},
    {"_IntRC_OSC", 0x0FFF, 0},
    {"_WDTE_OFF", 0x0FFB, 1},
    {"_WDT_OFF", 0x0FFB, 1},
    {"_WDTE_ON", 0x0FFF, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FF7, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FEF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
};
inline constexpr BaselineConfigSymbol kConfig1[] = {
    {"_IOSCFS_4MHZ", 0x0FFE, 0},
    {"_IOSCFS_8MHZ", 0x0FFF, 0},
    {"_IOFSCS_4MHZ", 0x0FFE, 0},
    {"_IOFSCS_8MHZ", 0x0FFF, 0},
    {"_MCPU_ON", 0x0FFD, 1},
    {"_MCPU_OFF", 0x0FFF, 1},
    {"_WDTE_OFF", 0x0FFB, 2},
    {"_WDT_OFF", 0x0FFB, 2},
    {"_WDTE_ON", 0x0FFF, 2},
    {"_WDT_ON", 0x0FFF, 2},
    {"_CP_ON", 0x0FF7, 3},
    {"_CP_OFF", 0x0FFF, 3},
    {"_MCLRE_OFF", 0x0FEF, 4},
    {"_MCLRE_ON", 0x0FFF, 4},
};
inline constexpr BaselineConfigSymbol kConfig2[] = {
    {"_OSC_LP", 0x0FFC, 0},
    {"_LP_OSC", 0x0FFC, 0},
    {"_OSC_XT", 0x0FFD, 0},
    {"_XT_OSC", 0x0FFD, 0},
    {"_OSC_IntRC", 0x0FFE, 0},
    {"_IntRC_OSC", 0x0FFE, 0},
    {"_OSC_ExtRC", 0x0FFF, 0},
    {"_ExtRC_OSC", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FFB, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FF7, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FEF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
};
inline constexpr BaselineConfigSymbol kConfig3[] = {
    {"_OSC_LP", 0x0FFC, 0},
    {"_LP_OSC", 0x0FFC, 0},
    {"_OSC_XT", 0x0FFD, 0},
    {"_XT_OSC", 0x0FFD, 0},
    {"_OSC_IntRC", 0x0FFE, 0},
    {"_IntRC_OSC", 0x0FFE, 0},
    {"_OSC_ExtRC", 0x0FFF, 0},
    {"_ExtRC_OSC", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FFB, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FF7, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FEF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
    {"_IOSCFS_OFF", 0x0FDF, 4},
    {"_IOSCFS_ON", 0x0FFF, 4},
};
inline constexpr BaselineConfigSymbol kConfig4[] = {
    {"_FOSC_LP", 0x0FFC, 0},
    {"_LP_OSC", 0x0FFC, 0},
    {"_FOSC_XT", 0x0FFD, 0},
    {"_XT_OSC", 0x0FFD, 0},
    {"_FOSC_INTRC", 0x0FFE, 0},
    {"_IntRC_OSC", 0x0FFE, 0},
    {"_FOSC_EXTRC", 0x0FFF, 0},
    {"_ExtRC_OSC", 0x0FFF, 0},
    {"_WDTE_OFF", 0x0FFB, 1},
    {"_WDTE_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FF7, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FEF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
    {"_IOSCFS_4MHz", 0x0FDF, 4},
    {"_IOSCFS_8MHz", 0x0FFF, 4},
    {"_CPDF_ON", 0x0FBF, 5},
    {"_CPDF_OFF", 0x0FFF, 5},
};
inline constexpr BaselineConfigSymbol kConfig5[] = {
    {"_OSC_LP", 0x0FFC, 0},
    {"_OSC_XT", 0x0FFD, 0},
    {"_OSC_INTRC", 0x0FFE, 0},
    {"_OSC_EXTRC", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FFB, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FF7, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLR_OFF", 0x0FEF, 3},
    {"_MCLR_ON", 0x0FFF, 3},
    {"_IOSCFS_4MHZ", 0x0FDF, 4},
    {"_IOSCFS_8MHZ", 0x0FFF, 4},
    {"_CPDF_ON", 0x0FBF, 5},
    {"_CPDF_OFF", 0x0FFF, 5},
};
inline constexpr BaselineConfigSymbol kConfig6[] = {
    {"_OSC_LP", 0x0FFC, 0},
    {"_OSC_XT", 0x0FFD, 0},
    {"_OSC_INTRC", 0x0FFE, 0},
    {"_OSC_EXTRC", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FFB, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_PARITY_CLEAR", 0x0FF7, 2},
    {"_PARITY_SET", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FEF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
    {"_IOSCFS_4MHz", 0x0FDF, 4},
    {"_IOSCFS_8MHz", 0x0FFF, 4},
    {"_CPDF_ON", 0x0FBF, 5},
    {"_CPDF_OFF", 0x0FFF, 5},
    {"_CP_ENABLE", 0x097F, 6},
    {"_CP_DISABLE", 0x0DFF, 6},
};
inline constexpr BaselineConfigSymbol kConfig7[] = {
    {"_OSC_LP", 0x0FFC, 0},
    {"_LP_OSC", 0x0FFC, 0},
    {"_OSC_XT", 0x0FFD, 0},
    {"_XT_OSC", 0x0FFD, 0},
    {"_OSC_HS", 0x0FFE, 0},
    {"_HS_OSC", 0x0FFE, 0},
    {"_OSC_RC", 0x0FFF, 0},
    {"_RC_OSC", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FFB, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FF7, 2},
    {"_CP_OFF", 0x0FFF, 2},
};
inline constexpr BaselineConfigSymbol kConfig8[] = {
    {"_OSC_LP", 0x0FFC, 0},
    {"_LP_OSC", 0x0FFC, 0},
    {"_OSC_XT", 0x0FFD, 0},
    {"_XT_OSC", 0x0FFD, 0},
    {"_OSC_HS", 0x0FFE, 0},
    {"_HS_OSC", 0x0FFE, 0},
    {"_OSC_RC", 0x0FFF, 0},
    {"_RC_OSC", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FFB, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0007, 2},
    {"_CP_OFF", 0x0FFF, 2},
};
inline constexpr BaselineConfigSymbol kConfig9[] = {
    {"_OSC_LP", 0x0FF8, 0},
    {"_LP_OSC", 0x0FF8, 0},
    {"_OSC_XT", 0x0FF9, 0},
    {"_XT_OSC", 0x0FF9, 0},
    {"_OSC_HS", 0x0FFA, 0},
    {"_HS_OSC", 0x0FFA, 0},
    {"_OSC_IntRC_RB4EN", 0x0FFC, 0},
    {"_IntRC_OSC_RB4EN", 0x0FFC, 0},
    {"_OSC_IntRC_CLKOUTEN", 0x0FFD, 0},
    {"_IntRC_OSC_CLKOUTEN", 0x0FFD, 0},
    {"_OSC_ExtRC_RB4EN", 0x0FFE, 0},
    {"_ExtRC_OSC_RB4EN", 0x0FFE, 0},
    {"_OSC_ExtRC_CLKOUTEN", 0x0FFF, 0},
    {"_ExtRC_OSC_CLKOUTEN", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FF7, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x002F, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FDF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
};
inline constexpr BaselineConfigSymbol kConfig10[] = {
    {"_OSC_LP", 0x0FF8, 0},
    {"_LP_OSC", 0x0FF8, 0},
    {"_OSC_XT", 0x0FF9, 0},
    {"_XT_OSC", 0x0FF9, 0},
    {"_OSC_HS", 0x0FFA, 0},
    {"_HS_OSC", 0x0FFA, 0},
    {"_OSC_EC", 0x0FFB, 0},
    {"_EC_RB4EN", 0x0FFB, 0},
    {"_OSC_IntRC_RB4EN", 0x0FFC, 0},
    {"_IntRC_OSC_RB4EN", 0x0FFC, 0},
    {"_OSC_IntRC_CLKOUTEN", 0x0FFD, 0},
    {"_IntRC_OSC_CLKOUTEN", 0x0FFD, 0},
    {"_OSC_ExtRC_RB4EN", 0x0FFE, 0},
    {"_ExtRC_OSC_RB4EN", 0x0FFE, 0},
    {"_OSC_ExtRC_CLKOUTEN", 0x0FFF, 0},
    {"_ExtRC_OSC_CLKOUTEN", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FF7, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FEF, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FDF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
};
inline constexpr BaselineConfigSymbol kConfig11[] = {
    {"_OSC_LP", 0x0FF8, 0},
    {"_LP_OSC", 0x0FF8, 0},
    {"_OSC_XT", 0x0FF9, 0},
    {"_XT_OSC", 0x0FF9, 0},
    {"_OSC_HS", 0x0FFA, 0},
    {"_HS_OSC", 0x0FFA, 0},
    {"_OSC_EC", 0x0FFB, 0},
    {"_EC_OSC", 0x0FFB, 0},
    {"_OSC_IntRC_RB4EN", 0x0FFC, 0},
    {"_IntRC_OSC_RB4EN", 0x0FFC, 0},
    {"_OSC_IntRC_CLKOUTEN", 0x0FFD, 0},
    {"_IntRC_OSC_CLKOUTEN", 0x0FFD, 0},
    {"_OSC_ExtRC_RB4EN", 0x0FFE, 0},
    {"_ExtRC_OSC_RB4EN", 0x0FFE, 0},
    {"_OSC_ExtRC_CLKOUTEN", 0x0FFF, 0},
    {"_ExtRC_OSC_CLKOUTEN", 0x0FFF, 0},
    {"_WDT_OFF", 0x0FF7, 1},
    {"_WDT_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FEF, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FDF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
    {"_IOSCFS_OFF", 0x0FBF, 4},
    {"_IOSCFS_ON", 0x0FFF, 4},
};
inline constexpr BaselineConfigSymbol kConfig12[] = {
    {"_FOSC_LP", 0x0FF8, 0},
    {"_LP_OSC", 0x0FF8, 0},
    {"_FOSC_XT", 0x0FF9, 0},
    {"_XT_OSC", 0x0FF9, 0},
    {"_FOSC_HS", 0x0FFA, 0},
    {"_HS_OSC", 0x0FFA, 0},
    {"_FOSC_EC", 0x0FFB, 0},
    {"_EC_OSC", 0x0FFB, 0},
    {"_FOSC_INTRC_RB4", 0x0FFC, 0},
    {"_IntRC_OSC_RB4", 0x0FFC, 0},
    {"_FOSC_INTRC_CLKOUT", 0x0FFD, 0},
    {"_IntRC_OSC_CLKOUT", 0x0FFD, 0},
    {"_FOSC_ExtRC_RB4", 0x0FFE, 0},
    {"_ExtRC_OSC_RB4", 0x0FFE, 0},
    {"_FOSC_ExtRC_CLKOUT", 0x0FFF, 0},
    {"_ExtRC_OSC_CLKOUT", 0x0FFF, 0},
    {"_WDTE_OFF", 0x0FF7, 1},
    {"_WDTE_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FEF, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FDF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
    {"_IOSCFS_4MHz", 0x0FBF, 4},
    {"_IOSCFS_8MHz", 0x0FFF, 4},
    {"_CPDF_ON", 0x0F7F, 5},
    {"_CPDF_OFF", 0x0FFF, 5},
};
inline constexpr BaselineConfigSymbol kConfig13[] = {
    {"_FOSC_LP", 0x0FF8, 0},
    {"_FOSC_XT", 0x0FF9, 0},
    {"_FOSC_HS", 0x0FFA, 0},
    {"_FOSC_EC", 0x0FFB, 0},
    {"_FOSC_INTRC_IO", 0x0FFC, 0},
    {"_FOSC_INTRC_CLKOUT", 0x0FFD, 0},
    {"_FOSC_EXTRC_IO", 0x0FFE, 0},
    {"_FOSC_EXTRC_CLKOUT", 0x0FFF, 0},
    {"_WDTE_OFF", 0x0FF7, 1},
    {"_WDTE_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FEF, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_MCLRE_OFF", 0x0FDF, 3},
    {"_MCLRE_ON", 0x0FFF, 3},
    {"_IOSCFS_4MHz", 0x0FBF, 4},
    {"_IOSCFS_8MHz", 0x0FFF, 4},
    {"_CPSW_ON", 0x0F7F, 5},
    {"_CPSW_OFF", 0x0FFF, 5},
    {"_BOREN_OFF", 0x0EFF, 6},
    {"_BOREN_ON", 0x0FFF, 6},
    {"_DRTEN_OFF", 0x0DFF, 7},
    {"_DRTEN_ON", 0x0FFF, 7},
};
inline constexpr BaselineConfigSymbol kConfig14[] = {
    {"_FOSC_LP", 0x0FF8, 0},
    {"_FOSC_XT", 0x0FF9, 0},
    {"_FOSC_HS", 0x0FFA, 0},
    {"_FOSC_EC", 0x0FFB, 0},
    {"_FOSC_INTRC_IO", 0x0FFC, 0},
    {"_FOSC_INTRC_CLKOUT", 0x0FFD, 0},
    {"_FOSC_EXTRC_IO", 0x0FFE, 0},
    {"_FOSC_EXTRC_CLKOUT", 0x0FFF, 0},
    {"_WDTE_OFF", 0x0FF7, 1},
    {"_WDTE_ON", 0x0FFF, 1},
    {"_CP_ON", 0x0FEF, 2},
    {"_CP_OFF", 0x0FFF, 2},
    {"_IOSCFS_4MHz", 0x0FBF, 3},
    {"_IOSCFS_8MHz", 0x0FFF, 3},
    {"_CPSW_ON", 0x0F7F, 4},
    {"_CPSW_OFF", 0x0FFF, 4},
    {"_BOREN_OFF", 0x0EFF, 5},
    {"_BOREN_ON", 0x0FFF, 5},
    {"_DRTEN_OFF", 0x0DFF, 6},
    {"_DRTEN_ON", 0x0FFF, 6},
};

inline constexpr BaselineDevice kBaselineDevices[] = {
    {"10F200", 256, 0x0100, 0x0000, 0x0000, 1, false, kConfig0},  // p10f200.inc
    {"10F202", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig0},  // p10f202.inc
    {"10F204", 256, 0x0100, 0x0000, 0x0000, 1, false, kConfig0},  // p10f204.inc
    {"10F206", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig0},  // p10f206.inc
    {"10F220", 256, 0x0100, 0x0000, 0x0000, 1, false, kConfig1},  // p10f220.inc
    {"10F222", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig1},  // p10f222.inc
    {"12C508", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig2},  // p12c508.inc
    {"12C508A", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig2},  // p12c508a.inc
    {"12C509", 1024, 0x0400, 0x0000, 0x0000, 2, false, kConfig2},  // p12c509.inc
    {"12C509A", 1024, 0x0400, 0x0000, 0x0000, 2, false, kConfig2},  // p12c509a.inc
    {"12CE518", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig2},  // p12ce518.inc
    {"12CE519", 1024, 0x0400, 0x0000, 0x0000, 2, false, kConfig2},  // p12ce519.inc
    {"12CR509A", 1024, 0x0400, 0x0000, 0x0000, 2, false, kConfig2},  // p12cr509a.inc
    {"12F508", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig2},  // p12f508.inc
    {"12F509", 1024, 0x0400, 0x0000, 0x0000, 2, false, kConfig2},  // p12f509.inc
    {"12F510", 1024, 0x0400, 0x0000, 0x0000, 2, false, kConfig3},  // p12f510.inc
    {"12F519", 1024, 0x0440, 0x0400, 0x043F, 2, false, kConfig4},  // p12f519.inc
    {"12F520", 1536, 0x0640, 0x0600, 0x063F, 8, false, kConfig5},  // p12f520.inc
    {"12F529T39A", 1536, 0x0640, 0x0600, 0x063F, 8, true, kConfig6},  // p12f529t39a.inc
    {"12F529T48A", 1536, 0x0640, 0x0600, 0x063F, 8, true, kConfig6},  // p12f529t48a.inc
    {"16C54", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig7},  // p16c54.inc
    {"16C54A", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig7},  // p16c54a.inc
    {"16C54C", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig8},  // p16c54c.inc
    {"16C55", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig7},  // p16c55.inc
    {"16C55A", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig8},  // p16c55a.inc
    {"16C56", 1024, 0x0400, 0x0000, 0x0000, 1, false, kConfig7},  // p16c56.inc
    {"16C56A", 1024, 0x0400, 0x0000, 0x0000, 1, false, kConfig8},  // p16c56a.inc
    {"16C57", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig7},  // p16c57.inc
    {"16C57C", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig8},  // p16c57c.inc
    {"16C58A", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig7},  // p16c58a.inc
    {"16C58B", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig8},  // p16c58b.inc
    {"16C505", 1024, 0x0400, 0x0000, 0x0000, 4, false, kConfig9},  // p16c505.inc
    {"16CR54", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig7},  // p16cr54.inc
    {"16CR54A", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig8},  // p16cr54a.inc
    {"16CR54C", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig8},  // p16cr54c.inc
    {"16CR56A", 1024, 0x0400, 0x0000, 0x0000, 1, false, kConfig8},  // p16cr56a.inc
    {"16CR57A", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig8},  // p16cr57a.inc
    {"16CR57B", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig8},  // p16cr57b.inc
    {"16CR57C", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig8},  // p16cr57c.inc
    {"16CR58A", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig8},  // p16cr58a.inc
    {"16CR58B", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig8},  // p16cr58b.inc
    {"16F54", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig7},  // p16f54.inc
    {"16F57", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig7},  // p16f57.inc
    {"16F59", 2048, 0x0800, 0x0000, 0x0000, 8, false, kConfig7},  // p16f59.inc
    {"16F505", 1024, 0x0400, 0x0000, 0x0000, 4, false, kConfig10},  // p16f505.inc
    {"16F506", 1024, 0x0400, 0x0000, 0x0000, 4, false, kConfig11},  // p16f506.inc
    {"16F526", 1024, 0x0440, 0x0400, 0x043F, 4, false, kConfig12},  // p16f526.inc
    {"16F527", 1024, 0x0440, 0x0400, 0x043F, 4, true, kConfig13},  // p16f527.inc
    {"16F570", 2048, 0x0840, 0x0800, 0x083F, 8, true, kConfig14},  // p16f570.inc
    {"16HV540", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig7},  // p16hv540.inc
    {"MCV08A", 1024, 0x0400, 0x0000, 0x0000, 2, false, kConfig3},  // pmcv08a.inc
    {"MCV14A", 1024, 0x0440, 0x0400, 0x043F, 4, false, kConfig12},  // pmcv14a.inc
    {"MCV18A", 512, 0x0200, 0x0000, 0x0000, 1, false, kConfig7},  // pmcv18a.inc
    {"MCV28A", 2048, 0x0800, 0x0000, 0x0000, 4, false, kConfig7},  // pmcv28a.inc
    {"16C52", 384, 0x0180, 0x0000, 0x0000, 1, false, {}},  // 16c52_g.lkr
    {"16C54B", 512, 0x0200, 0x0000, 0x0000, 1, false, {}},  // 16c54b_g.lkr
    {"16CR54B", 512, 0x0200, 0x0000, 0x0000, 1, false, {}},  // 16cr54b_g.lkr
    // The device list's "PIC16C5x": the family's largest memory, the PIC16C57's (2K words, 4
    // banks); p16c5x.inc defines no symbols for the generic name, so its word is written as a value.
    {"16C5x", 2048, 0x0800, 0x0000, 0x0000, 4, false, {}},
};

// A device name without its three letters of family ("PIC16F57" gives "16F57"), as the register
// file's sections and the device tables read it; empty for a shorter name.
constexpr std::string_view PartNumber(std::string_view deviceName) {
  return deviceName.size() < 3 ? std::string_view{} : deviceName.substr(3);
}

// The entry of `deviceName`, read from its 4th character on, in any case ("PIC16C5X" as gputils
// spells the generic part, "pic16f57"), or nullptr.
constexpr const BaselineDevice* FindBaselineDevice(std::string_view deviceName) {
  if (deviceName.size() < 3) return nullptr;
  for (const BaselineDevice& d : kBaselineDevices) {
    if (EqualsIgnoringAsciiCase(d.name, PartNumber(deviceName))) return &d;
  }
  return nullptr;
}

}  // namespace hitaki
