// Program pages: what the words before a CALL or GOTO have made known of the bits that choose the
// page of its target, and the target they give. On the 14-bit cores those bits are PCLATH's (bits
// 4 and 3 on the mid-range core, 6 to 3 on the enhanced core), on the baseline core PA0 to PA2 of
// STATUS. Each rule of the pages is here; the tracker calls them in a word's order, and the word
// step forgets the pages where an ORG line starts a new block.
#pragma once

#include <bit>
#include <cstdint>

#include "instruction_table.h"

namespace hitaki {

struct PageTracking {
  static constexpr std::uint16_t kMidRangePages = 0x1800;  // the address bits that PCLATH supplies
  static constexpr std::uint16_t kEnhancedPages = 0x7800;
  // The page bits whose value is known, and their values: PCLATH's own bits on the 14-bit cores,
  // PA0 to PA2 as bits 0 to 2 on the baseline core.
  std::uint8_t known = 0;
  std::uint8_t value = 0;
  bool afterMovlw = false;   // the word before was MOVLW `literal`
  std::uint8_t literal = 0;  // the low byte of the word before: its literal after MOVLW

  // A new block, or a word after which the words that follow are reached from elsewhere
  // (kForgetsPages): nothing is known.
  void Forget() { known = 0; value = 0; afterMovlw = false; }
  // Forget where `forget`, without a branch on it: about one word in five forgets, in no order that
  // could be predicted.
  void ForgetIf(bool forget) {
    const std::uint8_t kept = forget ? 0 : 0xFF;
    known &= kept;
    value &= kept;
  }

  // --- The 14-bit cores: PCLATH. ---

  // The target of a CALL or GOTO at `address` with the 11-bit field `k`: the known PCLATH bits on
  // top of the instruction's own page, `pageMask` choosing the address bits that come from them.
  std::uint16_t Target(std::uint16_t address, std::uint16_t k, std::uint16_t pageMask = kMidRangePages) const {
    const unsigned own = (address & pageMask) >> 8;
    const unsigned pclath = (own & ~known) | (value & known);
    return static_cast<std::uint16_t>(((pclath << 8) & pageMask) | (k & 0x7FF));
  }

  // MOVLP k sets PCLATH exactly.
  void Movlp(std::uint16_t bits) {
    known = 0xFF;
    value = static_cast<std::uint8_t>(FieldOf(bits, 0, 7));
  }

  // PCLATH written by a register instruction: one bit by BCF and BSF, all by CLRF and by MOVWF
  // right after MOVLW; any other write leaves it unknown. PCLATH is register 0AH in every bank of
  // both cores.
  [[gnu::noinline]] void PclathWritten(Op op, unsigned effects, std::uint16_t bits, bool movlwBefore) {
    if (op == Op::Bcf || op == Op::Bsf) {
      SetBit(kWideFields.BitNumber(bits), op == Op::Bsf);
    } else if (op == Op::Clrf) {
      known = 0xFF;
      value = 0;
    } else if (op == Op::Movwf && movlwBefore) {  // MOVLW k, MOVWF PCLATH
      known = 0xFF;
      value = literal;
    } else if (WritesItsRegister(effects, bits, kWideFields)) {
      Forget();
    }
  }

  // --- The baseline core: PA0 to PA2, bits 5 to 7 of STATUS. ---

  static constexpr unsigned kPa0 = 5;

  // The target of a baseline CALL (8 bits: the first half of a page) or GOTO (9 bits) at `address`
  // with the field `field`: in the page of 512 words that the known page bits choose, on top of
  // the instruction's own page. Page bits beyond the part's program counter (`programWords`) do
  // not count.
  std::uint16_t BaselineTarget(unsigned programWords, std::uint16_t address, unsigned field) const {
    const unsigned own = (address >> 9) & 7;
    const unsigned page = (own & ~known) | (value & known);
    const unsigned reach = std::bit_ceil(programWords) - 1;
    return static_cast<std::uint16_t>((((page & 7) << 9) & reach) | (field & 0x1FF));
  }

  // The part's last program word, where the reset vector jumps from: the page bits are all clear.
  void AtResetVector() {
    known = 7;
    value = 0;
  }

  // STATUS written by a baseline instruction, from bit 5 up: one page bit (BCF, BSF), all of them
  // cleared (CLRF), the literal of the MOVLW just before (MOVWF), or a value not followed (any
  // other write), after which the page is unknown.
  [[gnu::noinline]] void StatusWritten(Op op, unsigned effects, std::uint16_t bits, bool movlwBefore) {
    if (op == Op::Bcf || op == Op::Bsf) {
      const unsigned b = kBaselineFields.BitNumber(bits);
      if (b >= kPa0) SetBit(b - kPa0, op == Op::Bsf);
      return;
    }
    if (!WritesItsRegister(effects, bits, kBaselineFields)) return;
    const bool isKnown = op == Op::Clrf || (op == Op::Movwf && movlwBefore);
    const unsigned written = op == Op::Clrf ? 0u : literal >> kPa0;
    known = isKnown ? 7 : 0;
    value = static_cast<std::uint8_t>(isKnown ? written & 7 : 0);
  }

 private:
  void SetBit(unsigned bit, bool set) {
    known = static_cast<std::uint8_t>(known | (1u << bit));
    value = static_cast<std::uint8_t>(set ? value | (1u << bit) : value & ~(1u << bit));
  }
};

}  // namespace hitaki
