#include "disassembler.h"

#include <sched.h>
#include <sys/sysinfo.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "body_texts.h"
#include "body_writer.h"
#include "device_fit.h"
#include "config_symbols.h"
#include "file_io.h"
#include "hex_reader.h"
#include "input_text.h"
#include "large_buffer.h"
#include "listing.h"
#include "listing_entry.h"
#include "messages.h"
#include "listing_sections.h"
#include "register_table.h"
#include "run_disk.h"
#include "text_codec.h"
#include "tracker.h"
#include "word_step.h"

namespace hitaki {

bool TwoThreadsPay() {
  cpu_set_t cores;
  struct sysinfo info {};
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0 || ::sysinfo(&info) != 0) return false;
  const double load = static_cast<double>(info.loads[0]) / (1 << SI_LOAD_SHIFT);
  return CPU_COUNT(&cores) >= 2 && load < CPU_COUNT(&cores) - 0.5;
}

namespace {

// Walks the input and hands every word to `wordStep`, as WalkHexRecords does: ASCII input as its
// bytes, any other as its decoded lines.
template <typename WordStep>
WalkResult WalkInput(const InputText& input, Layout layout, WordStep&& wordStep, const AddressRules& rules,
                     std::size_t& failedLine) {
  return input.ascii() ? WalkHexRecords(input.bytes(), layout, wordStep, rules, &failedLine)
                       : WalkHexRecords(input.decoded(), layout, wordStep, rules, &failedLine);
}

// A run that stopped at a failure it reported, with the box's title and text.
RunOutcome Stopped(RunFailure failure, const std::string& file, const std::string& title, const std::string& text) {
  RunOutcome outcome;
  outcome.kind = RunOutcome::Stopped;
  outcome.failure = failure;
  outcome.file = file;
  outcome.title = title;
  outcome.message = text;
  return outcome;
}

// A file that could not be read or written: the file and the reason.
RunOutcome FileError(RunFailure failure, const std::string& path, FileReason reason) {
  RunOutcome outcome = Stopped(failure, path, "", "");
  outcome.kind = RunOutcome::FileError;
  outcome.reason = std::move(reason);
  return outcome;
}

RunOutcome ListingWriteError(const std::string& folder, FileReason reason,
                             RunFailure failure = RunFailure::ListingNotClosed) {
  return FileError(failure, folder.empty() ? "." : folder, std::move(reason));
}

// The words a line of the input usually holds (16 data bytes, as assemblers write records): room
// for the stored words is reserved so, and grows when an input holds more.
constexpr std::size_t kWordsPerLine = 8;

}  // namespace

std::string EnglishFileError(const RunOutcome& outcome) {
  const char* what = "Cannot write";
  switch (outcome.failure) {
    case RunFailure::InputUnreadable: what = "Cannot read the input file"; break;
    case RunFailure::RegisterFileUnreadable: what = "Cannot read the register file"; break;
    case RunFailure::ListingNotCreated: what = "Cannot create"; break;
    case RunFailure::ListingNotClosed:
    case RunFailure::OutputFolderLocked: what = "Cannot write the listing in"; break;
    default: break;
  }
  return std::string(what) + " " + ShownText(outcome.file) + ": " + ShownText(EnglishReason(outcome.reason));
}

