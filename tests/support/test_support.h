// Shared pieces of the tests: a recording user interface and a scratch folder.
#pragma once

#include <filesystem>
#include <string>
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

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's path, ending in "/".
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Code page 932 bytes as UTF-8, and UTF-8 lines joined with CR LF as code page 932.
std::string FromCp932(const std::string& bytes);
std::string Cp932Lines(const std::vector<std::string>& lines);

// The lines of a file's decoded text, split at CR LF.
std::vector<std::string> SplitCrLf(const std::string& text);

}  // namespace hitaki::test
