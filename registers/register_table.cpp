#include "register_table.h"

#include <algorithm>
#include <cstring>

#include "file_io.h"
#include "hex_text.h"

namespace hitaki {

std::string SectionLineFor(std::string_view deviceName) {
  return "DEVICE=P" + Utf8Mid(deviceName, 4);
}

namespace {

// Appends the default name of `address` to the empty `name` in one go: every load sets thousands.
void AppendDefaultRegisterName(std::string& name, unsigned address) {
  char text[4] = {'A'};
  const unsigned value = address & 0xFFF;
  if (address < 0x100) {
    std::memcpy(text + 1, kHexPairs[value].data(), 2);
    name.append(text, 3);
  } else {
    text[1] = kHexPairs[value >> 8][1];
    std::memcpy(text + 2, kHexPairs[value & 0xFF].data(), 2);
    name.append(text, 4);
  }
}

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// An ASCII line, as its bytes, against decoded text: the bytes are the characters they decode to.
bool Equals(std::string_view asciiLine, std::u16string_view text) {
  return asciiLine.size() == text.size() && std::equal(asciiLine.begin(), asciiLine.end(), text.begin(),
                                                       [](char a, char16_t b) { return char16_t(a) == b; });
}

std::string AsUtf8(std::string_view asciiLine) { return std::string(asciiLine); }
std::string AsUtf8(std::u16string_view line) { return Utf16ToUtf8(line); }

// Loads one section from lines given one at a time: an ASCII line as its bytes (std::string_view),
// any other as decoded text (std::u16string_view). ASCII bytes are the characters they decode to,
// so both kinds of line are read alike.
class SectionLoader {
 public:
  SectionLoader(std::string_view deviceName, RegisterTables& tables)
      : wanted_(Utf8ToUtf16(SectionLineFor(deviceName))), wantedAscii_(IsAscii(wanted_)), tables_(tables) {}

  bool found() const { return found_; }
  // An ASCII text is never equal to a line with a byte beyond ASCII: before the section such a
  // line need not be decoded.
  bool NeedsLine(bool asciiLine) const { return asciiLine || found_ || !wantedAscii_; }

  // Takes the next line; false once the section has ended.
  template <typename CharT>
  bool Take(std::basic_string_view<CharT> line) {
    if (!found_) {
      if (IsWanted(line)) {
        found_ = true;
        tables_.DeviceRegisterList.clear();
        tables_.deviceNames.clear();
        tables_.namesBanks2And3 = false;
      }
      return true;
    }
    return TakeSectionLine(line);
  }

  bool IsWanted(std::u16string_view line) const { return line == wanted_; }
  bool IsWanted(std::string_view asciiLine) const { return Equals(asciiLine, wanted_); }

  // Every address that the section did not name gets its default name.
  void FillDefaults() { tables_.RegisterNameTable.FillDefaults(); }

 private:
  template <typename CharT>
  bool TakeSectionLine(std::basic_string_view<CharT> line) {
    constexpr CharT kDevice[] = {'D', 'E', 'V', 'I', 'C', 'E'};
    if (line.substr(0, 6) == std::basic_string_view<CharT>(kDevice, 6)) return false;
    if (line.empty() || line[0] == CharT(';')) return true;

    const std::size_t space = line.find(CharT(' '));
    const std::string name = AsUtf8(line.substr(0, space));
    // Columns 40 to 43 hold the address.
    const std::int32_t address = line.size() >= 40 ? ReadAsHex(line.substr(39, 4)) : 0;
    if (address >= 0 && address < static_cast<std::int32_t>(kRegisterAddresses)) {
      tables_.RegisterNameTable[static_cast<std::size_t>(address)] = name;
    }
    if (address >= 0x100 && address <= 0x1FF) tables_.namesBanks2And3 = true;
    // The list holds as many names as there are addresses; the lines past them still name theirs.
    if (tables_.DeviceRegisterList.size() < kRegisterAddresses) {
      tables_.DeviceRegisterList.push_back(name);
      tables_.deviceNames.insert(name);
    }
    return true;
  }

