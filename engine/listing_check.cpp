#include "listing_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "baseline_devices.h"
#include "config_symbols.h"
#include "hex_text.h"
#include "text_codec.h"
#include "instruction_table.h"
#include "listing_entry.h"
#include "listing_file.h"
#include "word_lookup.h"

namespace hitaki {

ImageWords::ImageWords() : memory_(std::max(kWordBytes + kPresentBytes, LargeBuffer::kLargePagesFrom)) {
  words_ = reinterpret_cast<std::uint16_t*>(memory_.data());
  present_ = reinterpret_cast<std::uint64_t*>(memory_.data() + kWordBytes);
  std::memset(memory_.data(), 0, kWordBytes + kPresentBytes);
}

void ImageWords::Put(std::uint16_t address, std::uint16_t bits) {
  std::uint64_t& word = present_[address >> 6];
  const std::uint64_t bit = std::uint64_t{1} << (address & 63);
  if (!(word & bit)) ++count_;
  word |= bit;
  words_[address] = bits & 0x3FFF;
}

namespace {

// What placed the word at an address of the listing.
enum class Placed : std::uint8_t {
  Nothing,
  Instruction,  // an instruction line; `row` is its row
  Data,         // DW, DE, __IDLOCS
  Config,       // a __CONFIG line
  Blank,        // an empty instruction text (the first 0001 word): no word, but a line for the address
  Shifted,      // a line after the TRIS rewrite's bank 1 line, before the next ORG line
};

// One address of the listing as the check reads it back.
struct Slot {  // trivially copyable, and all zero bytes when nothing is placed
  std::uint32_t line = 0;  // the offset of the line that placed the word, plus 1
  std::uint16_t word = 0;
  std::uint16_t tris = 0;  // Shifted: the address of the TRIS rewrite
  std::uint8_t count = 0;  // words placed here (up to 255)
  Placed placed = Placed::Nothing;
  std::uint8_t row = 0;
  bool shiftedHere = false;  // a word that a TRIS rewrite shifted was placed here
  bool unknown = false;      // a __CONFIG line of symbols from a header the run has not read
};

constexpr std::uint8_t kNoRow = 0xFF;

// The fields of a core's words that the operands fill.
struct CoreFields {
  unsigned file;       // the file address
  unsigned dest;       // ",F"
  unsigned bitShift;   // the bit number's place
  unsigned callField;  // CALL's target
  unsigned gotoField;  // GOTO's target
};

constexpr CoreFields FieldsOf(Core core) {
  return core == Core::Baseline ? CoreFields{0x1F, 0x20, 5, 0xFF, 0x1FF} : CoreFields{0x7F, 0x80, 7, 0x7FF, 0x7FF};
}

// A mnemonic packed into 8 bytes, the key of the mnemonic table.
std::uint64_t MnemonicKey(std::string_view m) {
  if (m.size() > 8) return 0;
  std::uint64_t key = 0;
  std::memcpy(&key, m.data(), m.size());
  return key;
}

// The value of a number as the listing writes it: hexadecimal with "H" ("0F0H", "02007H"), or
// decimal digits (a bit number). Nothing for any other text.
std::optional<long> ParseNumber(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  const bool hex = s.back() == 'H' || s.back() == 'h';
  if (hex) s.remove_suffix(1);
  if (s.empty() || s.size() > 8) return std::nullopt;
  long value = 0;
  for (const char c : s) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
  }
  return negative ? -value : value;
}

// A label's name, "LBL" and 4 hexadecimal digits, as its address; nothing for any other name.
std::optional<std::uint16_t> LabelKey(std::string_view name) {
  if (name.size() != 7 || name.substr(0, 3) != "LBL") return std::nullopt;
  unsigned value = 0;
  for (const char c : name.substr(3)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The next word of `s` up to a space, and `s` after it.
std::string_view NextToken(std::string_view& s) {
  s = Trim(s);
  const std::size_t end = std::min(s.find(' '), s.size());
  const std::string_view token = s.substr(0, end);
  s.remove_prefix(end);
  return token;
}

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameValues = std::unordered_map<std::string, long, NameHash, std::equal_to<>>;

// The register and EQU names of a run, each with its address: names of up to 16 bytes in one flat
// table (every operand of the body is looked up here), longer ones beside it.
class NameTable {
 public:
  NameTable() : slots_(kFirstCapacity) {}

  // Sets `name` to `value`; a name already there keeps its value unless `replace`.
  void Set(std::string_view name, long value, bool replace) {
    Key key;
    if (!Pack(name, key)) {
      if (replace) {
        long_[std::string(name)] = value;
      } else {
        long_.emplace(std::string(name), value);
      }
      return;
    }
    if (2 * (count_ + 1) > slots_.size()) Grow();
    Slot& slot = SlotOf(key);
    if (!slot.used) {
      slot = {key, value, true};
      ++count_;
    } else if (replace) {
      slot.value = value;
    }
  }

  std::optional<long> Find(std::string_view name) const {
    Key key;
    if (!Pack(name, key)) {
      const auto it = long_.find(name);
      if (it == long_.end()) return std::nullopt;
      return it->second;
    }
    const Slot& slot = const_cast<NameTable*>(this)->SlotOf(key);
    if (!slot.used) return std::nullopt;
    return slot.value;
  }

 private:
  static constexpr std::size_t kFirstCapacity = 1024;
  struct Key {
    std::uint64_t low = 0, high = 0;
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    Key key;
    long value = 0;
    bool used = false;
  };
  // A name of 1 to 16 bytes as two words, zero-filled (no name holds a zero byte).
  static bool Pack(std::string_view name, Key& key) {
    if (name.empty() || name.size() > 16) return false;
    char bytes[16] = {};
    std::memcpy(bytes, name.data(), name.size());
    std::memcpy(&key.low, bytes, 8);
    std::memcpy(&key.high, bytes + 8, 8);
    return true;
  }
  Slot& SlotOf(const Key& key) {
    const std::uint64_t h = (key.low * 0x9E3779B97F4A7C15ull) ^ (key.high * 0xC2B2AE3D27D4EB4Full);
    for (std::size_t i = (h ^ (h >> 31)) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (!slots_[i].used || slots_[i].key == key) return slots_[i];
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.used) SlotOf(slot.key) = slot;
    }
  }
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  NameValues long_;
};

// The configuration symbols that a __CONFIG line of the run can name: the window options' four
// settings of a device of the list, the baseline part's header symbols, and the enhanced core's
// configuration word addresses.
NameValues ConfigSymbolValues(const CheckContext& context) {
  NameValues values;
  values["_CONFIG1"] = 0x8007;
  values["_CONFIG2"] = 0x8008;
  if (context.core == Core::Baseline) {
    if (const BaselineDevice* device = FindBaselineDevice(context.deviceName)) {
      for (const BaselineConfigSymbol& s : device->config) values.emplace(std::string(s.name), s.value);
    }
    return values;
  }
  // A device of the list without a header: the bits as the line reads them one by one.
  static constexpr ConfigSymbols kByBits = {
      "_CP_ON", 0x3FEF, 0x3FFF, 0x3FFF, 0x3FFB, 0x3FF7, 0x3FFF, {0x3FFC, 0x3FFD, 0x3FFE, 0x3FFF}, true};
  const ConfigSymbols* s = ConfigSymbolsOf(context.deviceName);
  if (!s && IsListedDevice(context.deviceName)) s = &kByBits;
  if (!s) return values;
  values[std::string(s->cpOnName)] = s->cpOn;
  values["_CP_OFF"] = s->cpOff;
  values["_WDT_ON"] = s->wdtOn;
  values["_WDT_OFF"] = s->wdtOff;
  if (s->hasPwrte) {
    values["_PWRTE_ON"] = s->pwrteOn;
    values["_PWRTE_OFF"] = s->pwrteOff;
  }
  static constexpr const char* kOsc[4] = {"_LP_OSC", "_XT_OSC", "_HS_OSC", "_RC_OSC"};
  for (int i = 0; i < 4; ++i) values[kOsc[i]] = s->osc[i];
  return values;
}

// The mnemonics of a core's table, each with its rows in the table's order; the TRIS rewrite's
// and the first 0001 word's rows are never read back from a text of their own.
class Mnemonics {
 public:
  explicit Mnemonics(const DecodingTable& table) : table_(table) {
    for (std::uint8_t r = 0; r < table.size(); ++r) {
      const Row& row = table.row(r);
      if (row.op == Op::TrisRewrite || row.op == Op::FirstOne) continue;
      Slot& slot = SlotOf(MnemonicKey(row.mnemonic));
      slot.key = MnemonicKey(row.mnemonic);
      slot.rows.push_back(r);
    }
  }
  const std::vector<std::uint8_t>* Find(std::string_view mnemonic) const {
    const std::uint64_t key = MnemonicKey(mnemonic);
    if (key == 0) return nullptr;
    const Slot& slot = const_cast<Mnemonics*>(this)->SlotOf(key);
    return slot.key == key ? &slot.rows : nullptr;
  }
  const DecodingTable& table() const { return table_; }

 private:
  // A flat table of twice as many slots as any core has mnemonics.
  static constexpr std::size_t kSlots = 128;
  struct Slot {
    std::uint64_t key = 0;
    std::vector<std::uint8_t> rows;
  };
  Slot& SlotOf(std::uint64_t key) {
    for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> 57;; i = (i + 1) % kSlots) {
      if (slots_[i].key == 0 || slots_[i].key == key) return slots_[i];
    }
  }
  const DecodingTable& table_;
  std::array<Slot, kSlots> slots_;
};

// A CALL, GOTO or BRA whose label is known only at the end of the listing.
struct LabelUse {
  std::uint16_t address;
  std::uint32_t line;
  std::uint16_t label;
  std::uint16_t field;  // the bits that take the target
  bool relative;        // BRA: the target less the address after the word
};

// What one instruction text of the body gives, kept after its first reading: a listing holds few
// distinct texts ("MOVWF PORTB", "GOTO LBL0010") for many lines, so each is read once and then
// only looked up. A text is the line from its mnemonic on, as the file holds it.
struct TextReading {
  std::uint16_t word = 0;
  std::uint16_t label = 0;  // a CALL, GOTO or BRA to a label: the label, whose bits come at the end
  std::uint16_t field = 0;  // and the bits that take it (0: no label)
  std::uint8_t row = kNoRow;
  bool relative = false;
};

class TextReadings {
 public:
  explicit TextReadings(std::string_view text) : text_(text), memory_(kSlots * sizeof(Slot)) {
    slots_ = reinterpret_cast<Slot*>(memory_.data());
    std::memset(memory_.data(), 0, kSlots * sizeof(Slot));  // a Slot of zero bytes is free
  }

