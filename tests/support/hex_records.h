// Intel HEX records for the tests: made from words, and read back into bytes, independently of
// the program's own reader.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hitaki::test {

// One INHX8M data record of `words` from word address `wordAddress`, without its line end.
// `spoilChecksum` makes its checksum wrong.
inline std::string Inhx8mRecord(unsigned wordAddress, const std::vector<unsigned>& words,
                                bool spoilChecksum = false) {
  std::vector<unsigned> bytes = {static_cast<unsigned>(words.size() * 2), ((wordAddress * 2) >> 8) & 0xFF,
                                 (wordAddress * 2) & 0xFF, 0};
  for (const unsigned w : words) {
    bytes.push_back(w & 0xFF);
    bytes.push_back((w >> 8) & 0xFF);
  }
  unsigned sum = 0;
  std::string line = ":";
  char pair[3];
  for (const unsigned b : bytes) {
    sum += b;
    std::snprintf(pair, sizeof pair, "%02X", b);
    line += pair;
  }
  unsigned checksum = (256 - sum % 256) % 256;
  if (spoilChecksum) checksum ^= 0x01;
  std::snprintf(pair, sizeof pair, "%02X", checksum);
  return line + pair;
}

// The data of an Intel HEX text as the assembler wrote it: data position -> byte. Extended
// address records (INHX32) move the position; in the INHX16 layout (`wordRecords`) a record
// counts words, so it holds twice its count in bytes.
inline std::map<unsigned, unsigned> HexBytes(const std::string& text, bool wordRecords = false) {
  std::map<unsigned, unsigned> bytes;
  std::istringstream in(text);
  std::string line;
  unsigned upper = 0;
  const unsigned scale = wordRecords ? 2 : 1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 11 || line[0] != ':') continue;
    const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
    const unsigned address = std::stoul(line.substr(3, 4), nullptr, 16);
    const unsigned type = std::stoul(line.substr(7, 2), nullptr, 16);
    if (type == 4) upper = std::stoul(line.substr(9, 4), nullptr, 16) << 16;
    if (type != 0) continue;
    for (unsigned i = 0; i < count * scale; ++i) {
      bytes[upper + address * scale + i] = std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16);
    }
  }
  return bytes;
}

}  // namespace hitaki::test
