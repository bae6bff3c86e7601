// The desktop program on a real X server with a window manager, driven by the keyboard and the
// window manager as a user drives it (xdotool): what the offscreen platform cannot show. Run by
// with_x_server.sh, which starts the server and the window manager.
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "word_step.h"
#include "disassembler.h"
#include "fake_platform.h"
#include "main_window.h"
#include "window_logic.h"
#include "gui_fixture.h"
#include "messages.h"
#include "hex_reader.h"
#include "listing_viewer.h"
#include "qt_platform.h"
#include "register_table.h"

namespace hitaki::test {
namespace {

// ms: how long an event of the server or the window manager may take. Every wait ends as soon as
// the awaited thing happens, so this bounds a loaded machine's slowest answer, not an idle run.
constexpr int kTimeout = 30000;
// ms: how long one test may run at most. Past it, whatever window is still open is closed (a modal
// box left open would otherwise hold the test in its event loop until CTest's own timeout) and the
// test fails, naming the windows.
constexpr int kTestDeadline = 3 * kTimeout;

// Runs xdotool with `args`; false when it fails.
bool Xdotool(const QStringList& args) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), args);
  return xdotool.waitForFinished(kTimeout) && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

bool Key(const QString& keys) { return Xdotool({QStringLiteral("key"), keys}); }

QString WindowId(const QWidget* window) { return QString::number(window->winId()); }

// Waits until the window manager has handled every request made before this call: it is asked to
// move `window`, which it does only after the earlier requests, and the move is awaited.
bool WindowManagerCaughtUp(QWidget* window) {
  const QPoint before = window->pos();
  const QPoint target = before.x() > 100 ? QPoint(20, 20) : QPoint(200, 200);
  if (!Xdotool({QStringLiteral("windowmove"), WindowId(window), QString::number(target.x()),
                QString::number(target.y())})) {
    return false;
  }
  return QTest::qWaitFor([&] { return window->pos() != before; }, kTimeout);
}

// Ends every modal box still open, by done() rather than a close (the configuration question
// ignores a close); the titles of those it ended.
QStringList EndOpenBoxes() {
  QStringList ended;
  while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    ended << modal->windowTitle();
    modal->done(0);
  }
  return ended;
}

// Shows `show` (a modal box) and, once the box is up and has the keyboard, runs `drive` on it.
// The box is gone when this returns, whatever happened: when it did not come up with the keyboard,
// or `drive` failed or left it open, it is ended and the test fails, saying which.
void WithBox(const std::function<void()>& show, const std::function<void(QMessageBox*)>& drive) {
  QString failure;
  QTimer::singleShot(0, [&] {
    QPointer<QMessageBox> box;
    const bool up = QTest::qWaitFor(
        [&] {
          box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          return box && box->isVisible() && box->isActiveWindow();
        },
        kTimeout);
    if (!up) {
      failure = QStringLiteral("the box did not come up with the keyboard");
    } else {
      drive(box);
      if (!QTest::qWaitFor([&] { return !box || !box->isVisible(); }, kTimeout)) {
        failure = QStringLiteral("the box was still open after the keys");
      }
    }
    const QStringList ended = EndOpenBoxes();
    if (!ended.isEmpty() && failure.isEmpty()) failure = QStringLiteral("a box was left open");
    if (!ended.isEmpty()) failure += QStringLiteral(" (ended: %1)").arg(ended.join(QStringLiteral(", ")));
  });
  show();
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// A program folder, a folder of input files and the main window over the test double, shown.
struct Window {
  Window() {
    platform.executableFolder = program.path();
    platform.currentFolder = inputs.path();
    program.Write("INC.INC", DefaultRegisterFileBytes());
    form = std::make_unique<MainWindow>(platform);
    form->OpenModally();
  }
  bool Ready() {
    return QTest::qWaitForWindowExposed(form.get(), kTimeout) &&
           QTest::qWaitFor([&] { return form->isActiveWindow(); }, kTimeout);
  }
  template <typename T>
  T* Get(const char* name) const {
    return form->findChild<T*>(QString::fromLatin1(name));
  }
  Folder program;
  Folder inputs;
  FakePlatform platform;
  std::unique_ptr<MainWindow> form;
};

// The colour in which `view` draws its current item: a point at the item's right end, clear of
// its text and icon.
QColor CurrentItemColour(QAbstractItemView* view) {
  const QRect item = view->visualRect(view->currentIndex());
  const QImage image = view->viewport()->grab().toImage();
  return image.pixelColor(qMin(item.right(), view->viewport()->width()) - 3, item.center().y());
}

// True when the colour is the highlight colour, give or take the style's shading.
bool IsHighlight(const QColor& colour) {
  const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  return qAbs(colour.red() - highlight.red()) <= 16 && qAbs(colour.green() - highlight.green()) <= 16 &&
         qAbs(colour.blue() - highlight.blue()) <= 16;
}

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return {};
  // The device box's line edit stands for the box.
  if (!focus->objectName().isEmpty()) return focus->objectName();
  return focus->parentWidget() ? focus->parentWidget()->objectName() : QString();
}

}  // namespace

