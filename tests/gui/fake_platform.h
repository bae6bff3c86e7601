// The test double of the platform: records every beep, box, viewer and end, answers the
// configuration question as told, and never shows or starts anything.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform.h"

namespace hitaki::test {

class FakePlatform : public Platform {
 public:
  struct Box {
    std::string title;
    std::string text;
  };

  void Beep() override { events.push_back("beep"); }
  void ShowMessage(const std::string& title, const std::string& text) override {
    events.push_back("box");
    messages.push_back({title, text});
  }
  bool AskQuestion(const std::string& title, const std::string& text) override {
    events.push_back("question");
    questions.push_back({title, text});
    return answerYes;
  }
  // The viewer is shown and, unless `closeViewer` is false, closed by the user at once, which ends
  // the program as the real viewer's closing does.
  bool ShowListing(const std::string& path) override {
    events.push_back("viewer");
    viewed.push_back(path);
    if (viewerFound && closeViewer) EndProgram(0);
    return viewerFound;
  }
  void SetListingNote(const std::string& note) override { notes.push_back(note); }
  void SetListingCheck(const std::string& text) override { checks.push_back(text); }
  void EndProgram(int status) override {
    events.push_back("end");
    endStatus.push_back(status);
  }
  void Warn(const std::string& text) override { warnings.push_back(text); }
  // The work and its end at once, in order: the tests see what the window shows when it is done.
  void RunAside(std::function<void()> work, std::function<void()> done) override {
    events.push_back("aside");
    work();
    done();
  }
  std::string ExecutableFolder() override { return executableFolder; }
  std::string CurrentFolder() override { return currentFolder; }
  std::string ArgumentString() override { return arguments; }

  // What the test sets.
  std::string executableFolder;
  std::string currentFolder = "/";
  std::string arguments;
  bool answerYes = false;
  bool viewerFound = true;
  bool closeViewer = true;

  // What the program did, in order.
  std::vector<std::string> events;
  std::vector<Box> messages;
  std::vector<Box> questions;
  std::vector<std::string> viewed;
  std::vector<std::string> checks;  // SetListingCheck's texts
  std::vector<int> endStatus;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;  // each run's note for the viewer
};

}  // namespace hitaki::test