  // The reading of the text at `at` (`size` bytes) in the listing, or null.
  const TextReading* Find(std::uint32_t at, std::uint16_t size, std::uint32_t hash) const {
    for (std::size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
      const Slot& slot = slots_[i];
      if (slot.size == 0) return nullptr;
      if (slot.hash == hash && slot.size == size && std::memcmp(text_.data() + slot.at, text_.data() + at, size) == 0) {
        return &slot.reading;
      }
    }
  }
  // Keeps a reading while the table is at most half full; a text beyond that is read each time.
  void Add(std::uint32_t at, std::uint16_t size, std::uint32_t hash, const TextReading& reading) {
    if (2 * (count_ + 1) > kSlots) return;
    std::size_t i = hash & (kSlots - 1);
    while (slots_[i].size != 0) i = (i + 1) & (kSlots - 1);
    slots_[i] = {at, hash, size, reading};
    ++count_;
  }
  // A name defined after a text was read could change what the text reads as.
  void Clear() {
    if (count_ == 0) return;
    std::memset(memory_.data(), 0, kSlots * sizeof(Slot));
    count_ = 0;
  }

  // A hash of a text's bytes, eight at a time.
  static std::uint32_t Hash(std::string_view text) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, text.data() + i, 8);
      h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, text.data() + i, text.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

