// What a program word is, from its address and bits alone: the pure lookup of the decoder. No run
// state and no user take part; the tracker (tracker.h) applies what the words before it made known.
#pragma once

#include <cstdint>
#include <string_view>

#include "device_list.h"
#include "instruction_table.h"

namespace hitaki {

// The kinds of word a listing knows.
enum class WordKind : std::uint8_t {
  Instruction,    // a row of the core's table took it
  Undefined,      // no row takes it: "DW" and the comment "Undefined Instruction"
  ConfigComment,  // a mid-range word at FF80-FF87: only a comment
  DataByte,       // a data EEPROM byte: "DE" and its low byte
  DataWord,       // an ID word, a word outside program memory: "DW" and its 14 bits
  ConfigWord,     // a configuration word: a __CONFIG line in the header, no body line
  BranchAround,   // a BRA past either end of the program counter: "$-05FH", no label
};

// How a word reads: its kind, and for an instruction the row of its core's table and the fields
// its text needs beyond its 14 bits (which the tracker fills in).
struct Instruction {
  WordKind kind = WordKind::Instruction;
  std::uint8_t row = 0;      // the row of the core's table, for WordKind::Instruction
  std::uint8_t bank = 0;     // the bank that named its register operand
  Core core = Core::MidRange;
  std::uint16_t target = 0;  // the label target of a CALL, GOTO or BRA
};

// The decoding table of a core.
inline const DecodingTable& TableOf(Core core) {
  if (core == Core::Baseline) return BaselineTable();
  return core == Core::Enhanced ? EnhancedTable() : MidRangeTable();
}

// The row of an instruction; nullptr for the other kinds of word.
inline const Row* RowOf(Instruction instruction) {
  if (instruction.kind != WordKind::Instruction) return nullptr;
  return &TableOf(instruction.core).row(instruction.row);
}

// The operation of a word: its row's, Op::Plain for the other kinds of word.
inline Op OpOf(Instruction instruction) {
  const Row* row = RowOf(instruction);
  return row ? row->op : Op::Plain;
}

// Where a word stands, as the walk hands it over.
struct WordPlace {
  std::uint16_t address = 0;
  // Beyond byte address FFFF (an extended address record put it there): the mid-range core has no
  // memory there.
  bool beyond16Bits = false;

  // Outside program memory (ID locations, configuration words, EEPROM, FF80-FF87, beyond FFFF):
  // from 2000 on the mid-range core, from 8000 on the enhanced core, from 1000 on the baseline core
  // (whose ID, data flash and configuration words below 1000 are no instructions anyway).
  bool OutsideProgram(Core core) const {
    const unsigned end = core == Core::Enhanced ? 0x8000 : core == Core::Baseline ? 0x1000 : 0x2000;
    return address >= end || beyond16Bits;
  }
};

// What the run has seen before a word, as far as it decides how the word reads.
struct SeenBefore {
  bool firstOne = false;  // a mid-range 0001 word was read as the blank first one (Op::FirstOne)
};

// The kind of the word at `place` on `core`, and its row for an instruction: first the addresses
// that decide a word by themselves (ID, configuration and data words), then the first row of the
// core's table that takes the bits. `deviceName` tells the devices of the device list, whose
// second mid-range configuration word (2008) is an instruction, and a baseline part's memory and
// whether it has MOVLB, RETURN and RETFIE. The decision is final: only the first mid-range 0001
// word of a run is the FirstOne row (after `seen.firstOne` the word goes on down the chain), and a
// BRA past either end of the program counter is a BranchAround. The tracker only adds to it.
Instruction LookUpWord(Core core, std::string_view deviceName, WordPlace place, std::uint16_t bits,
                       SeenBefore seen);

}  // namespace hitaki
