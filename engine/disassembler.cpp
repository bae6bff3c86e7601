#include "disassembler.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "decoder.h"
#include "file_io.h"
#include "hex_reader.h"
#include "hex_text.h"
#include "hitaki_version.h"
#include "listing_file.h"
#include "register_table.h"
#include "text_codec.h"

namespace hitaki {
namespace {

const std::string kHeader[] = {
    std::string(";ＰＩＣマイコン用 逆アセンブラー 鶲（Hitaki) ver") + kVersionPadded,
    ";  Hitaki: a disassembler for the PIC16 family (14-bit core), Linux edition",
    ";  Written and maintained by the Hitaki developers",
    ";※注意①:本ソフトの使用によっていかなる損害が生じても作者はその責任を負いません｡",
    ";※注意②:このソフトは完璧なものではありません．",
};
constexpr const char* kDefaultSubtitle = "制作者：鶲";
constexpr const char* kBank1Line = "                         BSF                      STATUS,RP0";
constexpr const char* kBank0Line = "                         BCF                      STATUS,RP0";
constexpr const char* kEndLine = "                         END";

// A stored word of the body: enough to write both of its lines again.
struct ListingEntry {
  std::uint16_t address;
  std::uint16_t bits;
  Instruction instruction;
};

// Four uppercase hexadecimal digits into `out`.

// Both listing files; a line goes to both unless written to one of them.
struct Listing {
  ListingFile opa;
  ListingFile asm_;

  explicit Listing(ListingEncoding encoding) : opa(encoding), asm_(encoding) {}
  void Both(std::string_view line) {
    opa.WriteLine(line);
    asm_.WriteLine(line);
  }
  bool ok() const { return opa.ok() && asm_.ok(); }

  // Ends both files and puts them in place together: both are finished first, and neither
  // replaces its old file unless both were written whole. The two renames are made under a lock
  // on `folder`, so runs writing into one folder at once leave both files from the same run.
  // False with the reason in error().
  bool Close(const std::string& folder) {
    const bool opaFinished = opa.Finish();  // both are finished, whatever the first gives
    if (!asm_.Finish() || !opaFinished) {
      opa.Discard();
      asm_.Discard();
      return false;
    }
    const int lock = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const bool committed = opa.Commit() && asm_.Commit();
    if (!committed) asm_.Discard();
    if (lock >= 0) ::close(lock);  // releases the lock
    return committed;
  }
  const std::string& error() const { return opa.ok() ? asm_.error() : opa.error(); }
};

// The EQU key: the name from its 2nd character on, read as hexadecimal.
std::int32_t EquKey(const std::string& name) { return ReadAsHex(Utf8Mid(name, 2)); }

void WriteEquSection(Listing& listing, std::vector<std::string>& names) {
  const std::size_t n = names.size();
  std::vector<std::int32_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = EquKey(names[i]);
  if (n <= 256) {
    // The exchange sort of the listing's own rule, for the names of banks 0 and 1.
    for (std::size_t o = 0; o < n; ++o) {
      for (std::size_t i = 0; i + 1 < n; ++i) {
        if (keys[i] > keys[o]) {
          std::swap(keys[i], keys[o]);
          std::swap(names[i], names[o]);
        }
      }
    }
  } else {
    // Up to 4096 names of 32 banks: the same ascending order, without the exchange sort's n².
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sortedNames(n);
    std::vector<std::int32_t> sortedKeys(n);
    for (std::size_t i = 0; i < n; ++i) {
      sortedNames[i] = std::move(names[order[i]]);
      sortedKeys[i] = keys[order[i]];
    }
    names = std::move(sortedNames);
    keys = std::move(sortedKeys);
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::string line = names[i] + "                      EQU                      0";
    AppendHexDigits(line, static_cast<std::uint32_t>(keys[i]));
    listing.Both(line + "H");
  }
}

// The addresses that the body treats apart, which depend on the core.
struct CoreAddresses {
  Core core;
  // ORG lines stand always before 0000 and 0004, and on the mid-range core before 2000 and 2100.
  bool IsFixedOrg(std::uint16_t a) const {
    return a == 0x0000 || a == 0x0004 || (core == Core::MidRange && (a == 0x2100 || a == 0x2000));
  }
  // The mid-range words at FF80-FF87 are only a comment in the listing: no ORG line, and no
  // previous entry. On the enhanced core (and beyond byte address FFFF) they are data words.
  bool IsComment(std::uint16_t a) const { return core == Core::MidRange && a >= 0xFF80 && a <= 0xFF87; }
  // The listing leaves stored mid-range words at 2008 out (a second configuration word of the
  // devices of the device list, which their assembler would refuse); on the enhanced core 2008 is
  // program memory.
  bool IsLeftOut(std::uint16_t a) const { return core == Core::MidRange && a == 0x2008; }
  // The configuration word of the mid-range core, which is never a body line.
  bool IsConfig(std::uint16_t a) const { return core == Core::MidRange && a == 0x2007; }
};

// Where the body writes an ORG line, so that every word is assembled at its own address: before
// the first entry written and before every entry whose address is not the one after the previous
// entry's (a gap, a table at 0200H, a bootloader, the EEPROM at 2100H or F000H), and always before
// the core's fixed addresses. Continuity goes by the image's addresses: the two words that a TRIS
// rewrite adds on purpose do not count. An entry that assembles to no word (the empty text of the
// first 0001 word) gets its ORG line by the same test but is not the previous entry of the next
// one. The run's word step follows the same rule to know where a new block starts.
class OrgRule {
 public:
  explicit OrgRule(CoreAddresses addresses) : addresses_(addresses) {}
  bool NeedsOrg(std::uint16_t a) const { return addresses_.IsFixedOrg(a) || !started_ || a != next_; }
  void Written(std::uint16_t a) {
    started_ = true;
    next_ = std::uint32_t{a} + 1;
  }