class X11Test : public QObject {
  Q_OBJECT

 private slots:
  // Every test runs against a deadline: a window left open past it is closed and the test fails.
  void init();
  void cleanup();
  void questionIsAnsweredByYesOrNoOnly();
  void boxesAreWideEnoughForTheirTitles_data();
  void boxesAreWideEnoughForTheirTitles();
  void tabFollowsTheColumnsOfTheWindow();
  void enterOpensAFolderAndRunsAFile();
  void windowIsNeverSmallerThanItsDesign();
  void listsTakeTheWidthOfAWindowEnlargedByTheWindowManager();
  void viewerShowsTheListingAndItsClosingEndsTheProgram_data();
  void viewerShowsTheListingAndItsClosingEndsTheProgram();

 private:
  QTimer deadline_;
  QStringList closedAtDeadline_;
  bool deadlinePassed_ = false;
};

void X11Test::init() {
  deadlinePassed_ = false;
  closedAtDeadline_.clear();
  deadline_.setSingleShot(true);
  deadline_.setInterval(kTestDeadline);
  deadline_.disconnect();
  connect(&deadline_, &QTimer::timeout, this, [this] {
    deadlinePassed_ = true;
    closedAtDeadline_ = EndOpenBoxes();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible()) {
        closedAtDeadline_ << window->windowTitle();
        window->close();
      }
    }
  });
  deadline_.start();
}

void X11Test::cleanup() {
  deadline_.stop();
  QVERIFY2(!deadlinePassed_, qPrintable(QStringLiteral("the test ran past %1 s; closed: %2")
                                            .arg(kTestDeadline / 1000)
                                            .arg(closedAtDeadline_.join(QStringLiteral(", ")))));
}

void X11Test::questionIsAnsweredByYesOrNoOnly() {
  QtPlatform platform("");
  bool stillOpen = false;
  bool answer = false;
  const ScopedLocale japanese(kJapaneseLocale);
  WithBox([&] { answer = platform.AskQuestion(Tr(Message::ConfigQuestionTitle), Tr(Message::ConfigQuestionText)); },
          [&](QMessageBox* box) {
            // Esc, then the window manager's close (Alt+F4 is the close button's key): neither
            // answers. Return then takes the default answer, No, which keeps the image's word; had
            // Esc or the close answered, the box would be gone before it.
            QVERIFY(Key(QStringLiteral("Escape")));
            QVERIFY(Key(QStringLiteral("alt+F4")));
            QVERIFY(WindowManagerCaughtUp(box));
            stillOpen = box->isVisible();
            QVERIFY(Key(QStringLiteral("Return")));
          });
  QVERIFY(stillOpen);
  QVERIFY(!answer);
}

