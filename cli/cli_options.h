// hitaki-cli's options as one table: it gives the parser its getopt_long list, --help its lines,
// the bash completion its words and the tests their check of the manual.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace hitaki {

enum class CliOptionId {
  Device,
  Format,
  Picee,
  Osc,
  CodeProtect,
  PowerReset,
  Wdt,
  Subtitle,
  Include,
  Config,
  OutputDir,
  RegisterFile,
  Encoding,
  LineEnds,
  ExactWords,
  ImportRegisters,
  HeaderDir,
  ListDevices,
  Help,
  Version,
};

// What an option's value is; also what the completion offers for it.
enum class CliValue {
  None,    // a switch: a value given to it is bad usage
  Text,    // free text, nothing to offer
  Choice,  // one of `choices`
  Device,  // a device name: the device list is offered, any name is taken
  Folder,  // a folder
  File,    // a file
  Header,  // a chip maker's include file (*.inc)
};

struct CliOption {
  CliOptionId id;
  const char* name;        // without the leading "--"
  char shortName;          // 0 for none
  CliValue value;
  const char* valueName;   // as --help shows the value: "NAME", "inhx8m|inhx16"
  const char* choices;     // for CliValue::Choice: the values, separated by spaces
  bool runOnly;            // only a run reads it, so it does not go with --import-registers
  const char* help;        // --help's text; "\n" breaks a line
};

inline constexpr std::array<CliOption, 20> kCliOptions = {{
    {CliOptionId::Device, "device", 0, CliValue::Device, "NAME", nullptr, true,
     "device, as typed into the device box (default: the settings\nfile's device, else PIC16F84)"},
    {CliOptionId::Format, "format", 0, CliValue::Choice, "inhx8m|inhx16|inhx32", "inhx8m inhx16 inhx32", true,
     "layout of the HEX file (default: the settings file's, else\ninhx8m); inhx32 (gpasm -a inhx32) is read by the "
     "inhx8m\nreader, which follows INHX32's address records"},
    {CliOptionId::Picee, "picee", 0, CliValue::None, nullptr, nullptr, true,
     "the input is a plain dump of 4-digit hex words"},
    {CliOptionId::Osc, "osc", 0, CliValue::Choice, "LP|XT|HS|RC|none", "LP XT HS RC none", true,
     "oscillator option, in any case (default: the settings file's,\nelse LP)"},
    {CliOptionId::CodeProtect, "code-protect", 0, CliValue::None, nullptr, nullptr, true, "tick Code Protect"},
    {CliOptionId::PowerReset, "power-reset", 0, CliValue::None, nullptr, nullptr, true, "tick Power Reset Enable"},
    {CliOptionId::Wdt, "wdt", 0, CliValue::None, nullptr, nullptr, true, "tick WDT"},
    {CliOptionId::Subtitle, "subtitle", 0, CliValue::Text, "TEXT", nullptr, true, "text of the SUBTITLE line"},
    {CliOptionId::Include, "include", 0, CliValue::Text, "NAME", nullptr, true, "file name of the INCLUDE line"},
    {CliOptionId::Config, "config", 0, CliValue::Choice, "window|file", "window file", true,
     "for a configuration word in the input: take the options given\nhere (window) or the word's own bits (file, "
     "the default)"},
    {CliOptionId::OutputDir, "output-dir", 0, CliValue::Folder, "DIR", nullptr, true,
     "folder of the two listing files (default: the input's folder)"},
    {CliOptionId::RegisterFile, "register-file", 0, CliValue::File, "PATH", nullptr, false,
     "register file (default: INC.INC in the program's folder)"},
    {CliOptionId::Encoding, "encoding", 0, CliValue::Choice, "cp932|utf-8", "cp932 utf-8", true,
     "encoding of both listing files (default: cp932); utf-8\nhas no byte-order mark"},
    {CliOptionId::LineEnds, "line-ends", 0, CliValue::Choice, "crlf|lf", "crlf lf", true,
     "line ends of both listing files (default: crlf)"},
    {CliOptionId::ExactWords, "exact-words", 0, CliValue::None, nullptr, nullptr, true,
     "write a word that the assemblers would not both write back\nfrom its text (ignored bits such as 3FFF read as "
     "ADDLW 0FFH,\nCLRW, TRIS) as DW with its text as a comment, so that the\nlisting reassembles to the image bit "
     "for bit"},
    {CliOptionId::ImportRegisters, "import-registers", 0, CliValue::Header, "HEADER", nullptr, false,
     "append the registers of a chip maker's include file\n(e.g. /usr/share/gputils/header/p16f877a.inc) to the\n"
     "register file as a new section (DEVICE=P16F877A), then\nstop; takes no INPUT and no other option but\n"
     "--register-file. A device that already has a section is\nrefused."},
    {CliOptionId::HeaderDir, "header-dir", 0, CliValue::Folder, "DIR", nullptr, true,
     "folder of the chip maker's include files, from which a run\nimports the section of a device that has none in the\n"
     "register file (default: the settings file's HeaderDir=,\nelse $HITAKI_HEADER_DIR, else /usr/share/gputils/header)"},
    {CliOptionId::ListDevices, "list-devices", 0, CliValue::None, nullptr, nullptr, false,
     "print the device names a run takes as they are: the register\nfile's sections and the include files of the header folder"},
    {CliOptionId::Help, "help", 'h', CliValue::None, nullptr, nullptr, false, "print this text and exit"},
    {CliOptionId::Version, "version", 0, CliValue::None, nullptr, nullptr, false, "print the version and exit"},
}};

// The option that `given` names ("--device", "--dev", "-h"; a value after "=" is ignored), as the
// parser resolves it: an exact name, else the one name it begins; nothing when it names none or
// more than one.
const CliOption* FindCliOption(std::string_view given);

// The option lines of --help, one block per row of the table.
std::string CliOptionsHelp();

// The bash completion script for hitaki-cli.
std::string CliCompletionScript();

}  // namespace hitaki
