// Seeded program images for the benchmarks and bench/compare.sh: the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hitaki::bench {

enum class InputSize {
  Tiny,     // 8 words at 0000
  Words1K,  // 1K words from 0000 (a full PIC16F84), the configuration word, 64 EEPROM words
  Words8K,  // 8K words from 0000, the configuration word, 64 EEPROM words
  Largest,  // 32,766 records of 8 words and the end-of-file record: the most lines the reader takes
  // The enhanced core's whole program memory: 32K words from 0000, 4 ID words at 8000, 2
  // configuration words at 8007 and 256 EEPROM bytes at F000. Written as INHX32.
  Enhanced32K,
};

// Inhx32 is INHX8M with extended linear address records, as the enhanced core's images come.
enum class InputLayout { Inhx8m, Inhx16, Picee, Inhx32 };

inline constexpr std::uint32_t kDefaultSeed = 20240517;

// One record of the image: the address of its first word and its words (14-bit values).
struct ImageRecord {
  std::uint16_t address;
  std::vector<std::uint16_t> words;
};

// The image of a size: random valid instructions with many CALL and GOTO targets and TRIS words;
// a configuration word at every 2007 and EEPROM data (00xx) from 2100 to 213F. The largest image
// counts its addresses the way an INHX8M file's 16-bit byte addresses wrap: each record is 16
// bytes on from the one before, modulo 10000 hexadecimal.
std::vector<ImageRecord> GenerateImage(InputSize size, std::uint32_t seed = kDefaultSeed);

// The image as a file of the layout, one line per record. INHX8M and INHX16 end with the
// end-of-file record; PICEE lines carry no address (a reader takes the line's index) and the last
// line is a single NOP word in place of that record, so all three have the same number of lines.
std::string FormatImage(const std::vector<ImageRecord>& image, InputLayout layout);

// GenerateImage and FormatImage together.
std::string GenerateInput(InputSize size, InputLayout layout, std::uint32_t seed = kDefaultSeed);

// Names for files and benchmark labels: "tiny", "1k", "8k", "largest", "enhanced32k"; "inhx8m",
// "inhx16", "picee", "inhx32".
const char* SizeName(InputSize size);
const char* LayoutName(InputLayout layout);

// The number of words in the image.
std::size_t WordCount(const std::vector<ImageRecord>& image);

// The device of the enhanced image, and a section for it as an import of its header begins.
inline constexpr const char* kEnhancedDevice = "PIC16F1939";
inline constexpr const char* kEnhancedSection =
    "DEVICE=P16F1939\r\n"
    "INDF0                        EQU     H'0000'\r\n"
    "INDF1                        EQU     H'0001'\r\n"
    "PCL                          EQU     H'0002'\r\n"
    "STATUS                       EQU     H'0003'\r\n"
    "FSR0L                        EQU     H'0004'\r\n"
    "FSR0H                        EQU     H'0005'\r\n"
    "FSR1L                        EQU     H'0006'\r\n"
    "FSR1H                        EQU     H'0007'\r\n"
    "BSR                          EQU     H'0008'\r\n"
    "WREG                         EQU     H'0009'\r\n"
    "PCLATH                       EQU     H'000A'\r\n"
    "INTCON                       EQU     H'000B'\r\n"
    "PORTA                        EQU     H'000C'\r\n"
    "TRISA                        EQU     H'008C'\r\n"
    "LATA                         EQU     H'010C'\r\n"
    "ANSELA                       EQU     H'018C'\r\n";

inline constexpr InputSize kAllSizes[] = {InputSize::Tiny, InputSize::Words1K, InputSize::Words8K,
                                          InputSize::Largest};
inline constexpr InputLayout kAllLayouts[] = {InputLayout::Inhx8m, InputLayout::Inhx16,
                                              InputLayout::Picee};

}  // namespace hitaki::bench