 private:
  CoreAddresses addresses_;
  bool started_ = false;
  std::uint32_t next_ = 0;  // past FFFF no address follows
};

// The ORG line before the entry at `a`: its 4 digits, and a leading 0 where the first is a letter
// (an assembler reads C000H as a name). All ASCII, so the same bytes in either encoding.
class OrgLine {
 public:
  OrgLine() { std::memcpy(line_, "                         ORG                      ", kPrefix); }
  std::string_view For(std::uint16_t a) {
    std::size_t n = kPrefix;
    if (a >= 0xA000) line_[n++] = '0';
    PutHex4(line_ + n, a);
    n += 4;
    std::memcpy(line_ + n, "H\r\n", 3);
    return {line_, n + 3};
  }

 private:
  static constexpr std::size_t kPrefix = 50;
  char line_[64];
};

// EQU lines for the label targets where no written entry stands (a call into memory the image does
// not hold), so that every label the body uses is defined; in ascending order of address.
void WriteLabelEquLines(Listing& listing, const std::vector<ListingEntry>& entries, const AddressSet& targets,
                        CoreAddresses addresses) {
  AddressSet written;
  for (const ListingEntry& entry : entries) {
    if (!addresses.IsLeftOut(entry.address)) written.Insert(entry.address);
  }
  targets.ForEach([&](std::uint16_t target) {
    if (written.Contains(target)) return;
    std::string line = "LBL";
    AppendHexDigits(line, target, 4);
    line += "                      EQU                      0";
    AppendHexDigits(line, target);
    listing.Both(line + "H");
  });
}

// The body's instruction texts, each made and encoded once. A word's text depends only on its
// kind, its bank (its target for a jump or branch) and its 14 bits, and the register names stay as they are for the whole body, so
// the words of a large image share a few thousand texts. One slot per bank and bits keeps the
// text of the first kind met there; another kind on the same bits (the first 0001 word of a run,
// a data word) is made anew each time. A text is kept with the CR LF that ends its line. A body of
// fewer than 16K words (twice the largest program memory of the 14-bit core) repeats too little
// to pay for the table's 256 KB, whose pages cost more to touch than its texts cost to make; it
// makes every text anew.
class BodyTexts {
 public:
  BodyTexts(const RegisterTables& registers, const ListingFile& encoder, std::size_t entries, bool exactWords)
      : registers_(registers), encoder_(encoder), exactWords_(exactWords) {
    if (entries < 16384) return;
    slots_ = std::make_unique<Slot[]>(2 << 14);
    // Room for every slot's text up front: pages cost only once written, while a growing buffer
    // would copy itself, and fault in fresh pages, at every doubling.
    arena_.reserve(std::size_t{4} << 20);
  }

