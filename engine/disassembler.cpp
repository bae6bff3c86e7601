#include "disassembler.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "body_texts.h"
#include "body_writer.h"
#include "config_symbols.h"
#include "decoder.h"
#include "file_io.h"
#include "hex_reader.h"
#include "hex_text.h"
#include "hitaki_version.h"
#include "large_buffer.h"
#include "listing.h"
#include "listing_entry.h"
#include "listing_file.h"
#include "listing_sections.h"
#include "register_table.h"
#include "text_codec.h"

namespace hitaki {
namespace {

std::atomic<RunThreads> runThreads{RunThreads::Auto};

// Whether a run may use a second thread. A second thread pays only when a core is free for it:
// on a busy machine it takes its time from the other work and adds its own, and the run was
// measured slower so (docs/performance.md). Free means the last minute's load average, which
// counts the run itself, below the number of cores less one half.
bool UseTwoThreads() {
  switch (runThreads.load(std::memory_order_relaxed)) {
    case RunThreads::One:
      return false;
    case RunThreads::Two:
      return true;
    case RunThreads::Auto:
      break;
  }
  cpu_set_t cores;
  struct sysinfo info {};
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0 || ::sysinfo(&info) != 0) return false;
  const double load = static_cast<double>(info.loads[0]) / (1 << SI_LOAD_SHIFT);
  return CPU_COUNT(&cores) >= 2 && load < CPU_COUNT(&cores) - 0.5;
}

// Walks the input and hands every word to `wordStep`, as WalkHexRecords does: ASCII input as its
// bytes, any other as its decoded lines.
template <typename WordStep>
WalkResult WalkInput(const InputText& input, Layout layout, WordStep&& wordStep, const AddressRules& rules,
                     std::size_t& failedLine) {
  return input.ascii() ? WalkHexRecords(input.bytes(), layout, wordStep, rules, &failedLine)
                       : WalkHexRecords(input.decoded(), layout, wordStep, rules, &failedLine);
}

// A run that stopped at a failure it reported, with the box's title and text.
RunOutcome Stopped(RunFailure failure, const std::string& file, const char* title, const char* text) {
  RunOutcome outcome;
  outcome.kind = RunOutcome::Stopped;
  outcome.failure = failure;
  outcome.file = file;
  outcome.title = title;
  outcome.message = text;
  return outcome;
}

// A file that could not be read or written: the file, the system's reason, and the English line
// that names both.
RunOutcome FileError(RunFailure failure, const std::string& path, const std::string& reason) {
  const char* what = "";
  switch (failure) {
    case RunFailure::InputUnreadable: what = "Cannot read the input file"; break;
    case RunFailure::RegisterFileUnreadable: what = "Cannot read the register file"; break;
    case RunFailure::ListingNotCreated: what = "Cannot create"; break;
    default: what = "Cannot write"; break;
  }
  RunOutcome outcome = Stopped(failure, path, "", "");
  outcome.kind = RunOutcome::FileError;
  outcome.reason = reason;
  outcome.message = std::string(what) + " " + SanitizeUtf8(path) + ": " + reason;
  return outcome;
}

RunOutcome ListingWriteError(const std::string& folder, const std::string& reason) {
  RunOutcome outcome = FileError(RunFailure::ListingNotWritten, folder.empty() ? "." : folder, reason);
  outcome.message = "Cannot write the listing in " + SanitizeUtf8(outcome.file) + ": " + reason;
  return outcome;
}

}  // namespace

void SetRunThreads(RunThreads threads) { runThreads.store(threads, std::memory_order_relaxed); }

