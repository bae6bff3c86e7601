// Micro-benchmarks of the engine: the word step over every 14-bit word, the input text and the HEX
// walk, and whole runs into a temporary folder, on the seeded inputs of bench_inputs.h.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_inputs.h"
#include "listing.h"
#include "word_step.h"
#include "disassembler.h"
#include "file_io.h"
#include "hex_reader.h"
#include "listing_check.h"
#include "register_table.h"
#include "temporary_files.h"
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

// The program address of the word `bits` in the benchmarks of the word step: 4096 words in a row
// from 0100, then an ORG line, as in a program of a few blocks.
std::uint16_t BenchAddress(std::uint16_t bits) { return static_cast<std::uint16_t>(0x0100 + (bits & 0x0FFF)); }

// The word step on all 16,384 words in program memory, with a fresh run each time.
void BM_WordStep(benchmark::State& bs) {
  RunState state;
  state.registers = F84Registers();
  RunOptions options;
  options.deviceName = "PIC16F84";
  QuietInterface ui;
  Listing listing(ListingEncoding::Cp932);  // never created: none of these words is a configuration word
  for (auto _ : bs) {
    RunLocals locals;
    locals.DeviceName = options.deviceName;
    WordStep step(state, locals, options, ui, listing);
    step.entries.reserve(0x4000);
    for (std::uint16_t bits = 0; bits < 0x4000; ++bits) step.TakeWord(BenchAddress(bits), bits, false);
    benchmark::DoNotOptimize(step.entries.begin());
  }
  bs.SetItemsProcessed(bs.iterations() * 0x4000);
}

