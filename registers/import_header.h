// Register names for devices beyond the built-in list, taken from an assembler include file of the
// chip maker's format (gputils ships them as p16f877a.inc and so on) and appended to the register
// file as one new section.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "device_list.h"
#include "file_io.h"
#include "text_codec.h"

namespace hitaki {

// The most bytes read of an include file: the largest of gputils' is some 100 KB, so a file
// beyond this is no include file (a sparse file of 64 GB would cost memory and minutes).
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{16} << 20;

// The section that an include file gives: its section line and register lines (UTF-8, no line ends).
struct HeaderSection {
  std::string sectionLine;                 // "DEVICE=P16F877A"
  std::vector<std::string> registerLines;  // laid out by RegisterLine
  std::size_t fromHeader = 0;              // register lines taken from the header, in its order
  std::size_t mirrored = 0;                // core registers added in the further banks after them
  Core core = Core::MidRange;              // the device's core, by its name
  unsigned banks = 2;                      // the banks the section covers
  std::size_t skippedNames = 0;            // register lines skipped: their name is no identifier
  std::size_t firstSkippedLine = 0;        // the first of them in the header, from 1
  // Register lines skipped because the register file or the listing reads their name otherwise
  // (ReadElsewhere): the name and its line in the header, from 1.
  struct Skipped {
    std::string name;
    std::size_t line;
  };
  std::vector<Skipped> readOtherwise;
};

// True when the register file or the listing would read `name` as something other than a
// register: a name that begins "DEVICE" ends the section when the register file is read again; "A"
// and 2 or 3 hexadecimal digits is a default register name and "LBL" and 4 a label of the listing;
// an instruction of any core, an assembler directive or operator, and W and F, which the listing's
// operands use, mean that to an assembler (in any case). Such a name would make one name mean two
// things, or end the section early and lose the registers after it.
bool ReadElsewhere(std::string_view name);

// The section's name from the include file's name (a path is allowed): the name without its
// leading "p" and its ".inc" (either case), upper-cased, so "p16f877a.inc" gives "16F877A". Empty
// when nothing is left or "PIC" and the rest is no device name (IsDeviceName).
std::string SectionNameFromHeaderName(std::string_view headerPath);

// Reads the "Register Files" part of a decoded include file: the lines from the one that begins
// ";----- Register Files" up to the next one that begins ";-----" and does not name a bank. Takes
// each "NAME EQU H'XXXX'" line at H'0000' to H'0FFF' (banks 0 to 31) in file order whose NAME is
// an assembler identifier (letters, digits and "_", not beginning with a digit); the others are
// skipped and counted. For a device
// of the mid-range core it then adds INDF, PCL, STATUS, FSR, PCLATH and INTCON at their address in
// banks 1 (+80H), and 2 and 3 (+100H, +180H) when the header names a register from 0100 up, where
// the header leaves that address unnamed, because an operand is named by its bank's address. The
// enhanced core names its core registers through bank 0 in every bank, so nothing is added for
// it. Fails, with the reason in `error` (naming the file and, where it can, the line), when the
// part is missing, names no register at 0000 to 0FFF, holds a name too long for the register
// line's layout, or names a register beyond the 4 banks of a device that its name gives the
// mid-range core (a PIC18 header, for one).
bool ReadHeaderSection(const TextLines& header, std::string_view headerPath, HeaderSection& section,
                       std::string& error);


// The register file's bytes with the section appended: the existing bytes kept as they are, made
// to end in CR LF, then the section line and its register lines in code page 932, each ended by
// CR LF.
std::string AppendSection(std::string registerFileBytes, const HeaderSection& section);

// What importing an include file into a register file came to.
struct ImportOutcome {
  enum Kind {
    Added,      // the section was appended to the register file
    Refused,    // nothing to take, or the device is there already: `message` says why
    FileError,  // a file cannot be read or written: `message` says which and why
    InMemory,   // a run's import that left the register file as it was: `section` is the run's alone
  } kind = Added;
  std::string message;  // Added and InMemory: a line saying what was taken (and why the file was
                        // left); otherwise the reason
  std::string section = {};  // Added and InMemory: the section as the register file holds it (code
                             // page 932, CR LF), the section line first
  // FileError: the file that could not be read or written, whether it was being written, and why.
  std::string file = {};
  bool writing = false;
  FileReason reason = {};
};

// How an import may write the register file.
enum class RegisterFileWrite {
  // The file that the user named (--import-registers, the window's import): a symbolic link is
  // followed to the user's file, whose permissions the new file keeps.
  Named,
  // A run's own import: only when the name itself is a regular file of the user's own whose mode
  // lets the user write it (ReadOwnWritableFile), and only while the name still is that file. Any
  // other file is left as it is and the section is the run's alone (InMemory).
  OwnFileOnly,
};

// A run's import where there is no register file to write (no program folder: HOME unset or not
// writable): the include file's section for this run alone (InMemory), the message ending in
// `why` it is not kept. A header that cannot be read is a FileError, one without registers to take
// Refused.
ImportOutcome ImportHeaderForThisRun(const std::string& headerPath, const std::string& why);

// Reads the include file and the register file, refuses a device whose section is already there,
// and writes the register file anew with the section appended (atomically, so a failed write
// leaves the old file whole). With `startingContents` given, a register file that is missing or
// has zero bytes starts from them (the default file's built-in sections); without, it must exist.
// A file that cannot be read or written is a FileError; a header without registers to take, or a
// device already present, is Refused; either way nothing is written.
ImportOutcome ImportHeaderIntoRegisterFile(const std::string& headerPath,
                                           const std::string& registerFilePath,
                                           std::string_view startingContents = {},
                                           RegisterFileWrite how = RegisterFileWrite::Named);

}  // namespace hitaki