 private:
  // Room for 16K distinct texts, more than the program memory of a mid-range part holds words; a
  // fixed size in one large buffer, as a growing table's fresh memory costs more than it saves.
  static constexpr std::size_t kSlots = std::size_t{1} << 15;
  struct Slot {
    std::uint32_t at;
    std::uint32_t hash;
    std::uint16_t size;  // 0: a free slot
    TextReading reading;
  };
  std::string_view text_;
  LargeBuffer memory_;
  Slot* slots_ = nullptr;
  std::size_t count_ = 0;
};

class Reader {
 public:
  Reader(std::string_view text, const CheckContext& context)
      : text_(text), context_(context), fields_(FieldsOf(context.core)), mnemonics_(TableOf(context.core)),
        config_(ConfigSymbolValues(context)), readings_(text), memory_(kMemoryBytes) {
    // One buffer for the three tables of every address, so that it comes with large pages: this
    // much fresh memory in 4 KB pages would cost a run more than its reading.
    slots_ = reinterpret_cast<Slot*>(memory_.data());
    placed_ = reinterpret_cast<std::uint64_t*>(memory_.data() + kSlotBytes);
    labels_ = reinterpret_cast<std::int32_t*>(memory_.data() + kSlotBytes + kPlacedBytes);
    std::memset(memory_.data(), 0, kSlotBytes + kPlacedBytes);  // a Slot of zero bytes holds nothing
    std::memset(labels_, 0xFF, kLabelBytes);                     // -1: no label defined
    NamesFromRegisterTable();
  }

  void ReadAll();
  const Slot& slot(std::uint16_t a) const { return slots_[a]; }
  // The addresses 64 * chunk to 64 * chunk + 63 where a line placed a word (or an empty line), one a bit.
  std::uint64_t PlacedBits(std::size_t chunk) const { return placed_[chunk]; }
  std::string_view LineAt(std::uint32_t offset) const;
  // The first line that could not be read, and how many.
  std::size_t unreadable = 0;
  std::size_t firstUnreadableLine = 0;
  std::string firstUnreadableText;

 private:
  void NamesFromRegisterTable();
  void ReadLine(std::string_view line, std::uint32_t offset, std::size_t number);
  bool ReadBodyInstruction(std::string_view line, std::uint32_t offset);
  bool Instruction(std::string_view mnemonic, std::string_view operand, std::uint32_t offset);
  bool Instruction(const std::vector<std::uint8_t>& rows, std::string_view operand, std::uint32_t offset);
  std::optional<unsigned> Operands(const Row& row, std::string_view operand, std::uint32_t offset,
                                   std::optional<LabelUse>& use);
  std::optional<long> NameValue(std::string_view name) const;
  std::optional<long> ConfigValue(std::string_view expression) const;
  void Place(std::uint16_t address, std::uint16_t word, Placed placed, std::uint32_t offset, std::uint8_t row = kNoRow);
  bool Config(std::string_view operand, std::uint32_t offset);
  bool Idlocs(std::string_view operand, std::uint32_t offset);
  void Unreadable(std::string_view line, std::size_t number);
  void ResolveLabels();

  std::string_view text_;
  const CheckContext& context_;
  CoreFields fields_;
  Mnemonics mnemonics_;
  NameTable names_;
  NameValues config_;
  TextReadings readings_;
  TextReading lastReading_;  // what the last instruction read the slow way gave
  static constexpr std::size_t kAddresses = 0x10000;
  static constexpr std::size_t kSlotBytes = kAddresses * sizeof(Slot);
  static constexpr std::size_t kPlacedBytes = kAddresses / 8;
  static constexpr std::size_t kLabelBytes = kAddresses * sizeof(std::int32_t);
  static constexpr std::size_t kMemoryBytes = kSlotBytes + kPlacedBytes + kLabelBytes;
  LargeBuffer memory_;
  Slot* slots_ = nullptr;              // by address, what placed its word
  std::uint64_t* placed_ = nullptr;    // by address, one bit: a word (or an empty line) placed there
  std::int32_t* labels_ = nullptr;     // by the label's name, its address; -1 while undefined
  std::vector<LabelUse> uses_;
  std::uint32_t pc_ = 0;
  std::optional<std::uint16_t> trisShift_;  // a TRIS rewrite's bank lines shift the words after it
  bool ended_ = false;
};

void Reader::NamesFromRegisterTable() {
  if (!context_.registers) return;
  const RegisterNames& table = context_.registers->RegisterNameTable;
  std::string encoded;
  for (std::size_t a = 0; a < kRegisterAddresses; ++a) {
    const std::string& name = table[a];
    if (name.empty()) continue;
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || !context_.encoder) {
      names_.Set(name, static_cast<long>(a), false);
      continue;
    }
    encoded.clear();
    context_.encoder->Encode(encoded, name);
    names_.Set(encoded, static_cast<long>(a), false);
  }
}

