/*
 * Builds seeded program images for the benchmarks and writes them as HEX or PICEE text. One
 * Random, seeded by the caller, feeds the instruction generators. GenerateImage chooses by size
 * which Append helpers fill a vector of ImageRecord, each holding up to eight consecutive words.
 * FormatImage turns each record into one line and appends a closing line, and GenerateInput chains
 * the two. Every word is drawn from that one Random in a fixed order of calls, so a size and seed
 * always give the same bytes, and adding, removing or reordering a draw changes every later word.
 */
#include "bench_inputs.h"

#include <cstdio>
#include <random>

namespace hitaki::bench {
namespace {

constexpr std::uint16_t kConfigAddress = 0x2007;
constexpr std::uint16_t kEepromAddress = 0x2100;
constexpr std::size_t kEepromWords = 64;
constexpr std::size_t kWordsPerRecord = 8;
constexpr std::size_t kLargestRecords = 32766;  // with the end-of-file record, 32,767 lines

// std::mt19937 gives the same numbers on every platform; the distributions of <random> do not,
// so numbers are cut out of its output by hand.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // The remainder of the engine's raw 32-bit output, in 0 to n-1; n must be nonzero.
  unsigned Below(unsigned n) { return static_cast<unsigned>(engine_() % n); }

 private:
  std::mt19937 engine_;
};

// One valid 14-bit instruction. CALL and GOTO make a fifth of the words, so labels are dense;
// TRIS words and bank switches come often enough that every image of 1K words has many.
std::uint16_t RandomInstruction(Random& random, unsigned targetLimit) {
  // pick and f are drawn before any branch, even where f goes unused, so each instruction starts
  // with the same two draws.
  const unsigned pick = random.Below(100);
  const unsigned f = random.Below(128);
  if (pick < 20) {
    // pick 0-19 is the CALL/GOTO fifth. The target stays below targetLimit, so Tiny's limit of 8
    // keeps jumps inside its own 8 words, and 2048 fits the low 11 bits.
    return static_cast<std::uint16_t>((random.Below(2) ? 0x2800 : 0x2000) | random.Below(targetLimit));
  }
  if (pick < 22) return static_cast<std::uint16_t>(0x0065 + random.Below(3));  // TRIS PORTA/B/C
  if (pick < 24) return random.Below(2) ? 0x1683 : 0x1283;                      // BSF/BCF STATUS,RP0
  if (pick < 50) {
    // Byte-oriented file operations 02xx-0Fxx, CLRF, MOVWF.
    const unsigned op = 2 + random.Below(16);
    // op runs over the 16 values 2-17: 2-15 are file operations with a random bit 7, and 16 and 17
    // become CLRF and MOVWF, so each of the 16 outcomes has a 1/16 share.
    if (op == 16) return static_cast<std::uint16_t>(0x0180 | f);
    if (op == 17) return static_cast<std::uint16_t>(0x0080 | f);
    return static_cast<std::uint16_t>((op << 8) | (random.Below(2) << 7) | f);
  }
  if (pick < 70) {
    // Four choices in bits 10-11, a bit number 0-7 in bits 7-9, and the register f.
    return static_cast<std::uint16_t>(0x1000 | (random.Below(4) << 10) | (random.Below(8) << 7) | f);
  }
  if (pick < 92) {
    // Literal operations 30xx-3Fxx; 3Bxx is no instruction.
    unsigned high = 0x30 + random.Below(16);
    // 3B is folded onto 30, so the 30 row comes up in 2 of 16 draws.
    if (high == 0x3B) high = 0x30;
    return static_cast<std::uint16_t>((high << 8) | random.Below(256));
  }
  // pick 92-99 takes one of these fixed words.
  constexpr std::uint16_t kControl[] = {0x0000, 0x0008, 0x0009, 0x0062, 0x0063, 0x0064, 0x0100};
  return kControl[random.Below(sizeof kControl / sizeof kControl[0])];
}

// One valid word of the enhanced core: the mid-range mix with the enhanced literal rows in place of
// the mid-range ones, and MOVLB, MOVLP, BRA, the FSR instructions and the shifts among them.
std::uint16_t RandomEnhancedInstruction(Random& random) {
  const unsigned pick = random.Below(100);
  const unsigned f = random.Below(128);
  if (pick < 15) return static_cast<std::uint16_t>((random.Below(2) ? 0x2800 : 0x2000) | random.Below(2048));
  if (pick < 20) return static_cast<std::uint16_t>(0x3200 | random.Below(512));  // BRA
  if (pick < 24) return static_cast<std::uint16_t>(0x0020 | random.Below(32));   // MOVLB
  if (pick < 26) return static_cast<std::uint16_t>(0x3180 | random.Below(128));  // MOVLP
  if (pick < 29) return static_cast<std::uint16_t>(0x0010 | random.Below(16));   // MOVIW/MOVWI ++FSRn ...
  if (pick < 32) return static_cast<std::uint16_t>(0x3F00 | random.Below(256));  // MOVIW/MOVWI k[FSRn]
  if (pick < 34) return static_cast<std::uint16_t>(0x3100 | random.Below(128));  // ADDFSR
  if (pick < 55) {
    // Byte-oriented file operations 02xx-0Fxx, the shifts and carry operations, CLRF, MOVWF.
    constexpr unsigned kOps[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                 0x0C, 0x0D, 0x0E, 0x0F, 0x35, 0x36, 0x37, 0x3B, 0x3D};
    // 21 outcomes for the 19 table rows plus two: 19 becomes CLRF and 20 becomes MOVWF.
    const unsigned op = random.Below(21);
    if (op == 19) return static_cast<std::uint16_t>(0x0180 | f);
    if (op == 20) return static_cast<std::uint16_t>(0x0080 | f);
    return static_cast<std::uint16_t>((kOps[op] << 8) | (random.Below(2) << 7) | f);
  }
  if (pick < 75) {
    return static_cast<std::uint16_t>(0x1000 | (random.Below(4) << 10) | (random.Below(8) << 7) | f);
  }
  if (pick < 92) {
    constexpr unsigned kLiterals[] = {0x30, 0x34, 0x38, 0x39, 0x3A, 0x3C, 0x3E};
    return static_cast<std::uint16_t>((kLiterals[random.Below(7)] << 8) | random.Below(256));
  }
  constexpr std::uint16_t kControl[] = {0x0000, 0x0001, 0x0008, 0x0009, 0x000A, 0x000B,
                                        0x0062, 0x0063, 0x0064, 0x0103};
  return kControl[random.Below(sizeof kControl / sizeof kControl[0])];
}

void AppendEnhancedImage(std::vector<ImageRecord>& image, Random& random) {
  // 4096 records of 8 words fill word addresses 0000-7FFF with no gap.
  for (std::size_t first = 0; first < 0x8000; first += kWordsPerRecord) {
    ImageRecord record{static_cast<std::uint16_t>(first), {}};
    for (std::size_t k = 0; k < kWordsPerRecord; ++k) record.words.push_back(RandomEnhancedInstruction(random));
    image.push_back(std::move(record));
  }
  // Four ID words at 8000, then two configuration words at 8007 and 8008. Of those two, only the
  // low 5 bits of the first are random.
  image.push_back({0x8000, {0x3FFF, 0x0102, 0x0304, 0x3FFF}});
  image.push_back({0x8007, {static_cast<std::uint16_t>(0x3FE0 | random.Below(32)), 0x3EFF}});
  // 32 records of 8 random bytes, covering F000-F0FF.
  for (std::size_t first = 0; first < 256; first += kWordsPerRecord) {
    ImageRecord record{static_cast<std::uint16_t>(0xF000 + first), {}};
    for (std::size_t k = 0; k < kWordsPerRecord; ++k) record.words.push_back(static_cast<std::uint16_t>(random.Below(256)));
    image.push_back(std::move(record));
  }
}

// The word a generated image holds at `address`.
std::uint16_t WordAt(std::uint16_t address, Random& random, unsigned targetLimit) {
  // The configuration word keeps its upper bits set, and only its low 4 bits are random. The
  // EEPROM range 2100-213F holds bytes 00-FF. Any other address gets an instruction, so
  // targetLimit must be nonzero there.
  if (address == kConfigAddress) return static_cast<std::uint16_t>(0x3FF0 | random.Below(16));
  if (address >= kEepromAddress && address < kEepromAddress + kEepromWords) {
    return static_cast<std::uint16_t>(random.Below(256));
  }
  return RandomInstruction(random, targetLimit);
}

void AppendProgram(std::vector<ImageRecord>& image, std::size_t words, unsigned targetLimit, Random& random) {
  for (std::size_t first = 0; first < words; first += kWordsPerRecord) {
    ImageRecord record{static_cast<std::uint16_t>(first), {}};
    // The last record is short when words is not a multiple of 8. Every size passed here is a
    // multiple of 8.
    for (std::size_t k = 0; k < kWordsPerRecord && first + k < words; ++k) {
      record.words.push_back(WordAt(static_cast<std::uint16_t>(first + k), random, targetLimit));
    }
    image.push_back(std::move(record));
  }
}

void AppendConfigAndEeprom(std::vector<ImageRecord>& image, Random& random) {
  // The 0 target limit never reaches Below, because WordAt answers the configuration and EEPROM
  // addresses before it calls RandomInstruction.
  image.push_back({kConfigAddress, {WordAt(kConfigAddress, random, 0)}});
  for (std::size_t first = 0; first < kEepromWords; first += kWordsPerRecord) {
    ImageRecord record{static_cast<std::uint16_t>(kEepromAddress + first), {}};
    for (std::size_t k = 0; k < kWordsPerRecord; ++k) {
      record.words.push_back(WordAt(static_cast<std::uint16_t>(record.address + k), random, 0));
    }
    image.push_back(std::move(record));
  }
}

// The word address of an INHX8M byte address: the 4 digits read as an unsigned number, halved.
std::uint16_t WordAddressOfByteAddress(std::uint16_t byteAddress) { return byteAddress / 2; }

// Builds one HEX line in place: ':' first, then each Byte as two hex digits while summing it. End
// must come once, after the last Byte.
class HexLine {
 public:
  explicit HexLine(std::string& out) : out_(out) { out_ += ':'; }
  void Byte(unsigned b) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b & 0xFF);
    out_ += buf;
    sum_ += b;
  }
  void End() {
    char buf[5];
    // The checksum is the two's complement of the sum's low byte. For the end record's bytes 00 00
    // 00 01 the sum is 1, which gives FF.
    std::snprintf(buf, sizeof buf, "%02X\r\n", (256 - (sum_ & 0xFF)) & 0xFF);
    out_ += buf;
  }

 private:
  std::string& out_;
  unsigned sum_ = 0;
};

}  // namespace