  // The text in the listing's encoding, and CR LF; valid until the next call.
  std::string_view Get(const ListingEntry& entry) {
    // One slot for each bank bit and 14 bits: a text of another bank, or naming another label,
    // is made anew.
    const std::size_t key = (std::size_t{entry.instruction.bank & 1u} << 14) | (entry.bits & 0x3FFF);
    Slot* slot = slots_ ? &slots_[key] : nullptr;
    if (slot && slot->length != 0 && slot->kind == entry.instruction.kind && slot->bank == entry.instruction.bank &&
        slot->target == entry.instruction.target) {
      return std::string_view(arena_).substr(slot->offset, slot->length);
    }
    utf8_.clear();
    AppendInstructionText(utf8_, entry.instruction, entry.bits, registers_, exactWords_);
    encoded_.clear();
    encoder_.Encode(encoded_, utf8_);
    encoded_ += "\r\n";
    if (!slot || slot->length != 0 || encoded_.size() > 0xFFFF) return encoded_;
    *slot = {static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint16_t>(encoded_.size()),
             entry.instruction.kind, entry.instruction.bank, entry.instruction.target};
    arena_ += encoded_;
    return encoded_;
  }

 private:
  // Empty while its length is 0: a kept text holds at least its CR LF.
  struct Slot {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint8_t kind;
    std::uint8_t bank;
    std::uint16_t target;  // a CALL's, GOTO's or BRA's target: the same bits elsewhere make their text anew
  };
  const RegisterTables& registers_;
  const ListingFile& encoder_;
  bool exactWords_;
  std::unique_ptr<Slot[]> slots_;
  std::string arena_;
  std::string utf8_;
  std::string encoded_;
};

// The fixed start of a body line: in the opa file "B", the address, 20 spaces, the 14 bits and 20
// spaces; in the asm file 25 spaces or "LBL", the address and 18 spaces. All ASCII, so the same
// bytes in either encoding.
class BodyLineStart {
  // The characters '0' and '1' of every 7-bit value, highest bit first.
  static constexpr auto kSevenBits = [] {
    std::array<std::array<char, 7>, 128> table{};
    for (unsigned v = 0; v < 128; ++v) {
      for (unsigned b = 0; b < 7; ++b) table[v][b] = ((v >> (6 - b)) & 1) ? '1' : '0';
    }
    return table;
  }();

 public:
  BodyLineStart() {
    std::memset(opa_, ' ', sizeof opa_);
    opa_[0] = 'B';
    std::memset(asm_, ' ', sizeof asm_);
    std::memcpy(label_, "LBL", 3);
    std::memset(label_ + 3, ' ', sizeof label_ - 3);
  }
  std::string_view Opa(std::uint16_t address, std::uint16_t bits) {
    PutHex4(opa_ + 1, address);
    std::memcpy(opa_ + 25, kSevenBits[(bits >> 7) & 0x7F].data(), 7);
    std::memcpy(opa_ + 32, kSevenBits[bits & 0x7F].data(), 7);
    return {opa_, sizeof opa_};
  }
  std::string_view Asm() const { return {asm_, sizeof asm_}; }
  std::string_view Label(std::uint16_t address) {
    PutHex4(label_ + 3, address);
    return {label_, sizeof label_};
  }