std::string_view Reader::LineAt(std::uint32_t offset) const {
  std::string_view rest = text_.substr(offset);
  rest = rest.substr(0, std::min(rest.find('\n'), rest.size()));
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return rest;
}

void Reader::ReadAll() {
  std::size_t number = 0;
  std::size_t at = 0;
  while (at < text_.size() && !ended_) {
    std::size_t end = text_.find('\n', at);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ReadLine(line, static_cast<std::uint32_t>(at), ++number);
    at = end + 1;
  }
  ResolveLabels();
}

void Reader::Unreadable(std::string_view line, std::size_t number) {
  if (unreadable++ == 0) {
    firstUnreadableLine = number;
    firstUnreadableText = std::string(Trim(line));
  }
}

void Reader::Place(std::uint16_t address, std::uint16_t word, Placed placed, std::uint32_t offset, std::uint8_t row) {
  Slot& s = slots_[address];
  placed_[address >> 6] |= std::uint64_t{1} << (address & 63);
  if (placed != Placed::Blank) {
    if (s.count < 255) ++s.count;
    s.word = word & 0x3FFF;
  }
  // A word of the block that a TRIS rewrite shifted is the rewrite's, whatever line placed it.
  if (trisShift_ && (placed == Placed::Instruction || placed == Placed::Data)) {
    s.placed = Placed::Shifted;
    s.tris = *trisShift_;
    s.shiftedHere = true;
  } else {
    s.placed = placed;
  }
  s.line = offset + 1;
  s.row = row;
}

// One line of Disassembler.asm: a comment, the header's directives, an EQU line, a __CONFIG line,
// an ORG line, a body line (a label, an instruction, DW or DE, or the empty text), END.
// True when the bytes of `s` are all spaces.
bool AllSpaces(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, s.data() + i, 8);
    if (chunk != 0x2020202020202020ull) return false;
  }
  for (; i < s.size(); ++i) {
    if (s[i] != ' ') return false;
  }
  return true;
}

// A body line in the columns that the listing writes (a label or spaces, the mnemonic from
// kMnemonicColumn, the operand from kOperandColumn, no comment) whose mnemonic is an
// instruction's: read without the general line's tokens, as most lines of a long listing are.
// False, having changed nothing, for every other line, which the general reading takes.
bool Reader::ReadBodyInstruction(std::string_view line, std::uint32_t offset) {
  constexpr std::size_t kMnemonicColumn = 25;
  constexpr std::size_t kOperandColumn = 50;
  if (line.size() <= kMnemonicColumn || line[kMnemonicColumn] == ' ' || line[kMnemonicColumn - 1] != ' ') return false;
  // Up to the first space from `from`, or the line's end.
  const auto wordEnd = [line](std::size_t from) {
    while (from < line.size() && line[from] != ' ') ++from;
    return from;
  };
  std::string_view label;
  if (line[0] != ' ') {
    const std::size_t end = wordEnd(0);
    label = line.substr(0, end);
    if (!AllSpaces(line.substr(end, kMnemonicColumn - end))) return false;
  } else if (!AllSpaces(line.substr(0, kMnemonicColumn))) {
    return false;
  }
  std::optional<std::uint16_t> key;
  if (!label.empty() && !(key = LabelKey(label))) return false;
  const std::string_view text = line.substr(kMnemonicColumn);
  if (text.size() > 0xFFFF) return false;
  const auto textAt = static_cast<std::uint32_t>(offset + kMnemonicColumn);
  const auto textSize = static_cast<std::uint16_t>(text.size());
  const std::uint32_t hash = TextReadings::Hash(text);
  if (const TextReading* reading = readings_.Find(textAt, textSize, hash)) {
    if (key) labels_[*key] = static_cast<std::int32_t>(pc_);
    if (reading->field != 0) {
      uses_.push_back({static_cast<std::uint16_t>(pc_), offset + 1, reading->label, reading->field, reading->relative});
    }
    Place(static_cast<std::uint16_t>(pc_), reading->word, Placed::Instruction, offset, reading->row);
    ++pc_;
    return true;
  }
  const std::size_t mnemonicEnd = wordEnd(kMnemonicColumn);
  const std::string_view mnemonic = line.substr(kMnemonicColumn, mnemonicEnd - kMnemonicColumn);
  std::string_view operand;
  if (mnemonicEnd < line.size()) {
    if (line.size() <= kOperandColumn || line[kOperandColumn] == ' ') return false;
    if (!AllSpaces(line.substr(mnemonicEnd, kOperandColumn - mnemonicEnd))) return false;
    operand = line.substr(kOperandColumn);
    for (const char c : operand) {
      if (c == ';' || c == ' ' || c == '\t') return false;
    }
  }
  if (mnemonic == "BSF" && operand.ends_with(",RP0")) return false;  // the TRIS rewrite's line
  const std::vector<std::uint8_t>* rows = mnemonics_.Find(mnemonic);
  if (!rows || !Instruction(*rows, operand, offset)) return false;
  readings_.Add(textAt, textSize, hash, lastReading_);
  if (key) labels_[*key] = static_cast<std::int32_t>(pc_ - 1);
  return true;
}

