// hitaki: the desktop program. The splash first; when it goes, the main window loads and opens.
#include <QApplication>
#include <cstring>
#include <iostream>
#include <memory>

#include "main_window.h"
#include "splash.h"
#include "qt_platform.h"
#include "window_language.h"

namespace {

constexpr const char* kUsage =
    "Usage: hitaki [FILE.HEX]\n"
    "The window of the PIC10/12/16 disassembler (12-bit baseline, 14-bit mid-range and\n"
    "enhanced cores). Choose a folder and double-click a .HEX or .OBJ file;\n"
    "Disassembler.asm and Disassembler.opa are written beside it and Disassembler.asm\n"
    "is shown in the program's viewer, which ends the program when it is closed. An argument\n"
    "holding \".HEX\" (any case) is disassembled at once, with the settings of the last run.\n"
    "For runs without a window see hitaki-cli(1).\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before any window or display is looked for, as every program does.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "hitaki 2.57.45\n";
    return 0;
  }
  if (!hitaki::HasDisplay(argc, argv)) {
    std::cerr << "hitaki: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set);\n"
                 "hitaki: start it from a desktop session, or use hitaki-cli for a run without a window.\n";
    return 1;
  }
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // the splash closes before the main window opens
  hitaki::UseWindowLanguage(hitaki::CurrentLanguage());
  hitaki::QtPlatform platform(hitaki::JoinArguments(argc, argv));

  hitaki::SplashWindow splash;
  std::unique_ptr<hitaki::MainWindow> form;
  QObject::connect(&splash, &hitaki::SplashWindow::Unloaded, [&] {
    form = std::make_unique<hitaki::MainWindow>(platform);
    form->OpenModally();
  });
  splash.Open();
  return app.exec();
}
