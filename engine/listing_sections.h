// The listing's lines around the body: the header, the counts, the __CONFIG line, the EQU lines.
#pragma once

#include <string>
#include <vector>

#include "listing.h"
#include "tracker.h"

namespace hitaki {

// The header: the fixed lines, then TITLE (the input's path), SUBTITLE, LIST and INCLUDE from the
// window's options, and an empty line.
void WriteHeader(Listing& listing, const std::string& inputPath, const RunOptions& options);

inline constexpr const char* kEndLine = "                         END";

// The EQU lines of the default-named registers, in ascending order of address.
void WriteEquSection(Listing& listing, std::vector<std::string>& names);

// A configuration word's __CONFIG line, which goes into the header at once; apart from the word
// step, which stays small.
void WriteConfigLine(Listing& listing, const std::string& configLine);

// EQU lines for the label targets where no written entry stands (a call into memory the image does
// not hold), so that every label the body uses is defined; in ascending order of address.
// `written`: the addresses of the entries that have a body line (every stored word but those left
// out), which the word step collects.
void WriteLabelEquLines(Listing& listing, const AddressSet& written, const AddressSet& targets);

}  // namespace hitaki
