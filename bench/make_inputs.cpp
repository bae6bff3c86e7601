// Writes the seeded benchmark inputs into a folder: SIZE.LAYOUT.hex for every size and layout.
#include <cstdio>
#include <string>

#include "bench_inputs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: hitaki_bench_inputs FOLDER\n");
    return 2;
  }
  using namespace hitaki::bench;
  const std::string folder = std::string(argv[1]) + "/";
  for (const InputSize size : kAllSizes) {
    const auto image = GenerateImage(size);
    for (const InputLayout layout : kAllLayouts) {
      const std::string path = folder + SizeName(size) + "." + LayoutName(layout) + ".hex";
      const std::string bytes = FormatImage(image, layout);
      std::FILE* file = std::fopen(path.c_str(), "wb");
      const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      if (!file || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "hitaki_bench_inputs: cannot write %s\n", path.c_str());
        return 3;
      }
    }
    std::printf("%s\t%zu\n", SizeName(size), WordCount(image));
  }
  return 0;
}
