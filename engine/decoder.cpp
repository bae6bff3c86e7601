/*
 * Looks up one word for the run's core, turns a configuration word into the __CONFIG line kept in
 * locals instead of a stored entry, then tracks every word.
 */
#include "decoder.h"

namespace hitaki {

DecodeResult DecodeWord(std::uint16_t address, std::uint16_t bits, RunState& state, RunLocals& locals,
                        const RunOptions& options, UserInterface& ui) {
  DecodeResult result;
  const WordPlace place{address, locals.beyond16Bits};
  result.instruction = LookUpWord(locals.core, locals.DeviceName, place, bits);
  if (result.instruction.kind == WordKind::ConfigWord) {
    locals.configLine = ConfigLineOf(locals.core, address, bits, locals.DeviceName, state, options, ui);
    // Tells the run that a configuration word gave the line, so no __CONFIG line is written from
    // the window's options.
    locals.ConfigLineWritten = true;
    result.store = false;
  }
  TrackWord(result.instruction, place, bits, state, locals);
  return result;
}

}  // namespace hitaki