void Reader::ReadLine(std::string_view line, std::uint32_t offset, std::size_t number) {
  if (line.empty() || line[0] == ';') return;
  if (ReadBodyInstruction(line, offset)) return;
  // A comment runs to the line's end; no text before it holds a ';' but the TITLE and SUBTITLE
  // lines' quoted text, which is not read.
  std::string_view rest = line;
  std::string_view label;
  if (line[0] != ' ') label = NextToken(rest);
  const std::string_view mnemonic = NextToken(rest);
  if (!mnemonic.empty() && mnemonic[0] == ';') return;  // a comment line (the TRIS rewrite's second line)
  if (mnemonic == "TITLE" || mnemonic == "SUBTITLE" || mnemonic == "LIST" || mnemonic == "INCLUDE") return;
  const std::size_t comment = rest.find(';');
  const std::string_view operand = Trim(rest.substr(0, std::min(comment, rest.size())));
  if (mnemonic == "EQU") {
    const auto value = ParseNumber(operand);
    if (!value || label.empty()) return Unreadable(line, number);
    if (const auto key = LabelKey(label)) {
      labels_[*key] = static_cast<std::int32_t>(*value);
    } else {
      names_.Set(label, *value, true);
      readings_.Clear();
    }
    return;
  }
  if (!label.empty()) {
    const auto key = LabelKey(label);
    if (!key) return Unreadable(line, number);
    labels_[*key] = static_cast<std::int32_t>(pc_);
  }
  bool read = true;
  if (mnemonic.empty()) {
    // The empty text of the first 0001 word: a line for the address, no word.
    if (line.size() >= 25) Place(static_cast<std::uint16_t>(pc_), 0, Placed::Blank, offset);
  } else if (mnemonic == "END") {
    ended_ = true;
  } else if (mnemonic == "ORG") {
    const auto value = ParseNumber(operand);
    read = value.has_value();
    if (value) pc_ = static_cast<std::uint32_t>(*value) & 0xFFFF;
    trisShift_.reset();
  } else if (mnemonic == "__CONFIG") {
    read = Config(operand, offset);
  } else if (mnemonic == "__IDLOCS") {
    read = Idlocs(operand, offset);
  } else if (mnemonic == "DW" || mnemonic == "DE") {
    const auto value = ParseNumber(operand);
    read = value.has_value();
    if (value) {
      Place(static_cast<std::uint16_t>(pc_), static_cast<std::uint16_t>(*value & (mnemonic == "DE" ? 0xFF : 0x3FFF)),
            Placed::Data, offset);
      ++pc_;
    }
  } else {
    // The TRIS rewrite's bank 1 line is the one line that names STATUS's bit as RP0.
    if (mnemonic == "BSF" && operand.ends_with(",RP0")) trisShift_ = static_cast<std::uint16_t>(pc_);
    read = Instruction(mnemonic, operand, offset);
  }
  if (!read) Unreadable(line, number);
}

std::optional<long> Reader::NameValue(std::string_view name) const {
  return names_.Find(name);
}

// The operand bits of `row` from the operand's text; a label's bits come at the end (`use`).
std::optional<unsigned> Reader::Operands(const Row& row, std::string_view operand, std::uint32_t offset,
                                         std::optional<LabelUse>& use) {
  const std::size_t comma = operand.find(',');
  const std::string_view first = operand.substr(0, std::min(comma, operand.size()));
  const std::string_view second = comma == std::string_view::npos ? std::string_view{} : operand.substr(comma + 1);
  const auto number = [](std::string_view s, long low, long high) -> std::optional<unsigned> {
    const auto v = ParseNumber(s);
    if (!v || *v < low || *v > high) return std::nullopt;
    return static_cast<unsigned>(*v);
  };
  const auto fsr = [](std::string_view s) -> std::optional<unsigned> {
    if (s == "FSR0") return 0u;
    if (s == "FSR1") return 1u;
    return std::nullopt;
  };
  switch (row.form) {
    case Form::Bare:
      if (!operand.empty()) return std::nullopt;
      // CLRW as gpasm writes it on the 14-bit cores.
      return row.op == Op::Clrw && context_.core != Core::Baseline ? 3u : 0u;
    case Form::Literal:
      return number(operand, 0, 0xFF);
    case Form::Literal5:
      return number(operand, 0, 0x1F);
    case Form::Literal3:
      return number(operand, 0, 0x07);
    case Form::Literal7:
      return number(operand, 0, 0x7F);
    case Form::Label: {
      const bool relative = row.op == Op::Bra;
      const unsigned field = relative ? 0x1FF : (row.op == Op::Call ? fields_.callField : fields_.gotoField);
      if (relative && operand.starts_with("$")) {
        const auto v = ParseNumber(operand.substr(1));
        if (!v) return std::nullopt;
        return static_cast<unsigned>(*v - 1) & field;
      }
      const auto key = LabelKey(operand);
      if (!key) return std::nullopt;
      use = LabelUse{static_cast<std::uint16_t>(pc_), offset + 1, *key, static_cast<std::uint16_t>(field), relative};
      return 0u;
    }
    case Form::Register:
    case Form::FileRegister:
    case Form::TrisRegister: {
      if (comma != std::string_view::npos) return std::nullopt;
      const auto v = NameValue(first);
      if (!v) return std::nullopt;
      return static_cast<unsigned>(*v) & fields_.file;
    }
    case Form::RegisterDest:
    case Form::FileRegisterDest: {
      const auto v = NameValue(first);
      if (!v || (second != "W" && second != "F")) return std::nullopt;
      return (static_cast<unsigned>(*v) & fields_.file) | (second == "F" ? fields_.dest : 0u);
    }
    case Form::RegisterBit:
    case Form::FileRegisterBit: {
      const auto v = NameValue(first);
      // The bank lines name STATUS's bits.
      std::optional<unsigned> bit = second == "RP0" ? 5u : second == "RP1" ? 6u : number(second, 0, 7);
      if (!v || !bit) return std::nullopt;
      return (static_cast<unsigned>(*v) & fields_.file) | (*bit << fields_.bitShift);
    }
    case Form::FsrOffset: {
      const auto n = fsr(first);
      const auto k = ParseNumber(second);
      if (!n || !k || *k < -32 || *k > 31) return std::nullopt;
      return (*n << 6) | (static_cast<unsigned>(*k) & 0x3F);
    }
    case Form::IndexedOffset: {
      const std::size_t bracket = operand.find('[');
      if (bracket == std::string_view::npos || !operand.ends_with("]")) return std::nullopt;
      const auto n = fsr(operand.substr(bracket + 1, operand.size() - bracket - 2));
      const auto k = ParseNumber(operand.substr(0, bracket));
      if (!n || !k || *k < -32 || *k > 31) return std::nullopt;
      return (*n << 6) | (static_cast<unsigned>(*k) & 0x3F);
    }
    case Form::IndexedMode: {
      static constexpr std::string_view kModes[4][2] = {
          {"++FSR0", "++FSR1"}, {"--FSR0", "--FSR1"}, {"FSR0++", "FSR1++"}, {"FSR0--", "FSR1--"}};
      for (unsigned mode = 0; mode < 4; ++mode) {
        for (unsigned n = 0; n < 2; ++n) {
          if (operand == kModes[mode][n]) return (n << 2) | mode;
        }
      }
      return std::nullopt;
    }
    case Form::TrisPort:
      return std::nullopt;
  }
  return std::nullopt;
}

