// From one program word (14 bits, or 12 on the baseline core) to the text of its listing line, in
// three parts: the pure lookup gives what the word is (word_lookup.h), the tracker applies what the
// words before it made known and collects what the listing needs (tracker.h), and the printer makes
// the text (instruction_text.h). DecodeWord is the front that runs the first two as a run's word
// step does.
#pragma once

#include <cstdint>

#include "config_word.h"
#include "instruction_text.h"
#include "run_state.h"
#include "tracker.h"
#include "user_interface.h"
#include "word_lookup.h"

namespace hitaki {

struct DecodeResult {
  bool store = true;  // false only for a configuration word, whose line is locals.configLine
  Instruction instruction;
};

// Decodes one word at its address with the table of the run's core (locals.core, and
// locals.beyond16Bits as the walk set it): looks it up, then tracks it. A configuration word's
// __CONFIG line is left in locals.configLine, after the question through `ui` for the mid-range
// word at 2007 (ConfigLineOf).
DecodeResult DecodeWord(std::uint16_t address, std::uint16_t bits, RunState& state, RunLocals& locals,
                        const RunOptions& options, UserInterface& ui);

}  // namespace hitaki