RunOutcome Disassembler(const RunRequest& request, RunState& state, UserInterface& ui) {
  const RunOptions& options = request.options;
  RunLocals locals;
  locals.DeviceName = options.Combo1;
  const std::string& deviceName = locals.DeviceName;

  // The input, whole, before anything is created.
  std::string error;
  InputText input;
  if (!ReadInput(request.InputPath, input, error)) {
    return FileError(RunFailure::InputUnreadable, request.InputPath, error);
  }
  // The register file is read now too, so that a missing one touches no listing file; only the
  // device's section is kept.
  const std::string& registerPath = request.RegisterFile;
  std::string registerSection;
  if (request.BuiltInRegisters) {
    RegisterSectionReader reader(deviceName);
    reader.Take(DefaultRegisterFileBytes());
    registerSection = reader.Finish();
  } else if (!ReadRegisterSection(registerPath, deviceName, registerSection, error)) {
    return FileError(RunFailure::RegisterFileUnreadable, registerPath, error);
  }

  Listing listing(options.encoding);
  const std::string opaPath = request.OutputFolder + "Disassembler.opa";
  const std::string asmPath = request.OutputFolder + "Disassembler.asm";
  // Neither file is replaced unless both can be: a Disassembler.asm that cannot be created must
  // not cost the user the old Disassembler.opa.
  // The input and the register file are the user's: a listing is never written over either. Each
  // path is looked at once, a file read only where a listing already exists.
  struct Looked {
    bool exists = false;
    struct stat st {};
  };
  const auto look = [](const std::string& path) {
    Looked l;
    l.exists = ::stat(path.c_str(), &l.st) == 0;
    return l;
  };
  const std::string* const listingPaths[] = {&opaPath, &asmPath};
  const Looked listings[] = {look(opaPath), look(asmPath)};
  const std::string* const sourcePaths[] = {&request.InputPath, &registerPath};
  std::optional<Looked> sources[2];
  for (std::size_t i = 0; i < 2; ++i) {
    if (!listings[i].exists) continue;
    for (std::size_t j = 0; j < 2; ++j) {
      if (!sources[j]) sources[j] = look(*sourcePaths[j]);
      if (sources[j]->exists && sources[j]->st.st_dev == listings[i].st.st_dev &&
          sources[j]->st.st_ino == listings[i].st.st_ino) {
        return FileError(RunFailure::ListingNotCreated, *listingPaths[i],
                         "it is the file being read, " + SanitizeUtf8(*sourcePaths[j]));
      }
    }
  }
  // A folder where a listing belongs would only fail the rename at the end of the run.
  for (std::size_t i = 0; i < 2; ++i) {
    if (listings[i].exists && S_ISDIR(listings[i].st.st_mode)) {
      return FileError(RunFailure::ListingNotCreated, *listingPaths[i], std::strerror(EISDIR));
    }
  }
  if (!listing.opa.Create(opaPath)) return FileError(RunFailure::ListingNotCreated, opaPath, listing.opa.error());
  if (!listing.asm_.Create(asmPath)) return FileError(RunFailure::ListingNotCreated, asmPath, listing.asm_.error());

  const std::string subtitle = options.Text1.empty() ? kDefaultSubtitle : options.Text1;
  const std::string includeFileName =
      options.Text2.empty() ? "P" + Utf8Mid(deviceName, 4) + ".inc" : options.Text2;

  if (!LoadRegisterTable(registerSection, deviceName, state.registers)) {
    ui.ReportFailure(kRegisterFailureTitle, kRegisterFailureText);
    if (!listing.Close(request.OutputFolder)) return ListingWriteError(request.OutputFolder, listing.error());
    return Stopped(RunFailure::NoRegisterSection, registerPath, kRegisterFailureTitle, kRegisterFailureText);
  }

  for (const std::string& line : kHeader) listing.Both(line);
  // Control characters would break the header's lines; the values themselves stay as they are.
  listing.Both("                         TITLE                       \"<" +
               ReplaceControlCharacters(SanitizeUtf8(request.InputPath)) + ">\"");
  listing.Both("                         SUBTITLE                    \"<" +
               ReplaceControlCharacters(subtitle) + ">\"");
  listing.Both("                         LIST                        P=" +
               ReplaceControlCharacters(Utf8Mid(deviceName, 4)));
  listing.Both("                         INCLUDE                     \"" +
               ReplaceControlCharacters(includeFileName) + "\"");
  listing.Both("");

  // The layout: INHX16 when it is selected or "PICEE" is ticked.
  const int fileType = (options.FileT1 || options.Check4) ? 1 : 0;

  locals.core = CoreOf(deviceName);
  LargeVector<ListingEntry> entries;
  entries.reserve(input.size() * 8);
  std::size_t failedLine = 0;
  // The body's ORG lines, followed here already: what PCLATH holds is forgotten where one starts a
  // new block. The mid-range words at 2007 and 2008 are never written as body lines.
  const CoreAddresses addresses{locals.core};
  OrgRule blocks(addresses);
  // Inlined into the walk, which calls it for every word.
  AddressSet withBodyLine;  // for the label EQU lines
  const auto wordStep = [&](std::uint16_t address, std::uint16_t bits,
                            bool beyond16Bits) __attribute__((always_inline)) {
    locals.beyond16Bits = beyond16Bits;
    const bool inBody = addresses.InBody(address, beyond16Bits);
    const bool orgBefore = inBody && blocks.NeedsOrg(address);
    if (orgBefore) locals.pages.Forget();
    const DecodeResult decoded = DecodeWord(address, bits, state, locals, options, ui);
    if (!decoded.store) {
      WriteConfigLine(listing, locals.configLine);
      return;
    }
    entries.push_back({address, bits, decoded.instruction, orgBefore});
    if (!addresses.IsLeftOut(address)) withBodyLine.Insert(address);
    if (inBody && WritesAWord(decoded.instruction, options.exactWords)) blocks.Written(address);
  };
  const WalkResult walked =
      WalkInput(input, LayoutOf(fileType, options.Check4), wordStep, AddressRulesFor(locals.core), failedLine);
  if (walked != WalkResult::Completed) {
    const FailureText failure = WalkFailureText(walked);
    ui.ReportFailureAtLine(failedLine, failure.title, failure.text);
    if (!listing.Close(request.OutputFolder)) return ListingWriteError(request.OutputFolder, listing.error());
    RunOutcome stopped = Stopped(RunFailure::HexRecords, request.InputPath, failure.title, failure.text);
    stopped.line = failedLine;
    return stopped;
  }
  // The input is all in the stored words now; its pages go back before the body takes its own.
  input = InputText();

  listing.Both(";  ＭＥＳＳＡＧＥ ：" + std::to_string(state.MessageCount));
  listing.Both(";  ＥＲＲＯＲ     ：" + std::to_string(state.ErrorCount));
  if (!locals.ConfigLineWritten) {
    state.OscillatorName = OscillatorNameFrom(options, state.OscillatorName);
    // The options name mid-range bits: the enhanced core's headers define none of their symbols,
    // and a few mid-range headers lack one. There the image without a configuration word gets no
    // __CONFIG line, as gpasm and the compilers write none, and the listing reassembles to it.
    if (locals.core != Core::Enhanced && HasWindowConfigSymbols(deviceName)) {
      listing.Both(std::string(28, ' ') + ComposeConfigLine(options, deviceName, state.OscillatorName));
    }
  }
  WriteEquSection(listing, locals.UserRegisterList);
  WriteLabelEquLines(listing, withBodyLine, locals.LabelTargetList);
  listing.Both("");
  // A long body keeps its texts (BodyTexts).
  LargeBuffer textMemory;
  std::optional<BodyTexts> texts;
  if (entries.size() >= kLongBody) {
    textMemory = LargeBuffer(BodyTexts::kTableBytes + kTextRoom);
    texts.emplace(state.registers, listing.opa, options.exactWords, textMemory.data(), textMemory.size());
    BodyTexts::Scratch scratch;
    texts->KeepAll(entries, scratch);
  } else {
    texts.emplace(state.registers, listing.opa, options.exactWords, nullptr, 0);  // each text made anew
  }
  const bool twoThreads = UseTwoThreads();
  WriteBody(listing, entries, locals, *texts, options.exactWords, twoThreads);
  listing.Both(kEndLine);

  if (!listing.Close(request.OutputFolder)) {
    return FileError(RunFailure::ListingNotWritten, listing.opa.ok() ? asmPath : opaPath, listing.error());
  }
  RunOutcome completed;
  completed.deviceName = deviceName;
  completed.listingPath = asmPath;
  return completed;
}

}  // namespace hitaki

