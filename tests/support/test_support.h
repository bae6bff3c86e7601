// What the tests and the fuzz targets share: a recording user interface, one temporary folder,
// the command run in-process, and helpers for the listing's text.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "user_interface.h"

namespace hitaki::test {

// Records every message box and answers the configuration question as told.
class FakeUserInterface : public UserInterface {
 public:
  struct Box {
    std::string title;
    std::string text;
  };
  void ReportFailure(const std::string& title, const std::string& text) override {
    failures.push_back({title, text});
  }
  bool AskYesNo(const std::string& title, const std::string& text) override {
    questions.push_back({title, text});
    return answerYes;
  }

  bool answerYes = false;
  std::vector<Box> failures;
  std::vector<Box> questions;
};

// A fresh folder, removed with the object (also when a test took its permissions away). Where to
// make it: the system's temporary folder, or memory (/dev/shm, where there is one) for the fuzz
// targets, which write thousands of files. Throws std::runtime_error when it cannot be created,
// and Write when the file cannot be written.
class ScratchFolder {
 public:
  enum class Place { TemporaryFolder, Memory };
  explicit ScratchFolder(Place place = Place::TemporaryFolder);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's path, ending in "/".
  const std::string& path() const { return path_; }
  // Creates or replaces the file `name` with `bytes`; gives its path.
  std::string Write(const std::string& name, std::string_view bytes) const;
  // The bytes of the file `name`; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The code page 932 file `name` as UTF-8.
  std::string Listing(const std::string& name) const;

 private:
  std::string path_;
};

// What one run of hitaki-cli gave: its exit status and what it wrote to stdout and stderr.
struct CliResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the command in this process with `programFolder` as the program's folder.
CliResult RunCommand(const std::vector<std::string>& args, const std::string& programFolder);

// hitaki-cli's stderr without the notices of every run: the device line ("hitaki-cli: device
// PIC16F84 (from --device)") and the listing's check ("hitaki-cli: the listing gives back ..." and
// the groups under it), for a test about the other messages.
std::string WithoutRunNotices(const std::string& err);

// The locale of the messages for the object's life: LANG as given, LANGUAGE, LC_ALL and
// LC_MESSAGES unset; the old values come back with the object's end. A test that reads a
// message's text names its language so.
inline constexpr const char* kJapaneseLocale = "ja_JP.UTF-8";
inline constexpr const char* kEnglishLocale = "en_US.UTF-8";
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* lang);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A mnemonic filled to its 25-character field, as the instruction texts begin.
std::string Field(const std::string& mnemonic);

// Code page 932 bytes as UTF-8, and UTF-8 lines joined with CR LF as code page 932.
std::string FromCp932(const std::string& bytes);
std::string Cp932Lines(const std::vector<std::string>& lines);

// The lines of a file's decoded text, split at CR LF.
std::vector<std::string> SplitCrLf(const std::string& text);

// True when the tests run as root (and so can act as another user).
bool RunningAsRoot();

// Runs `body` as "nobody" (uid and gid 65534, no groups) in a child process; true when it
// returned true. Only root can change to that user: elsewhere the child fails and this is false.
bool AsNobody(const std::function<bool()>& body);

}  // namespace hitaki::test
