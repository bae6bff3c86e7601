#include "qt_platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <iostream>

#include "file_io.h"
#include "program_folder.h"
#include "text_codec.h"

extern char** environ;

namespace hitaki {

namespace {

// The texts of this file, in the catalogue under the context "hitaki::QtPlatform".
QString Text(const char* source) { return QCoreApplication::translate("hitaki::QtPlatform", source); }

}  // namespace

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

namespace {

// Room a title bar needs beside its title: the window's icon and three buttons, each about a line
// high, and the frame's margins.
constexpr int kTitleBarButtons = 4;

// Widens a box so that the window manager can show its whole title. The box sizes itself by its
// text and leaves the title only a small margin in the application's font; title bars draw in a
// bold face, often larger, and set the icon and their buttons beside it.
void MakeRoomForTitle(QMessageBox& box) {
  QFont titleFont = box.font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  const QFontMetrics metrics(titleFont);
  const int width = metrics.horizontalAdvance(box.windowTitle()) + kTitleBarButtons * (metrics.height() + 8) + 16;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // A spacer across the whole box: the box is never narrower than it.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// The configuration question: answered by Yes or No, and by nothing else; No is the default. Esc and the title
// bar's close button leave it open, and the window manager is asked for no close button.
class YesNoBox : public QMessageBox {
 public:
  YesNoBox(const QString& title, const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent,
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // Enter keeps the image's own configuration word; the window's options replace it only when
    // the user says so.
    setDefaultButton(QMessageBox::No);
    setInformativeText(
        Text(QT_TRANSLATE_NOOP("hitaki::QtPlatform",
                               "Yes: the window's options (oscillator, Code Protect, Power Reset Enable, WDT) make "
                               "the __CONFIG line.\nNo (Enter): the configuration word of the HEX file is kept as it "
                               "is.")));
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  // A button's answer closes the box without a close event; this one comes from the window
  // manager's close button (or Alt+F4).
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

void QtPlatform::ShowMessage(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setObjectName(QStringLiteral("MessageBox"));
  MakeRoomForTitle(box);
  box.exec();
}

bool QtPlatform::AskQuestion(const std::string& title, const std::string& text) {
  YesNoBox box(QString::fromStdString(title), QString::fromStdString(text), QApplication::activeWindow());
  box.setObjectName(QStringLiteral("QuestionBox"));
  MakeRoomForTitle(box);
  return box.exec() == QMessageBox::Yes;
}

bool QtPlatform::ShowListing(const std::string& path) {
  auto viewer = std::make_unique<ListingViewer>();
  std::string error;
  if (!viewer->Load(path, error)) {
    Warn("cannot show " + path + ": " + error);
    return false;
  }
  viewer->SetNote(QString::fromStdString(listingNote_));
  viewer->SetCheck(QString::fromStdString(listingCheck_));
  viewer_ = std::move(viewer);
  QObject::connect(viewer_.get(), &ListingViewer::EditRequested, viewer_.get(),
                   [this](const QString& listing) { OpenInEditor(listing); });
  // The program ends with its last window.
  QObject::connect(viewer_.get(), &ListingViewer::Closed, viewer_.get(), [this] { EndProgram(0); });
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    viewer_->move(screen->availableGeometry().center() - viewer_->rect().center());
  }
  // Shown once control is back in the event loop: the main window, modal until then, has gone by
  // that time, so the viewer gets the keyboard.
  QTimer::singleShot(0, viewer_.get(), [viewer = viewer_.get()] {
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
  });
  return true;
}

void QtPlatform::OpenInEditor(const QString& path) {
  // The desktop's own choice of application, the path as one argument and no shell in between, so
  // spaces and shell characters in it are harmless. An absolute path cannot pass for an option.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  const auto failed = [this, path](const std::string& why) {
    Warn(why);
    Beep();
    ShowMessage(Text(QT_TRANSLATE_NOOP("hitaki::QtPlatform", "Editor not started")).toStdString(),
                Text(QT_TRANSLATE_NOOP("hitaki::QtPlatform", "No editor could be started. The listing is in this file"))
                        .toStdString() +
                    "\n" + ShownText(QFile::encodeName(path).toStdString()) + "\n(" + why + ")");
  };
  if (opener.isEmpty()) {
    failed("xdg-open was not found");
    return;
  }
  // xdg-open is waited for aside, so that the window keeps answering and its exit status is
  // known: one that exits non-zero (no application for the file) gets the box as well. A process
  // of its own, not the program's child for QProcess to end with the program.
  const std::string program = QFile::encodeName(opener).toStdString();
  const std::string file = QFile::encodeName(path).toStdString();
  auto status = std::make_shared<int>(-1);
  RunAside(
      [program, file, status] {
        std::string arg0 = program;
        std::string arg1 = file;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
        int waited = 0;
        while (::waitpid(pid, &waited, 0) < 0 && errno == EINTR) {
        }
        *status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
      },
      [failed, status] {
        if (*status == 0) return;
        failed(*status < 0 ? "xdg-open could not be started" : "xdg-open exited with status " + std::to_string(*status));
      });
}

void QtPlatform::RunAside(std::function<void()> work, std::function<void()> done) {
  QThread* thread = QThread::create(std::move(work));
  // The application object as the context: `done` runs in the window's thread, queued there.
  QObject::connect(thread, &QThread::finished, QCoreApplication::instance(), [thread, done = std::move(done)] {
    thread->deleteLater();
    done();
  });
  thread->start();
}

void QtPlatform::EndProgram(int status) {
  // Leaves every event loop, a modal one included; the windows go with the application object.
  QCoreApplication::exit(status);
}

void QtPlatform::Warn(const std::string& text) { std::cerr << "hitaki: " << ShownText(text) << "\n"; }

std::string QtPlatform::ExecutableFolder() { return hitaki::ExecutableFolder(); }

std::string QtPlatform::CurrentFolder() {
  return AsFolderPath(QFile::encodeName(QDir::currentPath()).toStdString());
}

}  // namespace hitaki
