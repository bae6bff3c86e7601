/*
 * Writes the listing's sections around the body. WriteHeader emits the fixed lines, then the
 * TITLE, SUBTITLE, LIST and INCLUDE directives. WriteEquSection orders the collected register
 * names by the hexadecimal value read from each name and writes one EQU line per name.
 * WriteLabelEquLines defines each label target that no written entry covers. Every line goes
 * through Listing::Both.
 */
#include "listing_sections.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "hex_text.h"
#include "hitaki_version.h"
#include "text_codec.h"

namespace hitaki {

namespace {

// The fixed lines that open every header, written in this order before the directives.
const std::string kHeader[] = {
    std::string(";ＰＩＣマイコン用 逆アセンブラー 鶲（Hitaki) ver") + kVersionPadded,
    ";  Hitaki: a disassembler for PIC10/12/16 (baseline, mid-range and enhanced cores), Linux edition",
    ";  Written and maintained by the Hitaki developers",
    ";※注意①:本ソフトの使用によっていかなる損害が生じても作者はその責任を負いません｡",
    ";※注意②:このソフトは完璧なものではありません．",
};
constexpr const char* kDefaultSubtitle = "制作者：鶲";
// The EQU key: the name from its 2nd character on, read as hexadecimal.
std::int32_t EquKey(const std::string& name) { return ReadAsHex(Utf8Mid(name, 2)); }

}  // namespace

void WriteEquSection(Listing& listing, std::vector<std::string>& names) {
  const std::size_t n = names.size();
  std::vector<std::int32_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = EquKey(names[i]);
  // Both branches leave names and keys index-aligned, which the output loop below relies on.
  if (n <= 256) {
    // The exchange sort of the listing's own rule, for the names of banks 0 and 1.
    for (std::size_t o = 0; o < n; ++o) {
      for (std::size_t i = 0; i + 1 < n; ++i) {
        if (keys[i] > keys[o]) {
          // Swapping names and keys together keeps each name paired with the key it was read from.
          std::swap(keys[i], keys[o]);
          std::swap(names[i], names[o]);
        }
      }
    }
  } else {
    // Up to 4096 names of 32 banks: the same ascending order, without the exchange sort's n².
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // Sorting indices rather than strings moves each name only once; the stable sort keeps names
    // with equal keys in their input order.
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
    // The key follows as hexadecimal digits after the literal 0 and is closed by H.
    std::string line = names[i] + "                      EQU                      0";
    AppendHexDigits(line, static_cast<std::uint32_t>(keys[i]));
    listing.Both(line + "H");
  }
}

[[gnu::noinline]] void WriteConfigLine(Listing& listing, const std::string& configLine) {
  listing.Both(std::string(28, ' ') + configLine);
}

void WriteLabelEquLines(Listing& listing, const AddressSet& written, const AddressSet& targets) {
  targets.ForEach([&](std::uint16_t target) {
    // A target that has a body line gets its label there, so an EQU here would define it a second
    // time.
    if (written.Contains(target)) return;
    std::string line = "LBL";
    AppendHexDigits(line, target, 4);
    line += "                      EQU                      0";
    AppendHexDigits(line, target);
    listing.Both(line + "H");
  });
}

void WriteHeader(Listing& listing, const std::string& inputPath, const RunOptions& options) {
  const std::string& deviceName = options.deviceName;
  const std::string subtitle = options.subtitle.empty() ? kDefaultSubtitle : options.subtitle;
  // Empty options fall back to the default subtitle, and to "P" plus the device name from its 4th
  // character on plus ".inc".
  const std::string includeFileName = options.includeFileName.empty() ? "P" + Utf8Mid(deviceName, 4) + ".inc" : options.includeFileName;
  for (const std::string& line : kHeader) listing.Both(line);
  // Control characters would break the header's lines; the values themselves stay as they are.
  listing.Both("                         TITLE                       \"<" +
               ReplaceControlCharacters(SanitizeUtf8(inputPath)) + ">\"");
  listing.Both("                         SUBTITLE                    \"<" + ReplaceControlCharacters(subtitle) + ">\"");
  // LIST takes the same part of the device name as the default include file.
  listing.Both("                         LIST                        P=" + ReplaceControlCharacters(Utf8Mid(deviceName, 4)));
  listing.Both("                         INCLUDE                     \"" + ReplaceControlCharacters(includeFileName) + "\"");
  listing.Both("");
}

}  // namespace hitaki