// An instruction line: the first of the mnemonic's rows that takes the operand and whose mask
// takes the word (MOVWF's register row before the TRIS row, TRIS 005H before TRIS 006H).
bool Reader::Instruction(std::string_view mnemonic, std::string_view operand, std::uint32_t offset) {
  const std::vector<std::uint8_t>* rows = mnemonics_.Find(mnemonic);
  return rows && Instruction(*rows, operand, offset);
}

bool Reader::Instruction(const std::vector<std::uint8_t>& rows, std::string_view operand, std::uint32_t offset) {
  for (const std::uint8_t r : rows) {
    const Row& row = mnemonics_.table().row(r);
    std::optional<LabelUse> use;
    const auto bits = Operands(row, operand, offset, use);
    if (!bits) continue;
    const unsigned word = row.match | *bits;
    if ((word & row.mask) != row.match) continue;
    lastReading_ = TextReading{static_cast<std::uint16_t>(word), use ? use->label : std::uint16_t{0},
                               use ? use->field : std::uint16_t{0}, r, use && use->relative};
    if (use) uses_.push_back(*use);
    Place(static_cast<std::uint16_t>(pc_), static_cast<std::uint16_t>(word), Placed::Instruction, offset, r);
    ++pc_;
    return true;
  }
  return false;
}

// A __CONFIG line: "address, value" with numbers or symbols, or the symbols alone (ANDed, as an
// assembler takes them) for the core's first configuration word.
std::optional<long> Reader::ConfigValue(std::string_view expression) const {
  expression = Trim(expression);
  if (const auto v = ParseNumber(expression)) return v;
  long value = -1;
  while (!expression.empty()) {
    const std::size_t amp = std::min(expression.find('&'), expression.size());
    const std::string_view symbol = Trim(expression.substr(0, amp));
    const auto it = config_.find(symbol);
    if (it == config_.end()) return std::nullopt;
    value &= it->second;
    expression.remove_prefix(std::min(amp + 1, expression.size()));
  }
  return value;
}

bool Reader::Config(std::string_view operand, std::uint32_t offset) {
  const std::size_t comma = operand.find(',');
  long address = context_.core == Core::Baseline ? kBaselineConfigAddress
                 : context_.core == Core::Enhanced ? 0x8007 : 0x2007;
  std::string_view value = operand;
  if (comma != std::string_view::npos) {
    const auto a = ConfigValue(operand.substr(0, comma));
    if (!a) return false;
    address = *a;
    value = operand.substr(comma + 1);
  }
  const auto v = ConfigValue(value);
  // The options' line names symbols of the device's header, which a device outside the list
  // brings (its values then unknown here); any other __CONFIG line the check reads whole.
  if (!v && comma != std::string_view::npos) return false;
  Place(static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(v.value_or(0)), Placed::Config, offset);
  slots_[static_cast<std::uint16_t>(address)].unknown = !v;
  return true;
}

// __IDLOCS: the four ID words, a hexadecimal digit of the value each, the highest first.
bool Reader::Idlocs(std::string_view operand, std::uint32_t offset) {
  const auto v = ParseNumber(operand);
  if (!v) return false;
  std::uint16_t first = context_.core == Core::Enhanced ? 0x8000 : 0x2000;
  if (context_.core == Core::Baseline) {
    const BaselineDevice* device = FindBaselineDevice(context_.deviceName);
    if (!device) return false;
    first = device->idFirst;
  }
  for (unsigned i = 0; i < 4; ++i) {
    Place(static_cast<std::uint16_t>(first + i), static_cast<std::uint16_t>((*v >> (12 - 4 * i)) & 0xF), Placed::Data,
          offset);
  }
  return true;
}

void Reader::ResolveLabels() {
  for (const LabelUse& use : uses_) {
    Slot& s = slots_[use.address];
    if (s.line != use.line) continue;  // written over by a later line
    const long target = labels_[use.label];
    if (target < 0) {
      ++unreadable;
      if (firstUnreadableLine == 0) firstUnreadableText = std::string(Trim(LineAt(use.line - 1)));
      s.count = 0;
      continue;
    }
    const long value = use.relative ? target - (use.address + 1) : target;
    s.word = static_cast<std::uint16_t>((s.word | (static_cast<unsigned long>(value) & use.field)) & 0x3FFF);
  }
}