std::vector<ImageRecord> GenerateImage(InputSize size, std::uint32_t seed) {
  Random random(seed);
  std::vector<ImageRecord> image;
  switch (size) {
    case InputSize::Tiny:
      AppendProgram(image, 8, 8, random);
      break;
    case InputSize::Words1K:
      AppendProgram(image, 1024, 1024, random);
      AppendConfigAndEeprom(image, random);
      break;
    case InputSize::Words8K:
      AppendProgram(image, 8192, 2048, random);
      AppendConfigAndEeprom(image, random);
      break;
    case InputSize::Enhanced32K:
      AppendEnhancedImage(image, random);
      break;
    case InputSize::Largest:
      image.reserve(kLargestRecords);
      for (std::size_t i = 0; i < kLargestRecords; ++i) {
        // i*16 wraps at 16 bits. Record 4096 gets byte address 10000, which becomes 0000, so word
        // addresses cycle through 0000-7FF8 every 4096 records, and the configuration and EEPROM
        // addresses inside each cycle get their special words.
        const auto byteAddress = static_cast<std::uint16_t>(i * kWordsPerRecord * 2);
        ImageRecord record{WordAddressOfByteAddress(byteAddress), {}};
        for (std::size_t k = 0; k < kWordsPerRecord; ++k) {
          record.words.push_back(WordAt(static_cast<std::uint16_t>(record.address + k), random, 2048));
        }
        image.push_back(std::move(record));
      }
      break;
  }
  return image;
}