void X11Test::boxesAreWideEnoughForTheirTitles_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("question");
  // The boxes of both languages.
  for (const UserLanguage language : {UserLanguage::Japanese, UserLanguage::English}) {
    const ScopedLocale locale(language == UserLanguage::Japanese ? kJapaneseLocale : kEnglishLocale);
    for (const WalkResult failure : {WalkResult::RecordMark, WalkResult::FileType, WalkResult::Checksum}) {
      const FailureText t = WalkFailureText(failure);
      QTest::newRow(t.title.c_str()) << QString::fromStdString(t.title) << QString::fromStdString(t.text) << false;
    }
    const auto row = [](Message title, const QString& text, bool question) {
      QTest::newRow(Tr(title).c_str()) << QString::fromStdString(Tr(title)) << text << question;
    };
    row(Message::RegisterFailureTitle, QString::fromStdString(Tr(Message::RegisterFailureText)), false);
    row(Message::ConfigQuestionTitle, QString::fromStdString(Tr(Message::ConfigQuestionText)), true);
    row(Message::ViewerErrorTitle, QStringLiteral("/a/b/Disassembler.asm"), false);
  }
}

void X11Test::boxesAreWideEnoughForTheirTitles() {
  // A title bar sets the title in a bold face, with the window's icon and three buttons beside it,
  // each about as wide as the bar is high: the box is at least that wide.
  QFETCH(QString, title);
  QFETCH(QString, text);
  QFETCH(bool, question);
  QtPlatform platform("");
  int width = 0;
  int needed = 0;
  const auto drive = [&](QMessageBox* box) {
    QFont bold = box->font();
    bold.setBold(true);
    const int barHeight = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
    needed = QFontMetrics(bold).horizontalAdvance(title) + 4 * barHeight;
    width = box->width();
    QVERIFY(Key(QStringLiteral("Return")));
  };
  if (question) {
    WithBox([&] { platform.AskQuestion(title.toStdString(), text.toStdString()); }, drive);
  } else {
    WithBox([&] { platform.ShowMessage(title.toStdString(), text.toStdString()); }, drive);
  }
  QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

void X11Test::tabFollowsTheColumnsOfTheWindow() {
  Window w;
  QVERIFY(w.Ready());
  w.Get<QWidget>("Dir1")->setFocus();
  QTRY_COMPARE_WITH_TIMEOUT(FocusName(), QStringLiteral("Dir1"), kTimeout);
  const QStringList expected = {"Drive1",  "File1",  "Check1",   "Check2",   "Check3", "Text1",
                                "Text2",   "Combo1", "OSCc(0)",  "FileT(0)", "Check4", "Command1",
                                "Options", "Disassemble", "Dir1"};
  QStringList visited;
  for (int i = 0; i < expected.size(); ++i) {
    const QString before = FocusName();
    QVERIFY(Key(QStringLiteral("Tab")));
    QVERIFY2(QTest::qWaitFor([&] { return FocusName() != before; }, kTimeout), qPrintable(visited.join(" ")));
    visited << FocusName();
  }
  QCOMPARE(visited, expected);
}

void X11Test::enterOpensAFolderAndRunsAFile() {
  Window w;
  QVERIFY(QDir().mkpath(QString::fromStdString(w.inputs.path() + "firmware")));
  w.inputs.Write("firmware/prog.HEX", Record(0, {0x0085}) + kEndRecord);
  w.form->SetFolder(w.inputs.path());
  QVERIFY(w.Ready());

  auto* dir1 = w.Get<QTreeWidget>("Dir1");
  const QList<QTreeWidgetItem*> found = dir1->findItems("firmware", Qt::MatchExactly | Qt::MatchRecursive);
  QCOMPARE(found.size(), 1);
  dir1->setFocus();
  dir1->setCurrentItem(found[0]);
  QTRY_VERIFY_WITH_TIMEOUT(dir1->hasFocus(), kTimeout);
  QVERIFY(IsHighlight(CurrentItemColour(dir1)));
  QVERIFY(Key(QStringLiteral("Return")));
  QTRY_COMPARE_WITH_TIMEOUT(static_cast<FolderList*>(dir1)->path().toStdString(), w.inputs.path() + "firmware",
                            kTimeout);

  // Tab to the file list: its first file becomes the current one, shown as chosen, and Enter runs it.
  auto* file1 = w.Get<QListWidget>("File1");
  QCOMPARE(file1->count(), 1);
  QVERIFY(Key(QStringLiteral("Tab")));  // Drive1
  QVERIFY(Key(QStringLiteral("Tab")));  // File1
  QTRY_VERIFY_WITH_TIMEOUT(file1->hasFocus(), kTimeout);
  QVERIFY(file1->currentItem());
  QVERIFY(file1->currentItem()->isSelected());
  // Only the list with the focus shows its item in the highlight colour.
  QVERIFY(IsHighlight(CurrentItemColour(file1)));
  QVERIFY(!IsHighlight(CurrentItemColour(dir1)));
  QVERIFY(Key(QStringLiteral("Return")));
  QTRY_COMPARE_WITH_TIMEOUT(w.platform.endStatus, std::vector<int>{0}, kTimeout);
  QCOMPARE(w.platform.viewed, std::vector<std::string>{w.inputs.path() + "firmware/Disassembler.asm"});
  QVERIFY_THAT(w.inputs.Listing("firmware/Disassembler.asm"), HasSubstr("MOVWF                    PORTA\r\n"));
}

void X11Test::windowIsNeverSmallerThanItsDesign() {
  Window w;
  QVERIFY(w.Ready());
  const QSize designed = w.form->size();
  const QRect allClear = w.Get<QWidget>("Command1")->geometry();
  const QString id = WindowId(w.form.get());
  // Larger: the controls keep their places.
  const QSize larger = designed + QSize(120, 80);
  QVERIFY(Xdotool({"windowsize", id, QString::number(larger.width()), QString::number(larger.height())}));
  QTRY_COMPARE_WITH_TIMEOUT(w.form->size(), larger, kTimeout);
  QCOMPARE(w.Get<QWidget>("Command1")->geometry(), allClear);
  // Smaller than designed: the window stops at its design.
  QVERIFY(Xdotool({"windowsize", id, "200", "200"}));
  QVERIFY(QTest::qWaitFor([&] { return w.form->size() != larger; }, kTimeout));
  QCOMPARE(w.form->size(), designed);
}

void X11Test::listsTakeTheWidthOfAWindowEnlargedByTheWindowManager() {
  // A deep folder whose own name the list cut at the window's design width can be read once the
  // user enlarges the window; the controls below the lists stay where they were.
  Window w;
  const QString deep = QStringLiteral("release-candidate-builds");
  QVERIFY(QDir().mkpath(QString::fromStdString(w.inputs.path()) + deep));
  QVERIFY(w.Ready());
  w.form->SetFolder(w.inputs.path() + deep.toStdString());
  auto* dir1 = w.Get<QTreeWidget>("Dir1");
  auto* file1 = w.Get<QListWidget>("File1");
  QTreeWidgetItem* current = dir1->currentItem();
  QCOMPARE(current->text(0), deep);
  const int text = dir1->fontMetrics().horizontalAdvance(deep);
  const QRect dir = dir1->geometry();
  const QRect file = file1->geometry();
  const QRect allClear = w.Get<QWidget>("Command1")->geometry();
  const QRect deviceBox = w.Get<QWidget>("Combo1")->geometry();
  QVERIFY(dir1->visualItemRect(current).width() < text);

  const QSize larger = w.form->size() + QSize(400, 60);
  QVERIFY(Xdotool({"windowsize", WindowId(w.form.get()), QString::number(larger.width()),
                   QString::number(larger.height())}));
  QTRY_COMPARE_WITH_TIMEOUT(w.form->size(), larger, kTimeout);
  QTRY_COMPARE_WITH_TIMEOUT(dir1->geometry(), dir.adjusted(0, 0, 200, 0), kTimeout);
  QCOMPARE(file1->geometry(), file.adjusted(200, 0, 400, 0));
  QCOMPARE(w.Get<QWidget>("Command1")->geometry(), allClear);
  QCOMPARE(w.Get<QWidget>("Combo1")->geometry(), deviceBox);
  // The folder's own name has room now, beside its icon.
  QVERIFY(dir1->visualItemRect(current).width() >= text + 2 * dir1->style()->pixelMetric(QStyle::PM_SmallIconSize));
}

void X11Test::viewerShowsTheListingAndItsClosingEndsTheProgram_data() {
  QTest::addColumn<QString>("keys");
  QTest::newRow("Esc") << "Escape";
  QTest::newRow("the window manager's close") << "alt+F4";
}

// The real platform, but the end of the program is only recorded (QCoreApplication::exit would
// leave every later event loop of the test at once).
struct EndRecordingQtPlatform : QtPlatform {
  EndRecordingQtPlatform() : QtPlatform("") {}
  void EndProgram(int status) override { ended.push_back(status); }
  std::vector<int> ended;
};

// The test double, but the listing goes to the real viewer.
struct ViewingPlatform : FakePlatform {
  EndRecordingQtPlatform qt;
  bool ShowListing(const std::string& path) override {
    events.push_back("viewer");
    viewed.push_back(path);
    return qt.ShowListing(path);
  }
};

void X11Test::viewerShowsTheListingAndItsClosingEndsTheProgram() {
  // A double-clicked file's listing in the program's viewer, on a real server: the main window
  // goes, the viewer comes with the keyboard, the window manager shows the listing's path as its
  // title, the Japanese header is text, and closing the viewer by the key or the window manager
  // ends the program with status 0.
  QFETCH(QString, keys);
  Folder program;
  Folder inputs;
  ViewingPlatform platform;
  platform.executableFolder = program.path();
  platform.currentFolder = inputs.path();
  program.Write("INC.INC", DefaultRegisterFileBytes());
  inputs.Write("prog.HEX", Record(0, {0x3FFF}) + kEndRecord);
  MainWindow form(platform);
  form.OpenModally();
  QVERIFY(QTest::qWaitForWindowExposed(&form, kTimeout));
  QVERIFY(QTest::qWaitFor([&] { return form.isActiveWindow(); }, kTimeout));
  form.SetFolder(inputs.path());
  form.findChild<QListWidget*>(QStringLiteral("File1"))->setCurrentRow(0);
  form.OnFileChosen();
  QVERIFY(!form.isVisible());
  const std::string listing = inputs.path() + "Disassembler.asm";
  QCOMPARE(platform.viewed, std::vector<std::string>{listing});

  ListingViewer* viewer = platform.qt.Viewer();
  QVERIFY(viewer);
  QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible(), kTimeout);  // shown once the run's handler returned
  QVERIFY(QTest::qWaitForWindowExposed(viewer, kTimeout));
  QVERIFY(QTest::qWaitFor([&] { return viewer->isActiveWindow(); }, kTimeout));
  QProcess name;
  name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), WindowId(viewer)});
  QVERIFY(name.waitForFinished(kTimeout));
  QCOMPARE(QString::fromUtf8(name.readAllStandardOutput()).trimmed(), QString::fromStdString(listing));
  auto* text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("ListingText"));
  QVERIFY(text->hasFocus());
  QVERIFY(text->toPlainText().startsWith(QStringLiteral(";ＰＩＣマイコン用 逆アセンブラー")));

  QVERIFY(Key(keys));
  QTRY_COMPARE_WITH_TIMEOUT(platform.qt.ended, std::vector<int>{0}, kTimeout);
  QVERIFY(!viewer->isVisible());
  QVERIFY(platform.endStatus.empty());  // the viewer, not the run, ended the program
}

}  // namespace hitaki::test

QTEST_MAIN(hitaki::test::X11Test)
#include "x11_test.moc"