// The instruction's text of a line, its spaces between mnemonic and operand made one: "ADDLW 0FFH".
std::string InstructionOf(std::string_view line) {
  std::string_view rest = line;
  if (!rest.empty() && rest[0] != ' ') NextToken(rest);
  const std::string_view mnemonic = NextToken(rest);
  const std::size_t comment = rest.find(';');
  const std::string_view operand = Trim(rest.substr(0, std::min(comment, rest.size())));
  std::string text(mnemonic);
  if (!operand.empty()) text.append(" ").append(operand);
  return text;
}

// True when the image's word differs from the listing's only in bits that the row's instruction
// ignores: the row takes it, and for a literal the literal is the same.
bool IgnoredBitsOnly(const Row& row, std::uint16_t image, std::uint16_t listed) {
  if ((image & row.mask) != row.match) return false;
  return row.form == Form::Bare || (row.form == Form::Literal && ((image ^ listed) & 0xFF) == 0);
}

// Collects the groups, in the order of their first address.
class Groups {
 public:
  // Counts `address` into the group of `reason` (and of `detail` where words of one reason are
  // told apart). `place` is the address the group names: the word's own, or the TRIS rewrite's.
  CheckGroup& Add(CheckReason reason, std::uint16_t place, const std::string& detail = {},
                  std::optional<std::uint16_t> rewrite = std::nullopt) {
    if (detail.empty()) return AddKeyed(reason, 0, place, [] { return std::string(); }, rewrite);
    CheckGroup* group = nullptr;
    for (CheckGroup& g : groups_) {
      if (g.reason == reason && g.text == detail) {
        group = &g;
        break;
      }
    }
    if (!group) {
      group = &groups_.emplace_back();
      group->reason = reason;
      group->text = detail;
    }
    return Count(*group, place, rewrite);
  }

  // The same for words told apart by a number (`key`), whose text is made only for the group's
  // first word: a long image can hold many words of one group.
  template <typename MakeText>
  CheckGroup& AddKeyed(CheckReason reason, std::uint32_t key, std::uint16_t place, MakeText makeText,
                       std::optional<std::uint16_t> rewrite = std::nullopt) {
    const std::uint64_t full = (std::uint64_t{static_cast<std::uint8_t>(reason)} << 32) | key;
    for (const auto& [k, index] : keyed_) {
      if (k == full) return Count(groups_[index], place, rewrite);
    }
    keyed_.emplace_back(full, groups_.size());
    CheckGroup& group = groups_.emplace_back();
    group.reason = reason;
    group.text = makeText();
    return Count(group, place, rewrite);
  }

  std::vector<CheckGroup> Take() { return std::move(groups_); }

 private:
  static constexpr std::size_t kPlacesShown = 6;
  static void AddPlace(std::vector<AddressRange>& places, bool& more, std::uint16_t a) {
    if (!places.empty()) {
      AddressRange& last = places.back();
      if (a >= last.first && a <= last.last) return;
      if (a == last.last + 1) {
        last.last = a;
        return;
      }
    }
    if (places.size() == kPlacesShown) {
      more = true;
      return;
    }
    places.push_back({a, a});
  }
  static CheckGroup& Count(CheckGroup& group, std::uint16_t place, std::optional<std::uint16_t> rewrite) {
    ++group.words;
    AddPlace(group.places, group.morePlaces, place);
    if (rewrite) AddPlace(group.rewrites, group.moreRewrites, *rewrite);
    return group;
  }
  std::vector<CheckGroup> groups_;
  std::vector<std::pair<std::uint64_t, std::size_t>> keyed_;  // AddKeyed's groups by key
};

std::string Hex4(unsigned value) {
  std::string s;
  AppendHexDigits(s, static_cast<std::uint16_t>(value), 4);
  return s;
}

}  // namespace

