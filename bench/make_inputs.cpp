// Writes the seeded benchmark inputs into a folder: SIZE.LAYOUT.hex for every size and layout, the
// enhanced image as enhanced32k.inhx32.hex, and registers.inc, the built-in register file with a
// section for the enhanced image's device. One line per size goes to stdout: its name and words.
#include <cstdio>
#include <string>

#include "bench_inputs.h"
#include "register_table.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (!file || std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "hitaki_bench_inputs: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: hitaki_bench_inputs FOLDER\n");
    return 2;
  }
  using namespace hitaki::bench;
  const std::string folder = std::string(argv[1]) + "/";
  const auto write = [&](InputSize size, InputLayout layout, const std::vector<ImageRecord>& image) {
    return WriteFile(folder + SizeName(size) + "." + LayoutName(layout) + ".hex", FormatImage(image, layout));
  };
  for (const InputSize size : kAllSizes) {
    const auto image = GenerateImage(size);
    for (const InputLayout layout : kAllLayouts) {
      if (!write(size, layout, image)) return 3;
    }
    std::printf("%s\t%zu\n", SizeName(size), WordCount(image));
  }
  const auto enhanced = GenerateImage(InputSize::Enhanced32K);
  if (!write(InputSize::Enhanced32K, InputLayout::Inhx32, enhanced) ||
      !WriteFile(folder + "registers.inc", hitaki::DefaultRegisterFileBytes() + kEnhancedSection)) {
    return 3;
  }
  std::printf("%s\t%zu\n", SizeName(InputSize::Enhanced32K), WordCount(enhanced));
  return 0;
}
