// Register names for devices beyond the built-in list, taken from an assembler include file of the
// chip maker's format (gputils ships them as p16f877a.inc and so on) and appended to the register
// file as one new section.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device_list.h"
#include "text_codec.h"

namespace hitaki {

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
};

// The section's name from the include file's name (a path is allowed): the name without its
// leading "p" and its ".inc" (either case), upper-cased, so "p16f877a.inc" gives "16F877A". Empty
// when nothing is left or the rest is not printable ASCII without spaces.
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
  enum Kind { Added, Refused, FileError } kind = Added;
  std::string message;  // for Added, a line saying what was added; otherwise the reason
};

// Reads the include file and the register file, refuses a device whose section is already there,
// and writes the register file anew with the section appended (atomically, so a failed write
// leaves the old file whole). With `startingContents` given, a register file that is missing or
// has zero bytes starts from them (the default file's built-in sections); without, it must exist.
// A file that cannot be read or written is a FileError; a header without registers to take, or a
// device already present, is Refused; either way nothing is written.
ImportOutcome ImportHeaderIntoRegisterFile(const std::string& headerPath,
                                           const std::string& registerFilePath,
                                           std::string_view startingContents = {});

}  // namespace hitaki
