// The register file: one section per device, one line per register name and address.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "file_io.h"
#include "text_codec.h"

namespace hitaki {

// The register file's name in the program's folder.
inline constexpr const char* kRegisterFileName = "INC.INC";

// The register addresses that have a name: banks 0 to 31 of 80H each, which holds the mid-range
// core's 4 banks and the enhanced core's 32.
inline constexpr unsigned kRegisterAddresses = 0x1000;

// The most bytes read of a register file: the built-in file is some 40 KB and every gputils header
// imported adds a few KB, so a file beyond this is no register file (a sparse file of 64 GB would
// cost the run minutes).
inline constexpr std::size_t kMaxRegisterFileBytes = std::size_t{64} << 20;

// The names of the register addresses, bank × 80H + the 7-bit file address, read and written as an
// array of kRegisterAddresses strings. Before the first load every name is empty; a load fills
// every address its section does not name with its default name (DefaultRegisterName).
//
// A bank holds strings of its own only once one of its names is written or taken for writing
// (the non-const operator[], which the decoder uses); until then it reads as all empty or, after a
// load, as the default names, which are kept once for the whole program. A device of two banks
// thus touches two banks' memory, not all 4096 strings' (docs/performance.md, "Costs behind the
// code").
class RegisterNames {
 public:
  static constexpr std::size_t kBankSize = 0x80;
  static constexpr std::size_t kBanks = kRegisterAddresses / kBankSize;

  const std::string& operator[](std::size_t address) const {
    const std::vector<std::string>& bank = banks_[address / kBankSize];
    return bank.empty() ? Unwritten(address) : bank[address % kBankSize];
  }
  std::string& operator[](std::size_t address) {
    std::vector<std::string>& bank = banks_[address / kBankSize];
    if (bank.empty()) MakeBank(address / kBankSize);
    return bank[address % kBankSize];
  }
  static constexpr std::size_t size() { return kRegisterAddresses; }

  // What a load does after its section: every empty name becomes its default name, in the banks
  // held and, from now on, in those not held.
  void FillDefaults();

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;
    const_iterator() = default;
    const_iterator(const RegisterNames* names, std::size_t address) : names_(names), address_(address) {}
    reference operator*() const { return (*names_)[address_]; }
    pointer operator->() const { return &(*names_)[address_]; }
    const_iterator& operator++() {
      ++address_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++address_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return address_ == other.address_; }

   private:
    const RegisterNames* names_ = nullptr;
    std::size_t address_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, kRegisterAddresses}; }

  friend bool operator==(const RegisterNames& a, const RegisterNames& b) {
    for (std::size_t i = 0; i < kRegisterAddresses; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

 private:
  const std::string& Unwritten(std::size_t address) const;
  void MakeBank(std::size_t bank);

  std::array<std::vector<std::string>, kBanks> banks_;  // empty: the bank holds nothing of its own
  bool defaults_ = false;                                // a load has filled in the default names
};

// The names of the register addresses and the names of the device's own section. Both outlive a
// run: a later load only overwrites what its section names. Banks 0 and 1 (00-FF) are all that a
// device of the built-in register file uses.
struct RegisterTables {
  RegisterNames RegisterNameTable;
  std::vector<std::string> DeviceRegisterList;  // in file order, at most kRegisterAddresses names

  // The same names as DeviceRegisterList, for the decoder's membership test.
  std::unordered_set<std::string> deviceNames;

  // The last load's section names an address from 0100 to 01FF, so a mid-range device has banks 2
  // and 3 and STATUS bit 6 (RP1) chooses them.
  bool namesBanks2And3 = false;

  bool IsDeviceRegister(const std::string& name) const { return deviceNames.count(name) != 0; }
};

// The section line searched for: "DEVICE=P" and the device name from its 4th character on.
std::string SectionLineFor(std::string_view deviceName);

// The index of the first line of the decoded register file that equals `sectionLine` exactly, which
// is how a run finds its section and an import a section already there; file.size() when none does.
std::size_t FindSectionLine(const TextLines& file, std::string_view sectionLine);

// Finds the device's section in the decoded register file and fills the tables. Gives false, with
// the tables untouched, when no line equals the section line. A register line whose address lies
// above 0FFF names no entry of RegisterNameTable, but its name still counts as the device's own.
// An address that no section has named gets its default name: "A" and the address in 2
// uppercase hexadecimal digits below 0100 (A0C), in 3 from 0100 up (A10C).
bool LoadRegisterTable(const TextLines& file, std::string_view deviceName, RegisterTables& tables);

// The same over the register file's own code page 932 bytes: the same tables and the same answer,
// but only the lines that a run reads are split off, and only those with a byte beyond ASCII are
// decoded (the section line is looked for without decoding any line when it is ASCII).
bool LoadRegisterTable(std::string_view cp932Bytes, std::string_view deviceName, RegisterTables& tables);

// The device's section of a register file whose bytes come a piece at a time, as the file is read:
// the first line that equals the section line and the lines after it up to the next line that
// begins with "DEVICE", each kept with a line end. LoadRegisterTable over the kept lines loads what
// it loads over the whole file, and only the section is held in memory.
class RegisterSectionReader {
 public:
  explicit RegisterSectionReader(std::string_view deviceName);
  void Take(std::string_view piece);
  // After the last piece: the section's lines, or nothing when no line equals the section line.
  std::string Finish();

 private:
  void Line(std::string_view line);

  const std::u16string wanted_;
  const bool wantedAscii_;
  enum class State { Looking, InSection, Done } state_ = State::Looking;
  std::string partial_;  // the bytes of a line whose end has not come yet
  bool afterCr_ = false;  // the last piece ended with CR: an LF first in the next one ends no line
  std::string section_;
};

// Reads the register file at `path` a piece at a time and gives its device section as
// RegisterSectionReader keeps it. False, with the reason, when the file cannot be read (read to its
// end whether or not the section was found).
bool ReadRegisterSection(const std::string& path, std::string_view deviceName, std::string& section,
                         FileReason& error);

// The default name of a register address: "A" and 2 hexadecimal digits below 0100, 3 from 0100.
std::string DefaultRegisterName(unsigned address);

// The register line layout: name filled to 29 characters, "EQU", 5 spaces, "H'", 4 digits, "'".
std::string RegisterLine(std::string_view name, unsigned address);

// The 962 lines of the built-in register file (UTF-8, without line ends).
const std::vector<std::string>& DefaultRegisterFileLines();

// The built-in register file as it is stored: code page 932, every line ended by CR LF.
std::string DefaultRegisterFileBytes();

// Creates or replaces `path` with the built-in register file, through a temporary file renamed
// over it. False, with the reason in `error`, when it cannot be written.
bool WriteDefaultRegisterFile(const std::string& path, std::string& error);

}  // namespace hitaki
