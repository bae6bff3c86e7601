// What the desktop program needs from the system beyond its windows: message boxes, the viewer,
// the end of the program, the program's folder and its command line. One implementation talks to
// Qt and the desktop (QtPlatform); the tests use a recording double.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "image_words.h"
#include "listing_check.h"
#include "user_interface.h"

namespace hitaki {

class Platform {
 public:
  virtual ~Platform() = default;

  // The system beep.
  virtual void Beep() = 0;
  // A modal message box with the title, the text and an OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  // A modal message box with the question icon and the buttons Yes and No. True for Yes.
  virtual bool AskQuestion(const std::string& title, const std::string& text) = 0;
  // Shows the completed listing at `path` in the program's viewer; the program ends when the
  // user closes it. False when it cannot be shown: then the caller ends the program.
  virtual bool ShowListing(const std::string& path) = 0;
  // A line that the next ShowListing shows under the listing, where it is seen without a click:
  // what the run did besides the listing (the register section it imported). Empty for none.
  virtual void SetListingNote(const std::string& note) = 0;
  // The run's check of its own listing (listing_check.h), one line each, which the next
  // ShowListing shows under the listing. Empty for none.
  virtual void SetListingCheck(const std::string& text) = 0;
  // Ends the program with `status` as soon as control returns to the event loop.
  virtual void EndProgram(int status) = 0;
  // A line for the person at the terminal (stderr); never a box.
  virtual void Warn(const std::string& text) = 0;
  // Runs `work` away from the window's thread, so that the window keeps answering while it reads
  // a file, then `done` on the window's thread once `work` has returned. `work` touches no window.
  virtual void RunAside(std::function<void()> work, std::function<void()> done) = 0;

  // The folder of the running executable, ending in "/".
  virtual std::string ExecutableFolder() = 0;
  // The current working folder, ending in "/".
  virtual std::string CurrentFolder() = 0;
  // The command-line argument string: the arguments after the program's name that the toolkit
  // left, joined by single spaces.
  virtual std::string ArgumentString() = 0;
};

// The run's seam to the user on top of a platform: every box is preceded by the beep.
class PlatformUserInterface : public UserInterface {
 public:
  explicit PlatformUserInterface(Platform& platform) : platform_(platform) {}

  void ReportFailure(const std::string& title, const std::string& text) override {
    platform_.Beep();
    platform_.ShowMessage(title, text);
  }
  bool AskYesNo(const std::string& title, const std::string& text) override {
    platform_.Beep();
    return platform_.AskQuestion(title, text);
  }
  // The check goes under the listing in the viewer, in hitaki-cli's words.
  // A notice of words written again goes first under the listing, above the check.
  void ReportListingCheck(const ListingCheck& check) override {
    std::string text = std::exchange(rewritten_, std::string());
    for (const std::string& line : EnglishListingCheck(check)) text += (text.empty() ? "" : "\n") + line;
    platform_.SetListingCheck(text);
  }
  void ReportRewrittenWords(const RewrittenWords& rewritten) override { rewritten_ = EnglishRewrittenWords(rewritten); }

 private:
  Platform& platform_;
  std::string rewritten_;  // the run's notice of words written again, until its check is shown
};

}  // namespace hitaki
