// The platform of the desktop program: Qt message boxes, the listing viewer (with xdg-open for the
// user's editor), the event loop's end, and the program's folder and command line as Linux gives
// them.
#pragma once

#include <memory>
#include <string>

#include "listing_viewer.h"
#include "platform.h"

namespace hitaki {

// True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set, or a Qt platform is chosen
// (QT_QPA_PLATFORM, or -platform among the arguments; "offscreen" counts). Called before the
// application object exists, which would otherwise abort without a word.
bool HasDisplay(int argc, char** argv);

// The arguments after the program's name, joined by single spaces. Called after the application
// object has taken its own options (such as -platform) out of argv.
std::string JoinArguments(int argc, char** argv);

class QtPlatform : public Platform {
 public:
  explicit QtPlatform(std::string argumentString) : arguments_(std::move(argumentString)) {}

  void Beep() override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  bool AskQuestion(const std::string& title, const std::string& text) override;
  bool ShowListing(const std::string& path) override;
  void SetListingNote(const std::string& note) override { listingNote_ = note; }
  void SetListingCheck(const std::string& text) override { listingCheck_ = text; }
  void EndProgram(int status) override;
  void Warn(const std::string& text) override;
  void RunAside(std::function<void()> work, std::function<void()> done) override;
  std::string ExecutableFolder() override;
  std::string CurrentFolder() override;
  std::string ArgumentString() override { return arguments_; }

  // Hands the file to the desktop's application for it (xdg-open) without waiting; a box when it
  // cannot be started.
  void OpenInEditor(const QString& path);
  // The viewer of the listing, once shown.
  ListingViewer* Viewer() const { return viewer_.get(); }

 private:
  std::string arguments_;
  std::unique_ptr<ListingViewer> viewer_;
  std::string listingNote_;
  std::string listingCheck_;
};

}  // namespace hitaki