std::string FormatImage(const std::vector<ImageRecord>& image, InputLayout layout) {
  std::string out;
  // 45 characters is one 8-word INHX8M line: 1 + 2 + 4 + 2 + 32 + 2 + 2.
  out.reserve(image.size() * 45 + 16);
  for (const ImageRecord& record : image) {
    if (layout == InputLayout::Picee) {
      char buf[5];
      for (const std::uint16_t word : record.words) {
        std::snprintf(buf, sizeof buf, "%04X", word);
        out += buf;
      }
      out += "\r\n";
      continue;
    }
    const bool bytes = layout == InputLayout::Inhx8m || layout == InputLayout::Inhx32;
    // An extended linear address record goes before the first record and wherever bit 15 of the
    // word address changes. Byte addresses are twice the word addresses, so their upper 16 bits
    // are address >> 15, which is 0001 for a record at 8000.
    if (layout == InputLayout::Inhx32 && (&record == &image.front() || (record.address >> 15) != ((&record - 1)->address >> 15))) {
      // The extended linear address record: the upper 16 bits of the byte addresses that follow.
      HexLine upper(out);
      for (const unsigned b : {2u, 0u, 0u, 4u, 0u, static_cast<unsigned>(record.address >> 15)}) upper.Byte(b);
      upper.End();
    }
    HexLine line(out);
    // The byte layouts double the word address and cut it to 16 bits (word 8000 becomes 0000,
    // hence the record above). They count bytes, so 8 words give 16, and write each word low byte
    // first. INHX16 keeps the word address, counts words and writes the high byte first.
    const auto address = static_cast<std::uint16_t>(bytes ? record.address * 2 : record.address);
    line.Byte(static_cast<unsigned>(record.words.size() * (bytes ? 2 : 1)));
    line.Byte(address >> 8);
    line.Byte(address & 0xFF);
    line.Byte(0);
    for (const std::uint16_t word : record.words) {
      line.Byte(bytes ? word & 0xFF : word >> 8);
      line.Byte(bytes ? word >> 8 : word & 0xFF);
    }
    line.End();
  }
  // PICEE ends with a line holding one 0000 word, and the HEX layouts end with the end-of-file
  // record.
  out += layout == InputLayout::Picee ? "0000\r\n" : ":00000001FF\r\n";
  return out;
}

std::string GenerateInput(InputSize size, InputLayout layout, std::uint32_t seed) {
  return FormatImage(GenerateImage(size, seed), layout);
}

const char* SizeName(InputSize size) {
  switch (size) {
    case InputSize::Tiny:
      return "tiny";
    case InputSize::Words1K:
      return "1k";
    case InputSize::Words8K:
      return "8k";
    case InputSize::Largest:
      return "largest";
    case InputSize::Enhanced32K:
      return "enhanced32k";
  }
  // A value outside the enumerators gives an empty name.
  return "";
}

const char* LayoutName(InputLayout layout) {
  switch (layout) {
    case InputLayout::Inhx8m:
      return "inhx8m";
    case InputLayout::Inhx16:
      return "inhx16";
    case InputLayout::Picee:
      return "picee";
    case InputLayout::Inhx32:
      return "inhx32";
  }
  return "";
}

std::size_t WordCount(const std::vector<ImageRecord>& image) {
  std::size_t n = 0;
  // Short records count by their own length, not by 8.
  for (const ImageRecord& record : image) n += record.words.size();
  return n;
}

}  // namespace hitaki::bench
