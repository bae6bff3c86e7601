/*
 * Drives a WordStep one word at a time. The register table is loaded once per device, and Restart
 * rebuilds the run state around it. Each Step hands a word to the step object and reads back the
 * entry it may have added.
 */
#include "word_run.h"

#include <stdexcept>

#include "instruction_text.h"
#include "register_table.h"

namespace hitaki::test {

WordRun::WordRun(std::string_view device, std::string_view registerFile, std::uint16_t address)
    : first_(address), next_(address) {
  Use(device, registerFile);
}

void WordRun::Use(std::string_view device, std::string_view registerFile) {
  // An empty register file selects the built-in bytes.
  const std::string bytes(registerFile.empty() ? DefaultRegisterFileBytes() : registerFile);
  state = RunState();
  if (!LoadRegisterTable(std::string_view(bytes), device, state.registers)) {
    throw std::runtime_error("no register section for " + std::string(device));
  }
  locals.DeviceName = std::string(device);
  Restart();
}

// Only the loaded registers and the device name outlive a restart; everything else returns to its
// defaults, and a new WordStep is built over the fresh members.
void WordRun::Restart() {
  RegisterTables registers = std::move(state.registers);
  state = RunState();
  state.registers = std::move(registers);
  std::string device = std::move(locals.DeviceName);
  locals = RunLocals();
  locals.DeviceName = std::move(device);
  locals.core = CoreOf(locals.DeviceName);
  next_ = first_;
  step_ = std::make_unique<WordStep>(state, locals, options, ui, listing_);
}

std::optional<Instruction> WordRun::Step(std::uint16_t bits, std::uint16_t address, bool beyond16Bits) {
  // A word counts as stored when the entry count grew; the newest entry is then its own.
  const std::size_t stored = step_->entries.size();
  step_->TakeWord(address, bits, beyond16Bits);
  next_ = static_cast<std::uint16_t>(address + 1);
  if (step_->entries.size() == stored) return std::nullopt;
  return step_->entries[step_->entries.size() - 1].instruction();
}

std::string WordRun::Decode(std::uint16_t bits, std::uint16_t address, bool exactWords) {
  const std::optional<Instruction> word = Step(bits, address);
  if (!word) throw std::logic_error("the word was not stored: a configuration word has no body line");
  return InstructionText(*word, bits, state.registers, exactWords);
}

}  // namespace hitaki::test
