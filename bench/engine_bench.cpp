// Micro-benchmarks of the engine: DecodeWord over every 14-bit word, the input text and the HEX
// walk, and whole runs into a temporary folder, on the seeded inputs of bench_inputs.h.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_inputs.h"
#include "decoder.h"
#include "disassembler.h"
#include "hex_reader.h"
#include "register_table.h"
#include "text_codec.h"

namespace hitaki::bench {
namespace {

// Answers the configuration question with the word's own bits and counts failures, which a
// generated input never causes.
class QuietInterface : public UserInterface {
 public:
  void ReportFailure(const std::string&, const std::string&) override { ++failures; }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  int failures = 0;
};

// A folder under the system's temporary folder with the built-in register file and the enhanced
// device's section, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hitaki-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern + "/";
    std::ofstream(path_ + "INC.INC", std::ios::binary) << DefaultRegisterFileBytes() << kEnhancedSection;
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

RegisterTables F84Registers() {
  RegisterTables tables;
  const TextLines file = SplitLines(DecodeCp932(DefaultRegisterFileBytes()));
  if (!LoadRegisterTable(file, "PIC16F84", tables)) std::abort();
  return tables;
}

Layout ReaderLayout(InputLayout layout) {
  switch (layout) {
    case InputLayout::Inhx8m:
      return Layout::Inhx8m;
    case InputLayout::Inhx16:
      return Layout::Inhx16;
    case InputLayout::Picee:
      return Layout::Picee;
    case InputLayout::Inhx32:
      return Layout::Inhx8m;
  }
  return Layout::Inhx8m;
}

// The enhanced image's words reach the ID and configuration words of its core.
AddressRules ReaderRules(InputSize size) {
  return AddressRulesFor(size == InputSize::Enhanced32K ? Core::Enhanced : Core::MidRange);
}

// DecodeWord on all 16,384 words at an ordinary program address, with a fresh run each time.
void BM_DecodeWord(benchmark::State& bs) {
  RunState state;
  state.registers = F84Registers();
  RunOptions options;
  options.deviceName = "PIC16F84";
  QuietInterface ui;
  for (auto _ : bs) {
    RunLocals locals;
    for (std::uint16_t bits = 0; bits < 0x4000; ++bits) {
      benchmark::DoNotOptimize(DecodeWord(0x0100, bits, state, locals, options, ui));
    }
  }
  bs.SetItemsProcessed(bs.iterations() * 0x4000);
}

// DecodeWord and the InstructionText of each word, as the body needs it.
void BM_DecodeWordAndText(benchmark::State& bs) {
  RunState state;
  state.registers = F84Registers();
  RunOptions options;
  options.deviceName = "PIC16F84";
  QuietInterface ui;
  std::string text;
  for (auto _ : bs) {
    RunLocals locals;
    for (std::uint16_t bits = 0; bits < 0x4000; ++bits) {
      const DecodeResult decoded = DecodeWord(0x0100, bits, state, locals, options, ui);
      text.clear();
      AppendInstructionText(text, decoded.instruction, bits, state.registers);
      benchmark::DoNotOptimize(text.data());
    }
  }
  bs.SetItemsProcessed(bs.iterations() * 0x4000);
}

// The input file to lines as a run reads it: ReadInput, which keeps ASCII input as its bytes.
void BM_InputLines(benchmark::State& bs, InputSize size, InputLayout layout) {
  BenchFolder folder;
  const std::string bytes = GenerateInput(size, layout);
  const std::string path = folder.path() + "input.hex";
  std::ofstream(path, std::ios::binary) << bytes;
  for (auto _ : bs) {
    InputText input;
    FileReason error;
    if (!ReadInput(path, input, error)) bs.SkipWithError(EnglishReason(error).c_str());
    benchmark::DoNotOptimize(input.size());
  }
  bs.SetBytesProcessed(bs.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// WalkHexRecords over the lines of the input file, with a word step that only sums the words.
void BM_WalkHexRecords(benchmark::State& bs, InputSize size, InputLayout layout) {
  BenchFolder folder;
  const std::string path = folder.path() + "input.hex";
  std::ofstream(path, std::ios::binary) << GenerateInput(size, layout);
  InputText input;
  FileReason error;
  if (!ReadInput(path, input, error) || !input.ascii()) bs.SkipWithError("the input was not read as bytes");
  std::int64_t words = 0;
  for (auto _ : bs) {
    std::uint64_t sum = 0;
    words = 0;
    const auto step = [&](std::uint16_t address, std::uint16_t bits) {
      sum += address ^ bits;
      ++words;
    };
    const WalkResult result = WalkHexRecords(input.bytes(), ReaderLayout(layout), step, ReaderRules(size));
    if (result != WalkResult::Completed) bs.SkipWithError("the walk failed");
    benchmark::DoNotOptimize(sum);
  }
  bs.SetItemsProcessed(bs.iterations() * words);
}

// One whole run: input file to both listing files, written into a temporary folder.
void BM_Disassembler(benchmark::State& bs, InputSize size, InputLayout layout) {
  BenchFolder folder;
  const auto image = GenerateImage(size);
  const std::string input = folder.path() + "input.hex";
  std::ofstream(input, std::ios::binary) << FormatImage(image, layout);
  RunRequest request;
  request.inputPath = input;
  request.outputFolder = folder.path();
  request.registerFile = folder.path() + "INC.INC";
  request.options.deviceName = size == InputSize::Enhanced32K ? kEnhancedDevice : "PIC16F84";
  request.options.inhx16 = layout == InputLayout::Inhx16;
  request.options.picee = layout == InputLayout::Picee;
  for (auto _ : bs) {
    RunState state;
    QuietInterface ui;
    const RunOutcome outcome = Disassembler(request, state, ui);
    if (outcome.kind != RunOutcome::Completed) bs.SkipWithError(outcome.message.c_str());
  }
  bs.SetItemsProcessed(bs.iterations() * static_cast<std::int64_t>(WordCount(image)));
}

void RegisterAll() {
  benchmark::RegisterBenchmark("DecodeWord/all_16384_words", BM_DecodeWord);
  benchmark::RegisterBenchmark("DecodeWordAndText/all_16384_words", BM_DecodeWordAndText);
  for (const InputLayout layout : kAllLayouts) {
    const std::string suffix = std::string(SizeName(InputSize::Largest)) + "/" + LayoutName(layout);
    benchmark::RegisterBenchmark(("InputLines/" + suffix).c_str(), BM_InputLines, InputSize::Largest, layout);
  }
  for (const InputSize size : kAllSizes) {
    for (const InputLayout layout : kAllLayouts) {
      const std::string suffix = std::string(SizeName(size)) + "/" + LayoutName(layout);
      benchmark::RegisterBenchmark(("WalkHexRecords/" + suffix).c_str(), BM_WalkHexRecords, size, layout);
    }
  }
  for (const InputSize size : kAllSizes) {
    for (const InputLayout layout : kAllLayouts) {
      const std::string suffix = std::string(SizeName(size)) + "/" + LayoutName(layout);
      benchmark::RegisterBenchmark(("Disassembler/" + suffix).c_str(), BM_Disassembler, size, layout)
          ->Unit(benchmark::kMillisecond);
    }
  }
  // The enhanced core's largest program, as its images come: INHX32.
  benchmark::RegisterBenchmark("WalkHexRecords/enhanced32k/inhx32", BM_WalkHexRecords, InputSize::Enhanced32K,
                               InputLayout::Inhx32);
  benchmark::RegisterBenchmark("Disassembler/enhanced32k/inhx32", BM_Disassembler, InputSize::Enhanced32K,
                               InputLayout::Inhx32)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace hitaki::bench

int main(int argc, char** argv) {
  hitaki::bench::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