  const std::u16string wanted_;
  const bool wantedAscii_;
  RegisterTables& tables_;
  bool found_ = false;
};

}  // namespace

void RegisterNames::FillDefaults() {
  for (std::size_t b = 0; b < kBanks; ++b) {
    std::vector<std::string>& bank = banks_[b];
    for (std::size_t i = 0; i < bank.size(); ++i) {
      if (bank[i].empty()) AppendDefaultRegisterName(bank[i], static_cast<unsigned>(b * kBankSize + i));
    }
  }
  defaults_ = true;
}

const std::string& RegisterNames::Unwritten(std::size_t address) const {
  static const std::string kEmpty;
  if (!defaults_) return kEmpty;
  // Every default name, made once at the first read of a bank that holds none of its own. A run
  // never comes here: its tracker holds every bank whose names the body reads (operator[] for
  // writing), before the body starts.
  static const std::vector<std::string> kDefaultNames = [] {
    std::vector<std::string> names(kRegisterAddresses);
    for (std::size_t a = 0; a < kRegisterAddresses; ++a) AppendDefaultRegisterName(names[a], static_cast<unsigned>(a));
    return names;
  }();
  return kDefaultNames[address];
}

void RegisterNames::MakeBank(std::size_t b) {
  std::vector<std::string>& bank = banks_[b];
  bank.resize(kBankSize);
  if (!defaults_) return;
  for (std::size_t i = 0; i < kBankSize; ++i) AppendDefaultRegisterName(bank[i], static_cast<unsigned>(b * kBankSize + i));
}

std::size_t FindSectionLine(const TextLines& file, std::string_view sectionLine) {
  const std::u16string wanted = Utf8ToUtf16(sectionLine);
  std::size_t i = 0;
  while (i < file.size() && file.line(i) != wanted) ++i;
  return i;
}

bool LoadRegisterTable(const TextLines& file, std::string_view deviceName, RegisterTables& tables) {
  SectionLoader loader(deviceName, tables);
  for (std::size_t i = 0; i < file.size() && loader.Take(file.line(i)); ++i) {
  }
  if (!loader.found()) return false;
  loader.FillDefaults();
  return true;
}

bool LoadRegisterTable(std::string_view cp932Bytes, std::string_view deviceName, RegisterTables& tables) {
  SectionLoader loader(deviceName, tables);
  Cp932LineReader reader(cp932Bytes);
  std::string_view line;
  bool ascii = true;
  while (reader.Next(line, ascii)) {
    if (!loader.NeedsLine(ascii)) continue;
    const bool more = ascii ? loader.Take(line) : loader.Take(std::u16string_view(DecodeCp932(line)));
    if (!more) break;
  }
  if (!loader.found()) return false;
  loader.FillDefaults();
  return true;
}

RegisterSectionReader::RegisterSectionReader(std::string_view deviceName)
    : wanted_(Utf8ToUtf16(SectionLineFor(deviceName))), wantedAscii_(IsAscii(wanted_)) {}

void RegisterSectionReader::Take(std::string_view piece) {
  std::size_t i = 0;
  if (afterCr_ && !piece.empty()) {
    afterCr_ = false;
    if (piece[0] == '\n') i = 1;
  }
  while (i < piece.size() && state_ != State::Done) {
    std::size_t end = i;
    while (end < piece.size() && piece[end] != '\r' && piece[end] != '\n') ++end;
    if (end == piece.size()) {
      partial_.append(piece.substr(i));
      return;
    }
    if (partial_.empty()) {
      Line(piece.substr(i, end - i));
    } else {
      partial_.append(piece.substr(i, end - i));
      Line(partial_);
      partial_.clear();
    }
    if (piece[end] == '\r') {
      if (end + 1 == piece.size()) afterCr_ = true;
      if (end + 1 < piece.size() && piece[end + 1] == '\n') ++end;
    }
    i = end + 1;
  }
}

std::string RegisterSectionReader::Finish() {
  if (!partial_.empty() && state_ != State::Done) Line(partial_);
  partial_.clear();
  return std::move(section_);
}

void RegisterSectionReader::Line(std::string_view line) {
  const bool ascii = IsAsciiText(line);
  if (state_ == State::Looking) {
    // As LoadRegisterTable compares: an ASCII line as its bytes; a line beyond ASCII never equals
    // an ASCII section line, and is decoded otherwise.
    const bool equal = ascii ? Equals(line, wanted_) : !wantedAscii_ && DecodeCp932(line) == wanted_;
    if (!equal) return;
    state_ = State::InSection;
  } else if (line.substr(0, 6) == "DEVICE") {
    // The first six bytes of a line decode to "DEVICE" exactly when they are those letters.
    state_ = State::Done;
    return;
  }
  section_.append(line);
  section_ += '\n';
}

bool ReadRegisterSection(const std::string& path, std::string_view deviceName, std::string& section,
                         FileReason& error) {
  RegisterSectionReader reader(deviceName);
  const bool read =
      ReadFilePieces(path, [&](std::string_view piece) { reader.Take(piece); }, error, kMaxRegisterFileBytes);
  section = read ? reader.Finish() : std::string();
  return read;
}

std::string DefaultRegisterName(unsigned address) {
  std::string name;
  AppendDefaultRegisterName(name, address);
  return name;
}

std::string RegisterLine(std::string_view name, unsigned address) {
  std::string line(name);
  // The fill counts characters, not bytes, so a Japanese name keeps the address at column 40.
  std::size_t chars = Utf8ToUtf16(name).size();
  for (; chars < 29; ++chars) line += ' ';
  line += "EQU     H'";
  AppendHexDigits(line, address & 0xFFFF, 4);
  return line + "'";
}

}  // namespace hitaki
