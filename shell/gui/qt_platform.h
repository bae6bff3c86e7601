// The platform of the desktop program: Qt message boxes, xdg-open as the viewer, the event loop's
// end, and the program's folder and command line as Linux gives them.
#pragma once

#include <string>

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
  bool LaunchViewer(const std::string& path) override;
  void EndProgram(int status) override;
  void Warn(const std::string& text) override;
  std::string ExecutableFolder() override;
  std::string CurrentFolder() override;
  std::string ArgumentString() override { return arguments_; }

 private:
  std::string arguments_;
};

}  // namespace hitaki