namespace {

// What one run works with, from its first step to its last.
struct Run {
  Run(const RunRequest& request, RunState& state, UserInterface& ui)
      : request(request), options(request.options), disk(request.disk ? *request.disk : RealDisk()), state(state),
        ui(ui), listing(options.encoding, options.lineEnds) {
    locals.DeviceName = options.deviceName;
    locals.core = CoreOf(locals.DeviceName);
  }
  const RunRequest& request;
  const RunOptions& options;
  const RunDisk& disk;
  RunState& state;
  UserInterface& ui;
  RunLocals locals;
  InputText input;
  std::string registerSection;  // the device's section of the register file
  Listing listing;
  const std::string opaPath = request.outputFolder + "Disassembler.opa";
  const std::string asmPath = request.outputFolder + "Disassembler.asm";
};

// Step 1: the input, whole, and the register file's section for the device, before any listing
// file is touched, so that a file error here leaves the old listings alone.
std::optional<RunOutcome> ReadSources(Run& run) {
  FileReason error;
  if (!run.disk.ReadInput(run.request.inputPath, run.input, error)) {
    return FileError(RunFailure::InputUnreadable, run.request.inputPath, error);
  }
  if (run.request.builtInRegisters) {
    RegisterSectionReader reader(run.locals.DeviceName);
    reader.Take(DefaultRegisterFileBytes());
    run.registerSection = reader.Finish();
  } else if (!run.disk.ReadRegisterSection(run.request.registerFile, run.locals.DeviceName, run.registerSection,
                                           error)) {
    return FileError(RunFailure::RegisterFileUnreadable, run.request.registerFile, error);
  }
  if (run.registerSection.empty() && !run.request.sectionInMemory.empty()) {
    RegisterSectionReader reader(run.locals.DeviceName);
    reader.Take(run.request.sectionInMemory);
    run.registerSection = reader.Finish();
  }
  return std::nullopt;
}

// Step 2: the listing paths. The input and the register file are the user's: a listing is never
// written over either. A folder where a listing belongs would only fail the rename at the end of
// the run. Each path is looked at once, a source only where a listing already exists.
std::optional<RunOutcome> CheckListingPaths(const Run& run) {
  const std::string* const listingPaths[] = {&run.opaPath, &run.asmPath};
  const RunDisk::Look listings[] = {run.disk.LookAt(run.opaPath), run.disk.LookAt(run.asmPath)};
  const std::string* const sourcePaths[] = {&run.request.inputPath, &run.request.registerFile};
  std::optional<RunDisk::Look> sources[2];
  for (std::size_t i = 0; i < 2; ++i) {
    if (!listings[i].exists) continue;
    for (std::size_t j = 0; j < 2; ++j) {
      if (!sources[j]) sources[j] = run.disk.LookAt(*sourcePaths[j]);
      if (sources[j]->SameFileAs(listings[i])) {
        FileReason reason;
        reason.kind = FileReason::SourceFile;
        reason.path = *sourcePaths[j];
        return FileError(RunFailure::ListingNotCreated, *listingPaths[i], reason);
      }
    }
  }
  for (std::size_t i = 0; i < 2; ++i) {
    if (listings[i].folder) {
      return FileError(RunFailure::ListingNotCreated, *listingPaths[i], FileReason::OfErrno(EISDIR));
    }
  }
  return std::nullopt;
}

// Step 3: both listing files are started beside their paths; neither replaces its old file
// unless both can (Listing::Close).
std::optional<RunOutcome> CreateListing(Run& run) {
  // Temporary listing files that a run killed outright left here go first: at least five minutes
  // old, ours by name and user, and held open by no run.
  run.disk.SweepStaleFiles({run.opaPath, run.asmPath});
  if (!run.listing.opa.Create(run.opaPath)) {
    return FileError(RunFailure::ListingNotCreated, run.opaPath, FileReason::OfSystemText(run.listing.opa.error()));
  }
  if (!run.listing.asm_.Create(run.asmPath)) {
    return FileError(RunFailure::ListingNotCreated, run.asmPath, FileReason::OfSystemText(run.listing.asm_.error()));
  }
  return std::nullopt;
}

// The output folder's lock was held by another process past the bounded wait.
RunOutcome FolderLocked(const Run& run) {
  FileReason locked;
  locked.kind = FileReason::Locked;
  return ListingWriteError(run.request.outputFolder, locked, RunFailure::OutputFolderLocked);
}

// A failure the run has reported: the listing is closed as it stands (the header written so far)
// and the outcome says why.
RunOutcome StopAfterReport(Run& run, RunOutcome stopped) {
  if (!run.listing.Close(run.request.outputFolder)) {
    if (!run.listing.lockError.empty()) return FolderLocked(run);
    return ListingWriteError(run.request.outputFolder, FileReason::OfSystemText(run.listing.error()));
  }
  return stopped;
}

// Step 5: the walk, every word through the word step (WordStep). The layout is INHX16 when it is
// selected or "PICEE" is ticked. A bad record stops the run with its report. The configuration
// words' lines go into the header after the walk, where a word written again has replaced its
// earlier value; a completed walk that wrote words again with other values says so once.
std::optional<RunOutcome> WalkAndDecode(Run& run, WordStep& step) {
  const RunOptions& options = run.options;
  const int fileType = (options.inhx16 || options.picee) ? 1 : 0;
  step.entries.reserve(run.input.size() * kWordsPerLine);
  std::size_t failedLine = 0;
  const WalkResult walked =
      WalkInput(run.input, LayoutOf(fileType, options.picee), step, AddressRulesFor(run.locals.core), failedLine);
  FailureText failure;
  if (walked != WalkResult::Completed) {
    failure = WalkFailureText(walked);
    // A file in the other HEX layout fails at its first data line here; where that line reads in
    // the other layout, the box says which to choose.
    if (!options.picee && (walked == WalkResult::Checksum || walked == WalkResult::FileType)) {
      const Layout other = fileType == 1 ? Layout::Inhx8m : Layout::Inhx16;
      std::size_t otherFailedLine = 0;
      const WalkResult again = WalkInput(
          run.input, other, [](std::uint16_t, std::uint16_t, bool) {}, AddressRulesFor(run.locals.core), otherFailedLine);
      if (again == WalkResult::Completed || otherFailedLine > failedLine) {
        failure.text += "\n" + Tr(Message::LayoutHint, {fileType == 1 ? "INHX8M" : "INHX16"});
      }
    }
  }
  // The input is all in the stored words now; its pages go back before the body takes its own.
  run.input = InputText();
  // A stopped walk too leaves the state of the words it read, as a programmer would hold them.
  step.Finish();
  step.WriteConfigLines();
  if (walked == WalkResult::Completed) {
    if (step.rewritten.differing != 0) run.ui.ReportRewrittenWords(step.rewritten);
    return std::nullopt;
  }
  run.ui.ReportFailureAtLine(failedLine, failure.title, failure.text);
  RunOutcome stopped = Stopped(RunFailure::HexRecords, run.request.inputPath, failure.title, failure.text);
  stopped.line = failedLine;
  return StopAfterReport(run, stopped);
}

// Step 6: the lines between the header and the body: the counts, the __CONFIG line from the
// window's options where no configuration word gave one (not with exact words), the EQU lines of the default-named
// registers and of the labels outside the image.
void WriteCountsConfigAndEqu(Run& run, const WordStep& step) {
  Listing& listing = run.listing;
  RunState& state = run.state;
  listing.Both(";  ＭＥＳＳＡＧＥ ：" + std::to_string(state.messageCount));
  listing.Both(";  ＥＲＲＯＲ     ：" + std::to_string(state.errorCount));
  if (!run.locals.ConfigLineWritten) {
    state.oscillatorName = OscillatorNameFrom(run.options, state.oscillatorName);
    // The options name mid-range bits: the enhanced and baseline cores' headers define none of
    // their symbols (the baseline ones have no _PWRTE_ON), and a few mid-range headers lack one.
    // There the image without a configuration word gets no __CONFIG line, as gpasm and the
    // compilers write none, and the listing reassembles to it. With exact words the listing holds
    // nothing but the image: no line there on any core.
    if (run.locals.core == Core::MidRange && HasWindowConfigSymbols(run.locals.DeviceName) &&
        !run.options.exactWords) {
      listing.Both(std::string(28, ' ') + ComposeConfigLine(run.options, run.locals.DeviceName, state.oscillatorName));
    }
  }
  WriteEquSection(listing, run.locals.UserRegisterList);
  WriteLabelEquLines(listing, step.withBodyLine, run.locals.LabelTargetList);
  listing.Both("");
}

// Step 7: the body, then END. A long body keeps its texts first (KeepBodyTexts).
void WriteBodyAndEnd(Run& run, WordStep& step) {
  const bool exactWords = run.options.exactWords;
  LargeBuffer textMemory;
  const BodyTexts texts = KeepBodyTexts(step.entries, run.state.registers, run.listing.opa, exactWords, textMemory);
  const RunThreads threads = run.request.threads == RunThreads::Auto
                                 ? (TwoThreadsPay() ? RunThreads::Two : RunThreads::One)
                                 : run.request.threads;
  const BodyWriter body(step.entries, run.locals, run.state.registers, texts, exactWords);
  body.Write(run.listing, BodyWay::Fast, threads == RunThreads::Two);
  run.listing.Both(kEndLine);
}

// After END: Disassembler.asm as written, read back into words and compared with the image's
// (listing_check.h). A listing that cannot be read back is a write error, which Close reports.
ListingCheck CheckOwnListing(Run& run, const WordStep& step) {
  LargeBuffer text;
  std::size_t size = 0;
  if (!run.listing.asm_.ReadBack(text, size)) return {};
  ImageWords image;
  for (const ListingEntry& entry : step.entries) image.Put(entry.address, entry.bits);
  for (const auto& [address, bits] : step.configWords) image.Put(address, bits);
  CheckContext context;
  context.core = run.locals.core;
  context.deviceName = run.locals.DeviceName;
  context.registers = &run.state.registers;
  context.encoder = &run.listing.asm_;
  context.configFromOptions = step.configFromOptions;
  return CheckListing(std::string_view(text.data(), size), image, context);
}

// Step 8: both files finished and put in place together.
RunOutcome Commit(Run& run) {
  if (!run.listing.Close(run.request.outputFolder)) {
    if (!run.listing.lockError.empty()) return FolderLocked(run);
    return FileError(RunFailure::ListingNotWritten, run.listing.opa.ok() ? run.asmPath : run.opaPath,
                     FileReason::OfSystemText(run.listing.error()));
  }
  RunOutcome completed;
  completed.deviceName = run.locals.DeviceName;
  completed.listingPath = run.asmPath;
  return completed;
}

}  // namespace