// The word step and the InstructionText of each word, as the body needs it.
void BM_WordStepAndText(benchmark::State& bs) {
  RunState state;
  state.registers = F84Registers();
  RunOptions options;
  options.deviceName = "PIC16F84";
  QuietInterface ui;
  Listing listing(ListingEncoding::Cp932);
  std::string text;
  for (auto _ : bs) {
    RunLocals locals;
    locals.DeviceName = options.deviceName;
    WordStep step(state, locals, options, ui, listing);
    step.entries.reserve(0x4000);
    for (std::uint16_t bits = 0; bits < 0x4000; ++bits) {
      step.TakeWord(BenchAddress(bits), bits, false);
      text.clear();
      AppendInstructionText(text, step.entries[step.entries.size() - 1].instruction(), bits, state.registers);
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

// The request of one whole run over the generated image, written as the input file in `folder`.
RunRequest WholeRunRequest(const BenchFolder& folder, const std::vector<ImageRecord>& image, InputSize size,
                           InputLayout layout) {
  const std::string input = folder.path() + "input.hex";
  std::ofstream(input, std::ios::binary) << FormatImage(image, layout);
  RunRequest request;
  request.inputPath = input;
  request.outputFolder = folder.path();
  request.registerFile = folder.path() + "INC.INC";
  request.options.deviceName = size == InputSize::Enhanced32K ? kEnhancedDevice : "PIC16F84";
  request.options.inhx16 = layout == InputLayout::Inhx16;
  request.options.picee = layout == InputLayout::Picee;
  return request;
}

// One whole run: input file to both listing files, written into a temporary folder.
void BM_Disassembler(benchmark::State& bs, InputSize size, InputLayout layout) {
  BenchFolder folder;
  const auto image = GenerateImage(size);
  const RunRequest request = WholeRunRequest(folder, image, size, layout);
  for (auto _ : bs) {
    RunState state;
    QuietInterface ui;
    const RunOutcome outcome = Disassembler(request, state, ui);
    if (outcome.kind != RunOutcome::Completed) bs.SkipWithError(outcome.message.c_str());
  }
  bs.SetItemsProcessed(bs.iterations() * static_cast<std::int64_t>(WordCount(image)));
}

// The run's check of its own listing alone (listing_check.h): Disassembler.asm of one run read
// back into words and compared with the image. Its share of BM_Disassembler, which includes it, is
// its cost (docs/performance.md).
void BM_ListingCheck(benchmark::State& bs, InputSize size, InputLayout layout) {
  BenchFolder folder;
  const auto image = GenerateImage(size);
  const RunRequest request = WholeRunRequest(folder, image, size, layout);
  RunState state;
  QuietInterface ui;
  if (Disassembler(request, state, ui).kind != RunOutcome::Completed) bs.SkipWithError("the run failed");
  std::ifstream file(folder.path() + "Disassembler.asm", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ImageWords words;
  for (const ImageRecord& record : image) {
    for (std::size_t i = 0; i < record.words.size(); ++i) {
      words.Put(static_cast<std::uint16_t>(record.address + i), record.words[i]);
    }
  }
  CheckContext context;
  context.core = size == InputSize::Enhanced32K ? Core::Enhanced : Core::MidRange;
  context.deviceName = request.options.deviceName;
  context.registers = &state.registers;
  for (auto _ : bs) {
    const ListingCheck check = CheckListing(text, words, context);
    benchmark::DoNotOptimize(check.givenBack);
  }
  bs.SetItemsProcessed(bs.iterations() * static_cast<std::int64_t>(WordCount(image)));
}

// The run's own steps on the disk, each alone, in a folder as a run leaves it (the input, the
// register file, both listings): what every run pays besides reading, decoding and writing.
// docs/performance.md sets them beside the whole run.
enum class DiskStep { LookAtPaths, StaleSweep, CreateListing, FolderLock, SignalsHeldBack, CommitListing };

void BM_RunDiskStep(benchmark::State& bs, DiskStep step) {
  BenchFolder folder;
  const auto image = GenerateImage(InputSize::Tiny);
  const RunRequest request = WholeRunRequest(folder, image, InputSize::Tiny, InputLayout::Inhx8m);
  RunState runState;
  QuietInterface ui;
  if (Disassembler(request, runState, ui).kind != RunOutcome::Completed) bs.SkipWithError("the run failed");
  const std::string opa = folder.path() + "Disassembler.opa";
  const std::string asmPath = folder.path() + "Disassembler.asm";
  for (auto _ : bs) {
    switch (step) {
      case DiskStep::LookAtPaths: {  // CheckListingPaths where both listings exist: four stat calls
        struct stat st {};
        for (const std::string* path : {&opa, &asmPath, &request.inputPath, &request.registerFile}) {
          benchmark::DoNotOptimize(::stat(path->c_str(), &st));
        }
        break;
      }
      case DiskStep::StaleSweep:
        benchmark::DoNotOptimize(RemoveStaleTemporaryFiles({opa, asmPath}, kStaleTemporaryFileSeconds));
        break;
      case DiskStep::CreateListing: {  // both temporary files made, checked and dropped again
        Listing listing(ListingEncoding::Cp932);
        benchmark::DoNotOptimize(listing.opa.Create(opa) && listing.asm_.Create(asmPath));
        listing.opa.Discard();
        listing.asm_.Discard();
        break;
      }
      case DiskStep::FolderLock: {
        const FolderLock lock(folder.path());
        benchmark::DoNotOptimize(lock.locked());
        break;
      }
      case DiskStep::SignalsHeldBack: {
        const EndingSignalsHeldBack heldBack;
        benchmark::ClobberMemory();
        break;
      }
      case DiskStep::CommitListing: {  // two empty listings made and put in place (the renames)
        bs.PauseTiming();
        Listing listing(ListingEncoding::Cp932);
        const bool created = listing.opa.Create(opa) && listing.asm_.Create(asmPath);
        bs.ResumeTiming();
        benchmark::DoNotOptimize(created && listing.Close(folder.path()));
        break;
      }
    }
  }
}

void RegisterAll() {
  const std::pair<const char*, DiskStep> diskSteps[] = {
      {"RunDiskStep/look_at_paths", DiskStep::LookAtPaths}, {"RunDiskStep/stale_sweep", DiskStep::StaleSweep},
      {"RunDiskStep/create_listing", DiskStep::CreateListing}, {"RunDiskStep/folder_lock", DiskStep::FolderLock},
      {"RunDiskStep/signals_held_back", DiskStep::SignalsHeldBack},
      {"RunDiskStep/commit_listing", DiskStep::CommitListing}};
  for (const auto& [name, step] : diskSteps) {
    benchmark::RegisterBenchmark(name, BM_RunDiskStep, step)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("WordStep/all_16384_words", BM_WordStep);
  benchmark::RegisterBenchmark("WordStepAndText/all_16384_words", BM_WordStepAndText);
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
  for (const InputSize size : {InputSize::Words8K, InputSize::Largest}) {
    const std::string suffix = std::string(SizeName(size)) + "/inhx8m";
    benchmark::RegisterBenchmark(("ListingCheck/" + suffix).c_str(), BM_ListingCheck, size, InputLayout::Inhx8m)
        ->Unit(benchmark::kMillisecond);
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
