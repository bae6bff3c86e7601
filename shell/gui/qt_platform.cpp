#include "qt_platform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "file_io.h"
#include "program_folder.h"
#include "text_codec.h"

namespace hitaki {

bool HasDisplay(int argc, char** argv) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
  }
  return false;
}

std::string JoinArguments(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

void QtPlatform::Beep() { QApplication::beep(); }

void QtPlatform::ShowMessage(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool QtPlatform::AskQuestion(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

bool QtPlatform::LaunchViewer(const std::string& path) {
  // The desktop's own choice of viewer, the path as one argument and no shell in between, so
  // spaces and shell characters in it are harmless. An absolute path cannot pass for an option.
  const QString absolute = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
  if (QProcess::startDetached(QStringLiteral("xdg-open"), {absolute})) return true;
  Warn("xdg-open could not be started");
  return false;
}

void QtPlatform::EndProgram(int status) {
  // Leaves every event loop, a modal one included; the windows go with the application object.
  QCoreApplication::exit(status);
}

void QtPlatform::Warn(const std::string& text) { std::cerr << "hitaki: " << SanitizeUtf8(text) << "\n"; }

std::string QtPlatform::ExecutableFolder() { return hitaki::ExecutableFolder(); }

std::string QtPlatform::CurrentFolder() {
  return AsFolderPath(QFile::encodeName(QDir::currentPath()).toStdString());
}

}  // namespace hitaki