RunOutcome Disassembler(const RunRequest& request, RunState& state, UserInterface& ui) {
  Run run(request, state, ui);
  if (auto failed = ReadSources(run)) return *failed;
  if (auto failed = CheckListingPaths(run)) return *failed;
  if (auto failed = CreateListing(run)) return *failed;
  if (!LoadRegisterTable(run.registerSection, run.locals.DeviceName, state.registers)) {
    const std::string title = Tr(Message::RegisterFailureTitle);
    const std::string text = Tr(Message::RegisterFailureText);
    ui.ReportFailure(title, text);
    return StopAfterReport(run, Stopped(RunFailure::NoRegisterSection, request.registerFile, title, text));
  }
  WriteHeader(run.listing, request.inputPath, run.options);  // step 4
  WordStep step(state, run.locals, run.options, ui, run.listing);
  if (auto stopped = WalkAndDecode(run, step)) return *stopped;
  WriteCountsConfigAndEqu(run, step);
  WriteBodyAndEnd(run, step);
  ListingCheck check = CheckOwnListing(run, step);
  RunOutcome outcome = Commit(run);
  if (outcome.kind == RunOutcome::Completed) {
    DeviceFit fit(run.locals.DeviceName);
    for (const ListingEntry& entry : step.entries) fit.Add(entry.address);
    for (const auto& [address, bits] : step.configWords) fit.Add(address);
    outcome.deviceWarnings = fit.Warnings();
    outcome.check = std::move(check);
    ui.ReportListingCheck(outcome.check);
  }
  return outcome;
}

}  // namespace hitaki
