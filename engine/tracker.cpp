#include "tracker.h"

#include <string_view>

#include "hex_text.h"
#include "instruction_table.h"

namespace hitaki {
namespace {

constexpr unsigned kPclath = 0x0A;
constexpr unsigned kBsr = 0x08;
// The mid-range STATUS bits that select the bank: RP0 (bank 1) and RP1 (banks 2 and 3).
constexpr unsigned kRp0 = 5;
constexpr unsigned kRp1 = 6;
constexpr unsigned kStatusFile = 0x03;  // STATUS's file address, the same in every bank

int Utf8Length(std::string_view s) {
  int n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Collects a default-named register for the EQU section; called once per address.
void CollectUserRegister(unsigned address, const std::string& name, const RunState& state,
                         RunLocals& locals) {
  // Names of 4 characters or more are the device's own, except the default names from bank 2 on
  // (A10C), whose 4 characters give back their address.
  if (Utf8Length(name) >= 4 && (address < 0x100 || name != DefaultRegisterName(address))) return;
  if (ReadAsHex(Utf8Mid(name, 2)) == 0) return;
  if (name == "PCL") return;
  if (state.registers.IsDeviceRegister(name)) return;
  if (!locals.userRegisterNames.insert(name).second) return;
  locals.UserRegisterList.push_back(name);
}

// The first word that names a register address judges it, once: whether it needs an EQU line, and
// whether it is STATUS, whose bits 5 and 6 switch the bank.
[[gnu::noinline]] void JudgeRegister(unsigned address, const std::string& name, const RunState& state,
                                     RunLocals& locals) {
  const unsigned status = name == "STATUS" ? RunLocals::kIsStatus : 0;
  locals.registerFacts[address] = static_cast<std::uint8_t>(RunLocals::kJudged | status);
  CollectUserRegister(address, name, state, locals);
}

// The mid-range core's register operand: named in the bank that STATUS selects, which the
// instruction itself may then change. The run keeps RP0 (bit 5) and RP1 (bit 6) as two bits
// (bankCounter: RP0 its bit 0, RP1 its bit 1), so clearing one never clears the other. A device
// whose registers reach banks 2 and 3 reads both; any other has one bank, bank 1, that either bit
// selects. Any other write of STATUS sets both bits as it writes them: CLRF clears them, MOVWF
// after MOVLW k gives them k's bits 5 and 6, and a write whose value the run does not follow
// leaves them unknown, which reads as bank 0. Run for every word: a word whose row names no
// register changes nothing, and the steps are selections rather than branches, since register and
// other words come in no predictable order.
void MidRangeRegister(const Row& r, unsigned effects, std::uint16_t bits, bool afterMovlw, RunState& state,
                      RunLocals& locals, Instruction& instruction) {
  const bool names = effects & kNamesRegister;
  // BCF clears the flag and BSF sets it; every other word leaves it.
  const bool writesBit = effects & kWritesBit;
  const bool setsBit = effects & kSetsBit;
  locals.LastBitOpWasBsf = (locals.LastBitOpWasBsf & !writesBit) | setsBit;
  const bool twoBankBits = state.registers.namesBanks2And3;
  const auto bankBits = static_cast<unsigned>(state.bankCounter) & 3u;
  const unsigned bank = twoBankBits ? bankBits : (bankBits != 0 ? 1u : 0u);
  instruction.bank = static_cast<std::uint8_t>(bank & (names ? 3u : 0u));
  const unsigned registerAddress = MidRangeRegisterAddress(bank, bits);
  if (names & !(locals.registerFacts[registerAddress] & RunLocals::kJudged)) {
    JudgeRegister(registerAddress, state.registers.RegisterNameTable[registerAddress], state, locals);
  }
  // RP0 and RP1 of STATUS switch the bank, only after the instruction itself has been named in
  // the bank that held before it.
  // STATUS is the register that the section names so, and the chip's STATUS at 03H of every bank
  // where a section names it otherwise (the built-in PIC16C74A section has no STATUS in bank 1).
  const bool status = (locals.registerFacts[registerAddress] & RunLocals::kIsStatus) ||
                      kWideFields.File(bits) == kStatusFile;
  if (!(names & status)) return;
  if (!writesBit && WritesItsRegister(effects, bits, kWideFields)) {
    const bool known = r.op == Op::Clrf || (r.op == Op::Movwf && afterMovlw);
    const unsigned value = r.op == Op::Movwf ? (locals.pages.literal >> kRp0) & 3u : 0u;
    state.bankCounter = static_cast<int>(known ? value : 0u);
    return;
  }
  // BCF and BSF of RP0 or RP1; and, as the bank rule has always read STATUS, any other word that
  // names STATUS with 5 or 6 where a bit number stands (BTFSC STATUS,5), by the last BCF or BSF.
  const unsigned bitNumber = kWideFields.BitNumber(bits);
  if (bitNumber != kRp0 && bitNumber != kRp1) return;
  const unsigned bankValueBit = bitNumber == kRp0 ? 1u : 2u;
  state.bankCounter = static_cast<int>(locals.LastBitOpWasBsf ? (bankBits | bankValueBit) : (bankBits & ~bankValueBit));
}

// The enhanced core's register operand: named in the bank of the last MOVLB, or of CLRF BSR, or
// of MOVLW k followed by MOVWF BSR. Run for every word, as MidRangeRegister.
void EnhancedRegister(const Row& r, unsigned effects, std::uint16_t bits, bool afterMovlw, RunState& state,
                      RunLocals& locals, Instruction& instruction) {
  const bool names = effects & kNamesRegister;
  const unsigned bank = static_cast<unsigned>(state.bankCounter) & 31;
  instruction.bank = static_cast<std::uint8_t>(names ? bank : 0);
  const unsigned registerAddress = EnhancedRegisterAddress(bank, bits);
  if (names & !(locals.registerFacts[registerAddress] & RunLocals::kJudged)) {
    JudgeRegister(registerAddress, state.registers.RegisterNameTable[registerAddress], state, locals);
  }
  if (!(names & (kWideFields.File(bits) == kBsr))) return;
  if (r.op == Op::Clrf) state.bankCounter = 0;                                      // CLRF BSR
  if (r.op == Op::Movwf && afterMovlw) state.bankCounter = locals.pages.literal & 31;  // MOVLW k, MOVWF BSR
}

// The rows with a step of their own (kOwnStep), all rare in a program.
[[gnu::noinline]] void OwnStep(const Row& r, std::uint16_t bits, RunState& state,
                               RunLocals& locals) {
  switch (r.op) {
    case Op::FirstOne:
      locals.BlankWordSeen = true;
      break;
    case Op::Movlp:
      locals.pages.Movlp(bits);
      break;
    case Op::Movlb:  // MOVLB k sets the bank exactly
      state.bankCounter = static_cast<int>(FieldOf(bits, 0, 5));
      break;
    case Op::TrisRewrite:  // every rewrite is a message (tris_rewrite.h)
      ++state.messageCount;
      break;
    default:
      break;
  }
}

// --- The baseline core. ---

constexpr unsigned kBaselineStatus = 0x03;  // PA0-PA2 in bits 5 to 7 choose the page (page_tracking.h)
constexpr unsigned kBaselineFsr = 0x04;     // bits 5 to 7 choose the bank on parts without MOVLB
constexpr unsigned kFsrBank0 = 5;           // the lowest of FSR's bank bits

// What a baseline instruction that names STATUS or FSR writes there from bit 5 up: STATUS's page
// bits (PageTracking::StatusWritten), or FSR's bank bits: one bit (BCF, BSF), all of them cleared
// (CLRF), the literal of the MOVLW just before (MOVWF), or a value not followed (any other write),
// after which the bank is taken as bank 0.
[[gnu::noinline]] void BaselineSpecialWrite(const BaselineDevice& device, const Row& r, unsigned effects,
                                            std::uint16_t bits, bool afterMovlw, RunState& state,
                                            RunLocals& locals) {
  const unsigned f = kBaselineFields.File(bits);
  if (f == kBaselineStatus) {
    locals.pages.StatusWritten(r.op, effects, bits, afterMovlw);
    return;
  }
  // FSR chooses the bank only on the parts of more than one bank without a bank select register.
  if (f != kBaselineFsr || device.movlb || device.banks == 1) return;
  const unsigned bankMask = device.banks - 1u;
  const auto bank = static_cast<unsigned>(state.bankCounter);
  if (r.op == Op::Bcf || r.op == Op::Bsf) {
    const unsigned b = kBaselineFields.BitNumber(bits);
    if (b < kFsrBank0) return;
    const unsigned bit = 1u << (b - kFsrBank0);
    state.bankCounter = static_cast<int>((r.op == Op::Bsf ? bank | bit : bank & ~bit) & bankMask);
    return;
  }
  if (!WritesItsRegister(effects, bits, kBaselineFields)) return;
  const bool known = r.op == Op::Clrf || (r.op == Op::Movwf && afterMovlw);
  const unsigned value = r.op == Op::Clrf ? 0u : locals.pages.literal >> kFsrBank0;
  state.bankCounter = static_cast<int>(known ? value & bankMask : 0);
}

// A baseline instruction: MOVLB's bank; the label of CALL and GOTO in the page that STATUS chooses
// (the reset vector, the last program word, runs with the page bits cleared); the register operand
// in the bank that FSR or MOVLB chooses, where 00-0F are bank 0's unless the part names a register
// of the bank's own there (EECON at 21H), and TRIS names its port in bank 0; then what the word
// writes into STATUS or FSR.
void BaselineWord(Instruction& instruction, std::uint16_t address, std::uint16_t bits, bool afterMovlw,
                  RunState& state, RunLocals& locals) {
  // The run's device is a part of the baseline table, or its core would not be this one.
  const BaselineDevice& device = *FindBaselineDevice(locals.DeviceName);
  const DecodingTable& table = TableOf(Core::Baseline);
  const unsigned effects = table.effects(instruction.row);
  const Row& r = table.row(instruction.row);
  PageTracking& pages = locals.pages;
  const unsigned bankMask = device.banks - 1u;
  if (r.op == Op::Movlb) state.bankCounter = static_cast<int>(bits & 7 & bankMask);
  if (address == device.programWords - 1u) pages.AtResetVector();
  if (effects & kLabelsTarget) {
    instruction.target = pages.BaselineTarget(device.programWords, address, bits & ~r.mask);
    locals.LabelTargetList.Insert(instruction.target);
  }
  if (effects & kForgetsPages) pages.Forget();
  if (effects & kNamesRegister) {
    const bool tris = r.form == Form::TrisRegister;
    const unsigned bank = tris ? 0 : static_cast<unsigned>(state.bankCounter) & bankMask;
    const bool shared = kBaselineFields.File(bits) < 0x10 && bank != 0 &&
                        !state.registers.IsDeviceRegister(
                            state.registers.RegisterNameTable[BaselineRegisterAddress(bank, bits)]);
    instruction.bank = static_cast<std::uint8_t>(shared ? 0 : bank);
    const unsigned registerAddress = RegisterAddressOf(instruction, bits);
    if (!(locals.registerFacts[registerAddress] & RunLocals::kJudged)) {
      JudgeRegister(registerAddress, state.registers.RegisterNameTable[registerAddress], state, locals);
    }
    if (!tris) BaselineSpecialWrite(device, r, effects, bits, afterMovlw, state, locals);
  }
  pages.afterMovlw = effects & kLoadsW;
  pages.literal = static_cast<std::uint8_t>(bits & 0xFF);
}

// Tracks a word of program memory, or one outside it whose address leaves it to the table.
[[gnu::always_inline]] inline void TrackWordAt(Instruction& instruction, std::uint16_t address, std::uint16_t bits,
                                               RunState& state, RunLocals& locals) {
  PageTracking& pages = locals.pages;
  // MOVLW and MOVWF PCLATH (or BSR) count as a pair only when nothing stands between them.
  const bool afterMovlw = pages.afterMovlw;
  pages.afterMovlw = false;
  if (instruction.kind != WordKind::Instruction) {
    if (instruction.kind == WordKind::Undefined) ++state.errorCount;
    // A BRA past either end jumps as any BRA does: what PCLATH holds is forgotten.
    if (instruction.kind == WordKind::BranchAround) pages.Forget();
    return;
  }
  if (instruction.core == Core::Baseline) {
    BaselineWord(instruction, address, bits, afterMovlw, state, locals);
    return;
  }
  const bool enhanced = instruction.core == Core::Enhanced;
  const DecodingTable& table = TableOf(instruction.core);
  const unsigned effects = table.effects(instruction.row);
  const Row& r = table.row(instruction.row);
  if (effects & kOwnStep) OwnStep(r, bits, state, locals);

  // The steps below run for every word and select by the row's effects: a word that the flags do
  // not name leaves everything as it was.
  // A label at the target of CALL and GOTO (the known PCLATH bits and the word's own page) or of
  // BRA (relative, within the program counter: the lookup made a BRA past either end a
  // BranchAround); other words keep the target 0.
  const std::uint16_t target =
      (effects & kBranches) ? static_cast<std::uint16_t>(address + 1 + SignedField(bits, 9))
                            : pages.Target(address, bits, enhanced ? PageTracking::kEnhancedPages
                                                                   : PageTracking::kMidRangePages);
  const bool labels = effects & kLabelsTarget;
  instruction.target = labels ? target : 0;
  locals.LabelTargetList.InsertIf(target, labels);
  pages.ForgetIf(effects & kForgetsPages);

  const bool names = effects & kNamesRegister;
  if (names & (kWideFields.File(bits) == kPclath)) pages.PclathWritten(r.op, effects, bits, afterMovlw);
  if (enhanced) {
    EnhancedRegister(r, effects, bits, afterMovlw, state, locals, instruction);
  } else {
    MidRangeRegister(r, effects, bits, afterMovlw, state, locals, instruction);
  }
  // The next word may pair with a MOVLW: every word leaves its low byte, which counts only after
  // MOVLW.
  pages.afterMovlw = effects & kLoadsW;
  pages.literal = static_cast<std::uint8_t>(bits & 0xFF);
}

}  // namespace

void TrackWord(Instruction& instruction, WordPlace place, std::uint16_t bits, RunState& state, RunLocals& locals) {
  if (place.OutsideProgram(instruction.core)) [[unlikely]] {
    const PageTracking pages = locals.pages;
    TrackWordAt(instruction, place.address, bits, state, locals);
    locals.pages = pages;
    return;
  }
  TrackWordAt(instruction, place.address, bits, state, locals);
}

}  // namespace hitaki
