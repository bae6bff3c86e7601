// hitaki: the desktop program. The splash first; when it goes, the main window loads and opens.
#include <QApplication>
#include <iostream>
#include <memory>

#include "form1.h"
#include "frm_splash.h"
#include "qt_platform.h"

int main(int argc, char** argv) {
  if (!hitaki::HasDisplay(argc, argv)) {
    std::cerr << "hitaki: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set);\n"
                 "hitaki: start it from a desktop session, or use hitaki-cli for a run without a window.\n";
    return 1;
  }
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // the splash closes before the main window opens
  hitaki::QtPlatform platform(hitaki::JoinArguments(argc, argv));

  hitaki::frmSplash splash;
  std::unique_ptr<hitaki::Form1> form;
  QObject::connect(&splash, &hitaki::frmSplash::Unloaded, [&] {
    form = std::make_unique<hitaki::Form1>(platform);
    form->OpenModally();
  });
  splash.Open();
  return app.exec();
}
