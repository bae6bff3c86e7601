// The printer: the text of a decoded word, one for every core, and what the listing asks of a word.
#pragma once

#include <cstdint>
#include <string>

#include "register_table.h"
#include "word_lookup.h"

namespace hitaki {

// Appends the InstructionText of a decoded word. The register names are read as they stand, which
// is as they stood when the word was decoded, since a run never changes them. With `exactWords`,
// a word that the assemblers would not both write back from its text (ignored bits, CLRW, the
// TRIS rewrite, the first 0001 word) becomes a DW line with the text as a comment.
void AppendInstructionText(std::string& out, Instruction instruction, std::uint16_t bits,
                           const RegisterTables& registers, bool exactWords = false);

std::string InstructionText(Instruction instruction, std::uint16_t bits, const RegisterTables& registers,
                            bool exactWords = false);

// True when the word's line in Disassembler.asm assembles to a word: false for the comment of
// FF80-FF87, the configuration word, and the empty text of the first 0001 word (unless
// `exactWords` writes it as DW).
inline bool WritesAWord(Instruction instruction, bool exactWords) {
  if (instruction.kind == WordKind::ConfigComment || instruction.kind == WordKind::ConfigWord) return false;
  return exactWords || OpOf(instruction) != Op::FirstOne;
}

}  // namespace hitaki