ListingCheck CheckListing(std::string_view asmText, const ImageWords& image, const CheckContext& context) {
  Reader reader(asmText, context);
  reader.ReadAll();
  const CoreAddresses addresses{context.core};
  const DecodingTable& table = TableOf(context.core);
  // The chip reads a baseline word's 12 bits; compilers set the others in configuration words.
  const unsigned wordMask = context.core == Core::Baseline ? 0x0FFF : 0x3FFF;
  ListingCheck check;
  check.ran = true;
  check.words = image.size();
  Groups groups;
  if (reader.unreadable > 0) {
    CheckGroup& g = groups.Add(CheckReason::UnreadableLine, 0, reader.firstUnreadableText);
    g.words = reader.unreadable;
    g.places.clear();
    g.line = reader.firstUnreadableLine;
  }
  for (unsigned a = 0; a < 0x10000; ++a) {
    // Skip 64 addresses at a time where neither the image nor the listing has a word.
    if ((a & 63) == 0 && (image.PresentBits(a >> 6) | reader.PlacedBits(a >> 6)) == 0) {
      a += 63;
      continue;
    }
    const auto address = static_cast<std::uint16_t>(a);
    const Slot& s = reader.slot(address);
    const bool inImage = image.Has(address);
    if (s.count > 1) {
      for (unsigned i = 1; i < s.count; ++i) {
        if (s.shiftedHere) {
          groups.Add(CheckReason::TrisOverlap, address, {}, s.tris);
        } else {
          groups.Add(CheckReason::WrittenTwice, address);
        }
      }
    }
    const bool inListing = s.count > 0;
    if (!inImage && !inListing) continue;
    if (inImage && inListing && ((image.At(address) ^ s.word) & wordMask) == 0 && !s.unknown) {
      if (s.count == 1) ++check.givenBack;
      continue;
    }
    if (inListing && s.placed == Placed::Shifted) {
      groups.Add(CheckReason::TrisRewrite, address, {}, s.tris);
    } else if (!inListing) {
      if (s.placed == Placed::Blank && image.At(address) == 0x0001) {
        groups.Add(CheckReason::FirstOne, address);
      } else if (addresses.IsLeftOut(address)) {
        groups.Add(CheckReason::LeftOut, address);
      } else if (addresses.IsComment(address)) {
        groups.Add(CheckReason::ConfigComment, address);
      } else {
        groups.Add(CheckReason::Missing, address);
      }
    } else if (!inImage) {
      groups.Add(s.placed == Placed::Config ? CheckReason::OptionsConfigLine : CheckReason::Extra, address);
    } else if (s.placed == Placed::Config && context.configFromOptions) {
      groups.Add(CheckReason::ConfigFromOptions, address);
    } else if (s.unknown) {
      CheckGroup& g = groups.Add(CheckReason::UnreadableLine, address, std::string(Trim(reader.LineAt(s.line - 1))));
      g.line = 0;
    } else if (s.placed == Placed::Instruction && IgnoredBitsOnly(table.row(s.row), image.At(address), s.word)) {
      const std::uint32_t key = (std::uint32_t{image.At(address)} << 16) | s.word;
      CheckGroup& g = groups.AddKeyed(CheckReason::IgnoredBits, key, address, [&] {
        return Hex4(image.At(address)) + " written as " + InstructionOf(reader.LineAt(s.line - 1));
      });
      g.imageWord = image.At(address);
    } else {
      CheckGroup& g = groups.Add(CheckReason::Differs, address);
      if (g.words == 1) {
        g.imageWord = image.At(address);
        g.listedWord = s.word;
      }
    }
  }
  check.groups = groups.Take();
  return check;
}

namespace {

std::string Places(const std::vector<AddressRange>& places, bool more) {
  std::string text;
  for (const AddressRange& r : places) {
    if (!text.empty()) text += ", ";
    text += Hex4(r.first) + "H";
    if (r.last != r.first) text += "-" + Hex4(r.last) + "H";
  }
  if (more) text += " and more";
  return text;
}

// "3 words at 0012H-0014H": how many, and where.
std::string WordsAt(const CheckGroup& g) {
  return std::to_string(g.words) + (g.words == 1 ? " word at " : " words at ") + Places(g.places, g.morePlaces);
}

std::string EnglishGroup(const CheckGroup& g) {
  const std::string rewrites = Places(g.rewrites, g.moreRewrites);
  constexpr const char* kKeeps = "; --exact-words keeps it";
  constexpr const char* kFault = ": a fault of ours: ";
  switch (g.reason) {
    case CheckReason::TrisRewrite:
      return WordsAt(g) + ": the TRIS rewrite at " + rewrites + kKeeps;
    case CheckReason::IgnoredBits:
      return WordsAt(g) + ": " + g.text + kKeeps;
    case CheckReason::FirstOne:
      return WordsAt(g) + ": the first 0001 word, written as an empty line" + kKeeps;
    case CheckReason::LeftOut:
      return WordsAt(g) + ": left out of the listing, as the device's assembler refuses it";
    case CheckReason::ConfigComment:
      return WordsAt(g) + ": written as a comment";
    case CheckReason::ConfigFromOptions:
      return WordsAt(g) + ": the configuration word, written from the options (--config window)";
    case CheckReason::OptionsConfigLine:
      return WordsAt(g) + ": the options' __CONFIG line, where the image holds no configuration word";
    case CheckReason::WrittenTwice:
      return WordsAt(g) + ": written again where the listing already holds a word, which gpasm refuses";
    case CheckReason::TrisOverlap:
      return WordsAt(g) + ": the TRIS rewrite at " + rewrites +
             " runs into the next block, which gpasm refuses" + kKeeps;
    case CheckReason::Differs:
      return WordsAt(g) + kFault + "the listing gives another word (" + Hex4(g.listedWord) + " for " +
             Hex4(g.imageWord) + " first)";
    case CheckReason::Missing:
      return WordsAt(g) + kFault + "the listing gives no word there";
    case CheckReason::Extra:
      return WordsAt(g) + kFault + "the listing gives a word where the image has none";
    case CheckReason::UnreadableLine:
      return std::to_string(g.words) + (g.words == 1 ? " line" : " lines") + kFault +
             "the check cannot read back " + (g.line > 0 ? "line " + std::to_string(g.line) + " " : std::string()) +
             "\"" + ShownName(g.text) + "\"";
  }
  return {};
}

}  // namespace

std::vector<std::string> EnglishListingCheck(const ListingCheck& check) {
  std::vector<std::string> lines;
  if (!check.ran) return lines;
  const auto words = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " word" : " words"); };
  if (check.AllGivenBack()) {
    lines.push_back("the listing gives back all " + words(check.words));
    return lines;
  }
  if (check.givenBack == check.words) {
    lines.push_back("the listing gives back all " + words(check.words) + ", and:");
  } else {
    lines.push_back("the listing gives back " + std::to_string(check.givenBack) + " of " + words(check.words) + ":");
  }
  for (const CheckGroup& g : check.groups) lines.push_back("  " + EnglishGroup(g));
  return lines;
}

}  // namespace hitaki
