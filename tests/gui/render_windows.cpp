// Renders both windows, and the main window with its options menu open, into PNG files for the
// documentation:
//   render_windows OUTDIR FOLDER
// FOLDER stands in for the program's folder (it gets INC.INC and Disassembler.ini written into it
// like a first start) and is what the folder and file lists show.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <iostream>

#include "fake_platform.h"
#include "main_window.h"
#include "splash.h"
#include "window_language.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  hitaki::UseWindowLanguage(hitaki::CurrentLanguage());  // LC_ALL=C: the English window
  if (argc != 3) {
    std::cerr << "usage: render_windows OUTDIR FOLDER\n";
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  hitaki::test::FakePlatform platform;
  platform.executableFolder = std::string(argv[2]) + "/";

  hitaki::SplashWindow splash;
  splash.show();
  if (!splash.grab().save(out + "/splash.png")) return 1;

  hitaki::MainWindow form(platform);
  form.Logic().Load();
  form.show();
  if (!form.grab().save(out + "/main-window.png")) return 1;

  // The options menu, open under its button, drawn over the window.
  auto* button = form.findChild<QPushButton*>(QStringLiteral("Options"));
  auto* menu = button ? button->menu() : nullptr;
  if (!menu) return 1;
  menu->ensurePolished();
  menu->adjustSize();
  const QPixmap menuPicture = menu->grab();
  const QPoint below = button->mapTo(&form, QPoint(0, button->height()));
  QPixmap picture(form.width(), std::max(form.height(), below.y() + menuPicture.height()));
  picture.fill(form.palette().color(QPalette::Window));
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, form.grab());
  painter.drawPixmap(std::min(below.x(), form.width() - menuPicture.width()), below.y(), menuPicture);
  painter.end();
  if (!picture.save(out + "/options-menu.png")) return 1;
  return 0;
}