 private:
  char opa_[59];
  char asm_[25];
  char label_[25];
};

void WriteBody(Listing& listing, const std::vector<ListingEntry>& entries, const RunLocals& locals,
               const RegisterTables& registers, bool exactWords) {
  std::size_t trisPosition = 0;
  const auto& tris = locals.TrisAddressList;
  BodyTexts texts(registers, listing.opa, entries.size(), exactWords);
  BodyLineStart start;
  const CoreAddresses addresses{locals.core};
  OrgRule orgRule(addresses);
  OrgLine orgLine;
  // Where entries share an address (INHX8M addresses wrap, records overlap) only the first carries
  // the label: an assembler refuses a label defined twice.
  AddressSet labels = locals.LabelTargetList;
  for (const ListingEntry& entry : entries) {
    const std::uint16_t a = entry.address;
    const bool isTris = trisPosition < tris.size() && tris[trisPosition] == a;
    if (addresses.IsLeftOut(a)) {
      // A TRIS word here still moves the read position on, or every later TRIS word would lose
      // its bank lines.
      if (isTris) ++trisPosition;
      continue;
    }
    if (entry.instruction.kind != kConfigComment) {
      if (orgRule.NeedsOrg(a)) {
        const std::string_view org = orgLine.For(a);
        listing.opa.Append(org);
        listing.asm_.Append(org);
      }
      if (WritesAWord(entry.instruction, exactWords)) orgRule.Written(a);
    }
    const bool bankLines = isTris && IsTrisRewrite(entry.instruction, exactWords);
    if (bankLines) listing.Both(kBank1Line);

    const std::string_view textAndLineEnd = texts.Get(entry);
    listing.opa.Append(start.Opa(a, entry.bits));
    listing.opa.Append(textAndLineEnd);
    if (labels.Contains(a)) {
      labels.Erase(a);
      listing.asm_.Append(start.Label(a));
    } else {
      listing.asm_.Append(start.Asm());
    }
    listing.asm_.Append(textAndLineEnd);

    if (bankLines) listing.Both(kBank0Line);
    if (isTris) ++trisPosition;
  }
}

// A run that stopped at a failure it reported, with the box's title and text.
RunOutcome Stopped(RunFailure failure, const std::string& file, const char* title, const char* text) {
  RunOutcome outcome;
  outcome.kind = RunOutcome::Stopped;
  outcome.failure = failure;
  outcome.file = file;
  outcome.title = title;
  outcome.message = text;
  return outcome;
}

// A file that could not be read or written: the file, the system's reason, and the English line
// that names both.
RunOutcome FileError(RunFailure failure, const std::string& path, const std::string& reason) {
  const char* what = "";
  switch (failure) {
    case RunFailure::InputUnreadable: what = "Cannot read the input file"; break;
    case RunFailure::RegisterFileUnreadable: what = "Cannot read the register file"; break;
    case RunFailure::ListingNotCreated: what = "Cannot create"; break;
    default: what = "Cannot write"; break;
  }
  RunOutcome outcome = Stopped(failure, path, "", "");
  outcome.kind = RunOutcome::FileError;
  outcome.reason = reason;
  outcome.message = std::string(what) + " " + SanitizeUtf8(path) + ": " + reason;
  return outcome;
}

RunOutcome ListingWriteError(const std::string& folder, const std::string& reason) {
  RunOutcome outcome = FileError(RunFailure::ListingNotWritten, folder.empty() ? "." : folder, reason);
  outcome.message = "Cannot write the listing in " + SanitizeUtf8(outcome.file) + ": " + reason;
  return outcome;
}

}  // namespace

RunOutcome Disassembler(const RunRequest& request, RunState& state, UserInterface& ui) {
  const RunOptions& options = request.options;
  RunLocals locals;
  locals.DeviceName = options.Combo1;
  const std::string& deviceName = locals.DeviceName;

  // The input, whole, before anything is created.
  std::string error;
  TextLines input;
  if (!ReadInputLines(request.InputPath, input, error)) {
    return FileError(RunFailure::InputUnreadable, request.InputPath, error);
  }
  // The register file is read now too, so that a missing one touches no listing file.
  const std::string& registerPath = request.RegisterFile;
  std::string registerBytes;
  if (request.BuiltInRegisters) {
    registerBytes = DefaultRegisterFileBytes();
  } else if (!ReadFileBytes(registerPath, registerBytes, error)) {
    return FileError(RunFailure::RegisterFileUnreadable, registerPath, error);
  }
  const TextLines registerFile = SplitLines(DecodeCp932(registerBytes));

  Listing listing(options.encoding);
  const std::string opaPath = request.OutputFolder + "Disassembler.opa";
  const std::string asmPath = request.OutputFolder + "Disassembler.asm";
  // Neither file is replaced unless both can be: a Disassembler.asm that cannot be created must
  // not cost the user the old Disassembler.opa.
  // The input and the register file are the user's: a listing is never written over either.
  for (const std::string& listingPath : {opaPath, asmPath}) {
    for (const std::string& source : {request.InputPath, registerPath}) {
      if (SameFile(listingPath, source)) {
        return FileError(RunFailure::ListingNotCreated, listingPath, "it is the file being read, " + SanitizeUtf8(source));
      }
    }
  }
  // A folder where a listing belongs would only fail the rename at the end of the run.
  for (const std::string& listingPath : {opaPath, asmPath}) {
    struct stat st {};
    if (::stat(listingPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      return FileError(RunFailure::ListingNotCreated, listingPath, std::strerror(EISDIR));
    }
  }
  if (!listing.opa.Create(opaPath)) return FileError(RunFailure::ListingNotCreated, opaPath, listing.opa.error());
  if (!listing.asm_.Create(asmPath)) return FileError(RunFailure::ListingNotCreated, asmPath, listing.asm_.error());

  const std::string subtitle = options.Text1.empty() ? kDefaultSubtitle : options.Text1;
  const std::string includeFileName =
      options.Text2.empty() ? "P" + Utf8Mid(deviceName, 4) + ".inc" : options.Text2;

  if (!LoadRegisterTable(registerFile, deviceName, state.registers)) {
    ui.ReportFailure(kRegisterFailureTitle, kRegisterFailureText);
    if (!listing.Close(request.OutputFolder)) return ListingWriteError(request.OutputFolder, listing.error());
    return Stopped(RunFailure::NoRegisterSection, registerPath, kRegisterFailureTitle, kRegisterFailureText);
  }

  for (const std::string& line : kHeader) listing.Both(line);
  // Control characters would break the header's lines; the values themselves stay as they are.
  listing.Both("                         TITLE                       \"<" +
               ReplaceControlCharacters(SanitizeUtf8(request.InputPath)) + ">\"");
  listing.Both("                         SUBTITLE                    \"<" +
               ReplaceControlCharacters(subtitle) + ">\"");
  listing.Both("                         LIST                        P=" +
               ReplaceControlCharacters(Utf8Mid(deviceName, 4)));
  listing.Both("                         INCLUDE                     \"" +
               ReplaceControlCharacters(includeFileName) + "\"");
  listing.Both("");

  // The layout: INHX16 when it is selected or "PICEE" is ticked.
  const int fileType = (options.FileT1 || options.Check4) ? 1 : 0;

  locals.core = CoreOf(deviceName);
  std::vector<ListingEntry> entries;
  entries.reserve(input.size() * 8);
  std::size_t failedLine = 0;
  // The body's ORG lines, followed here already: what PCLATH holds is forgotten where one starts a
  // new block. The mid-range words at 2007 and 2008 are never written as body lines.
  const CoreAddresses addresses{locals.core};
  OrgRule blocks(addresses);
  const WalkResult walked =
      WalkHexRecords(input, LayoutOf(fileType, options.Check4),
                     [&](std::uint16_t address, std::uint16_t bits, bool beyond16Bits) {
                       locals.beyond16Bits = beyond16Bits;
                       const bool comment = addresses.IsComment(address) && !beyond16Bits;
                       const bool inBody = !comment && !addresses.IsLeftOut(address) && !addresses.IsConfig(address);
                       if (inBody && blocks.NeedsOrg(address)) locals.pages.Forget();
                       DecodeResult decoded = DecodeWord(address, bits, state, locals, options, ui);
                       if (decoded.store) {
                         entries.push_back({address, bits, decoded.instruction});
                         if (inBody && WritesAWord(decoded.instruction, options.exactWords)) blocks.Written(address);
                       } else {
                         listing.Both(std::string(28, ' ') + decoded.configLine);
                       }
                     },
                     AddressRulesFor(locals.core), &failedLine);
  if (walked != WalkResult::Completed) {
    const FailureText failure = WalkFailureText(walked);
    ui.ReportFailureAtLine(failedLine, failure.title, failure.text);
    if (!listing.Close(request.OutputFolder)) return ListingWriteError(request.OutputFolder, listing.error());
    RunOutcome stopped = Stopped(RunFailure::HexRecords, request.InputPath, failure.title, failure.text);
    stopped.line = failedLine;
    return stopped;
  }

  listing.Both(";  ＭＥＳＳＡＧＥ ：" + std::to_string(state.MessageCount));
  listing.Both(";  ＥＲＲＯＲ     ：" + std::to_string(state.ErrorCount));
  if (!locals.ConfigLineWritten) {
    state.OscillatorName = OscillatorNameFrom(options, state.OscillatorName);
    listing.Both(std::string(28, ' ') + ComposeConfigLine(options, deviceName, state.OscillatorName));
  }
  WriteEquSection(listing, locals.UserRegisterList);
  WriteLabelEquLines(listing, entries, locals.LabelTargetList, addresses);
  listing.Both("");
  WriteBody(listing, entries, locals, state.registers, options.exactWords);
  listing.Both(kEndLine);

  if (!listing.Close(request.OutputFolder)) {
    return FileError(RunFailure::ListingNotWritten, listing.opa.ok() ? asmPath : opaPath, listing.error());
  }
  RunOutcome completed;
  completed.deviceName = deviceName;
  completed.listingPath = asmPath;
  return completed;
}

}  // namespace hitaki
