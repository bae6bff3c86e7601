// The main window through the platform's test double: start-up and its recovery, the
// command-line run, the lists, "All Clear", and runs started by a double-click.
#include "main_window.h"

#include <QCheckBox>
#include <QThread>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QApplication>
#include <QFileDialog>
#include <QShortcut>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStyleOptionButton>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "word_step.h"
#include "fake_platform.h"
#include "listing_viewer.h"
#include "qt_platform.h"
#include "splash.h"
#include "gui_fixture.h"
#include "messages.h"
#include "register_table.h"
#include "text_codec.h"
#include "settings_file.h"

namespace hitaki::test {

// A double-click as the mouse makes it: a click, then the second press that the system reports
// as a double-click.
void DoubleClick(QAbstractItemView* view, const QRect& itemRect) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemRect.center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, itemRect.center());
}

// A program folder, a folder of input files and the main window over the test double.
struct Harness {
  // Most tests start with the built-in register file in place, so that start-up keeps the settings.
  explicit Harness(bool withRegisterFile = true) {
    platform.executableFolder = program.path();
    platform.currentFolder = inputs.path();
    if (withRegisterFile) program.Write("INC.INC", DefaultRegisterFileBytes());
  }

  MainWindow& Start(const std::string& arguments = "") {
    platform.arguments = arguments;
    form = std::make_unique<MainWindow>(platform);
    form->OpenModally();
    if (form->isVisible() && !QTest::qWaitForWindowExposed(form.get()))
      qWarning("the window was not exposed");
    return *form;
  }

  template <typename T>
  T* Get(const char* name) const {
    return form->findChild<T*>(QString::fromLatin1(name));
  }

  // The index of the selected OSCc option, or -1.
  int SelectedOscillator() const {
    int selected = -1;
    for (int i = 0; i < 4; ++i) {
      if (Get<QRadioButton>(("OSCc(" + std::to_string(i) + ")").c_str())->isChecked()) selected = i;
    }
    return selected;
  }

  int SelectedFileType() const {
    const bool inhx8m = Get<QRadioButton>("FileT(0)")->isChecked();
    const bool inhx16 = Get<QRadioButton>("FileT(1)")->isChecked();
    return inhx8m == inhx16 ? -1 : (inhx16 ? 1 : 0);
  }

  QStringList Files() const {
    QStringList names;
    const auto* list = Get<QListWidget>("File1");
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
  }

  // Double-clicks the entry `name` of the file list with the mouse; false when it is not listed.
  bool DoubleClickFile(const QString& name) {
    auto* list = Get<QListWidget>("File1");
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    if (items.size() != 1) return false;
    list->scrollToItem(items[0]);
    DoubleClick(list, list->visualItemRect(items[0]));
    return true;
  }

  Folder program;
  Folder inputs;
  FakePlatform platform;
  std::unique_ptr<MainWindow> form;
};

const std::string kDefaultSettings = "0\r\nPIC16F84\r\nLP\r\n";
const std::string kPic16C71Settings = "1\r\nPIC16C71\r\nXT\r\n";
// A register file with content of its own; start-up only reads its first item.
const std::string kOwnRegisterFile = "DEVICE=P16F84\r\nSTATUS                       EQU     H'0003'\r\n";

enum class RegisterFileAfter { Unchanged, BuiltIn };

struct StartCase {
  std::optional<std::string> registerFile;  // nothing: no file
  std::optional<std::string> settings;
  std::string device;          // Combo1's text afterwards
  int oscillator;              // the selected OSCc, -1 for none
  int fileType;                // the selected FileT
  std::string oscillatorName;  // OscillatorName afterwards
  RegisterFileAfter registerAfter;
  std::string settingsAfter;
  std::optional<std::string> backup;  // INC.INC.bak afterwards
};

// The configuration question as the window asks it, answered by Enter: the answer (true for Yes)
// and, in `informative`, what the box says of each answer.
bool AnswerTheQuestionWithEnter(QString& informative) {
  QtPlatform platform("");
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    informative = box->informativeText();
    QTest::keyClick(box, Qt::Key_Return);
  });
  return platform.AskQuestion(Tr(Message::ConfigQuestionTitle), Tr(Message::ConfigQuestionText));
}

}  // namespace hitaki::test

Q_DECLARE_METATYPE(hitaki::test::StartCase)

namespace hitaki::test {

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The boxes' texts that the tests read are the Japanese ones; a test of English says so.
  void initTestCase() { japanese_.emplace(kJapaneseLocale); }
  void cleanupTestCase() { japanese_.reset(); }
  void windowSpeaksTheLocalesLanguage_data();
  void windowSpeaksTheLocalesLanguage();
  void startUp_data();
  void startUp();
  void deviceListHoldsTheNamesInOrder();
  void replacedRegisterFileKeepsEveryEarlierBackup();
  void registerFileThatIsAFolderIsMovedAside();
  void installedProgramUsesPerUserFolderAndCurrentFolder();
  void commandLineRunCompletes_data();
  void commandLineRunCompletes();
  void commandLineHexInAnyCaseRuns_data();
  void commandLineHexInAnyCaseRuns();
  void commandLineOtherArguments_data();
  void commandLineOtherArguments();
  void closingTheWindowEndsTheProgram();
  void commandLineFileErrorShowsBoxAndNoRecovery();
  void commandLineStoppedRunShowsWindow();
  void fileListMatchesPatternWhateverTheCase();
  void folderListOpensFolderAndFileListFollows();
  void allClear();
  void doubleClickRunCompletes_data();
  void doubleClickRunCompletes();
  void stoppedRunHandsCountsAndBankToNextRun();
  void unreadableInputShowsBoxNamingFile();
  void configurationQuestion_data();
  void configurationQuestion();
  void fileBoxesSpeakJapanese_data();
  void fileBoxesSpeakJapanese();
  void noViewerShowsWhereTheListingIs();
  void ctrlIImportsAHeaderAndTheStatusLineSaysSo();
  void viewerShowsTheRunsNoteUnderTheListing();
  void viewerShowsTheListingAsTextAndEndsTheProgram();
  void listsShowCutNamesWholeAndTakeTheWidthOfAWiderWindow();
  void noProgramFolderIsSaidOnceAndRunsGoOn();
  void captionsKeepClearOfEdgesAndNeighbours();
  void splashHandsOverOnFirstTick();
  void enterOnTheQuestionKeepsTheImagesWord();
  void disassembleButtonAndEnterRunTheChosenFile();
  void optionsMenuChoicesReachTheRun();
  void f1OpensTheHelp();
  void viewerReadsAListingInEitherEncoding();
  void viewerTitleWritesOutControlCharacters();
  void runAsideWorksAwayFromTheWindowAndEndsInIt();
 private:
  std::optional<WindowLocale> japanese_;
};

void MainWindowTest::runAsideWorksAwayFromTheWindowAndEndsInIt() {
  // Ctrl+I's import goes through this: the work on a thread of its own while the event loop runs,
  // its end back on the window's thread.
  QtPlatform platform("");
  std::atomic<QThread*> workThread = nullptr;
  QThread* doneThread = nullptr;
  platform.RunAside([&] { workThread = QThread::currentThread(); }, [&] { doneThread = QThread::currentThread(); });
  QTRY_VERIFY(doneThread != nullptr);
  QVERIFY(workThread.load() != nullptr);
  QVERIFY(workThread.load() != QThread::currentThread());
  QCOMPARE(doneThread, QThread::currentThread());
}

void MainWindowTest::viewerTitleWritesOutControlCharacters() {
  // A path with LF, ESC and BEL: the title shows them written out, as every message does.
  Folder folder;
  const std::string name = std::string("odd\nname\x1b[31m\x07.asm");
  ListingViewer viewer;
  std::string error;
  QVERIFY(viewer.Load(folder.Write(name, "NOP\r\n"), error));
  QVERIFY(viewer.windowTitle().endsWith(QStringLiteral("/odd\\nname\\x1b[31m\\x07.asm")));
  QVERIFY(!viewer.windowTitle().contains(QLatin1Char('\n')));
}

void MainWindowTest::viewerReadsAListingInEitherEncoding() {
  // The Options menu's UTF-8 listing reads as UTF-8 in the viewer, a code page 932 one as before.
  Folder folder;
  const std::string header = ";ＰＩＣマイコン用 逆アセンブラー 鶲（Hitaki)";
  for (const std::string& bytes : {header + "\r\nNOP\n", EncodeCp932(header) + "\r\nNOP\r\n"}) {
    ListingViewer viewer;
    std::string error;
    QVERIFY(viewer.Load(folder.Write("Disassembler.asm", bytes), error));
    const QString text = viewer.findChild<QPlainTextEdit*>(QStringLiteral("ListingText"))->toPlainText();
    QCOMPARE(text, QString::fromStdString(header + "\nNOP"));
  }
}

// The window, its boxes and the run's failures in the locale's language: the original Japanese
// texts for a Japanese locale, English for any other.
void MainWindowTest::windowSpeaksTheLocalesLanguage_data() {
  QTest::addColumn<QString>("lang");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("answers");
  QTest::addColumn<std::string>("boxTitle");
  QTest::addColumn<std::string>("boxText");
  QTest::newRow("Japanese") << "ja_JP.UTF-8" << "鶲 Vertion2.57.0045" << "逆アセンブル(&D)"
                            << "いいえ（Enter）：HEXファイルのｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞをそのまま残します。"
                            << std::string("チェックサムによる確認作業失敗！")
                            << std::string("データ又はチェック・サムが間違っています");
  QTest::newRow("English") << "en_GB.UTF-8" << "Hitaki Version 2.57.0045" << "&Disassemble"
                           << "No (Enter): the configuration word of the HEX file is kept as it is."
                           << std::string("Checksum check failed!") << std::string("The data or the checksum is wrong");
  QTest::newRow("C") << "C.UTF-8" << "Hitaki Version 2.57.0045" << "&Disassemble"
                     << "No (Enter): the configuration word of the HEX file is kept as it is."
                     << std::string("Checksum check failed!") << std::string("The data or the checksum is wrong");
}

void MainWindowTest::windowSpeaksTheLocalesLanguage() {
  QFETCH(QString, lang);
  const WindowLocale locale(lang.toLatin1().constData());
  if (CurrentLanguage() == UserLanguage::Japanese && !locale.Loaded()) QSKIP("built without the Japanese catalogue");
  Harness h;
  h.inputs.Write("bad.HEX", Record(0, {0x0000}, /*spoilChecksum=*/true) + kEndRecord);
  MainWindow& form = h.Start();
  QTEST(form.windowTitle(), "title");
  QTEST(h.Get<QPushButton>("Disassemble")->text(), "button");
  QVERIFY(h.Get<QRadioButton>("FileT(0)")->toolTip().contains(QStringLiteral("INHX32")));  // gpasm's too
  form.SetFolder(h.inputs.path());
  QVERIFY(h.DoubleClickFile("bad.HEX"));
  QCOMPARE(h.platform.messages.size(), 1u);
  QTEST(h.platform.messages[0].title, "boxTitle");
  QFETCH(std::string, boxText);
  QVERIFY_THAT(h.platform.messages[0].text, ::testing::StartsWith(boxText + "\n"));

  QString informative;
  QVERIFY(!AnswerTheQuestionWithEnter(informative));
  QFETCH(QString, answers);
  QVERIFY2(informative.endsWith(answers), qPrintable(informative));
}

void MainWindowTest::enterOnTheQuestionKeepsTheImagesWord() {
  // Enter takes the default answer, No: the configuration word of the image stays. The box says
  // what each answer does.
  const WindowLocale english(kEnglishLocale);
  QString informative;
  QVERIFY(!AnswerTheQuestionWithEnter(informative));
  QVERIFY(informative.contains(QStringLiteral("Yes: the window's options")));
  QVERIFY(informative.contains(QStringLiteral("No (Enter): the configuration word of the HEX file is kept")));
}

void MainWindowTest::disassembleButtonAndEnterRunTheChosenFile() {
  const WindowLocale english(kEnglishLocale);  // the status line's text
  // Without a chosen file the button says what to do; with one, Enter on a control that takes no
  // Enter of its own (a check box) runs it, as the default button does.
  Harness h;
  h.inputs.Write("a.HEX", Record(0, {0x0000}) + kEndRecord);
  MainWindow& form = h.Start();
  form.SetFolder(h.inputs.path());
  auto* button = h.Get<QPushButton>("Disassemble");
  QVERIFY(button->isVisible());
  QVERIFY(button->isDefault());
  QVERIFY(!button->toolTip().isEmpty());
  h.Get<QListWidget>("File1")->setCurrentItem(nullptr);
  button->click();
  QCOMPARE(h.platform.events, (std::vector<std::string>{"beep"}));
  QVERIFY(h.Get<QLabel>("StatusLine")->toolTip().contains(QStringLiteral("Choose a .HEX or .OBJ file")));

  auto* list = h.Get<QListWidget>("File1");
  list->setCurrentItem(list->findItems(QStringLiteral("a.HEX"), Qt::MatchExactly).value(0));
  auto* tick = h.Get<QCheckBox>("Check1");
  tick->setFocus();
  QTest::keyClick(tick, Qt::Key_Return);
  QCOMPARE(h.platform.viewed, (std::vector<std::string>{h.inputs.path() + "Disassembler.asm"}));
  QVERIFY(!tick->isChecked());  // Enter does not tick
  auto* shortcut = form.findChild<QShortcut*>(QStringLiteral("DisassembleShortcut"));
  QVERIFY(shortcut);
  QCOMPARE(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_D));
}

void MainWindowTest::optionsMenuChoicesReachTheRun() {
  // The settings file's choices are ticked at start; what is ticked is what the run reads; the
  // menu holds the import and the help too.
  Harness h;
  h.program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\nEncoding=UTF-8\r\n");
  MainWindow& form = h.Start();
  auto* menu = form.findChild<QMenu*>(QStringLiteral("OptionsMenu"));
  QVERIFY(menu);
  QCOMPARE(h.Get<QPushButton>("Options")->menu(), menu);
  const auto action = [&](const char* name) { return form.findChild<QAction*>(QString::fromLatin1(name)); };
  QVERIFY(action("ImportAction") && action("HelpAction"));
  QVERIFY(action("ImportAction")->text().endsWith(QStringLiteral("\tCtrl+I")));
  QVERIFY(action("Utf8")->isChecked());
  QVERIFY(!action("ExactWords")->isChecked());
  QVERIFY(!action("LfLineEnds")->isChecked());
  QCOMPARE(form.Options().encoding, ListingEncoding::Utf8);
  action("ExactWords")->trigger();
  action("LfLineEnds")->trigger();
  action("Utf8")->trigger();
  const RunOptions options = form.Options();
  QVERIFY(options.exactWords);
  QCOMPARE(options.lineEnds, LineEnds::Lf);
  QCOMPARE(options.encoding, ListingEncoding::Cp932);
}

void MainWindowTest::f1OpensTheHelp() {
  Harness h;
  MainWindow& form = h.Start();
  auto* f1 = form.findChild<QShortcut*>(QStringLiteral("HelpShortcut"));
  QVERIFY(f1);
  QCOMPARE(f1->key(), QKeySequence(Qt::Key_F1));
  emit f1->activated();
  QCOMPARE(h.platform.messages.size(), std::size_t{1});
  QVERIFY_THAT(h.platform.messages[0].text, HasSubstr("Disassemble"));
  QVERIFY_THAT(h.platform.messages[0].text, HasSubstr("Ctrl+I"));
}

void MainWindowTest::startUp_data() {
  QTest::addColumn<StartCase>("c");
  const auto R = RegisterFileAfter::Unchanged;
  const auto B = RegisterFileAfter::BuiltIn;
  const std::string d = kDefaultSettings;
  const std::string own = kOwnRegisterFile;
  // clang-format off
  QTest::newRow("no settings file")
      << StartCase{own, {}, "PIC16F84", 0, 0, "LP", R, d, {}};
  QTest::newRow("no register file: both reset")
      << StartCase{{}, kPic16C71Settings, "PIC16F84", 0, 0, "LP", B, d, {}};
  QTest::newRow("register file of zero bytes: both reset, nothing to keep")
      << StartCase{"", kPic16C71Settings, "PIC16F84", 0, 0, "LP", B, d, {}};
  QTest::newRow("blank first line: both reset, old file kept")
      << StartCase{"  \r\n" + own, kPic16C71Settings, "PIC16F84", 0, 0, "LP", B, d, "  \r\n" + own};
  QTest::newRow("stored settings")
      << StartCase{own, kPic16C71Settings, "PIC16C71", 1, 1, "XT", R, kPic16C71Settings, {}};
  QTest::newRow("device without PIC")
      << StartCase{own, "0\r\nP16F84\r\nHS\r\n", "PIC16F84", 2, 0, "HS", R, "0\r\nP16F84\r\nHS\r\n", {}};
  QTest::newRow("device repair is case-exact")
      << StartCase{own, "0\r\npic16f84\r\nLP\r\n", "PICic16f84", 0, 0, "LP", R, "0\r\npic16f84\r\nLP\r\n", {}};
  QTest::newRow("empty device keeps file type and oscillator")
      << StartCase{own, "1\r\n\r\nRC\r\n", "PIC16F84", 3, 1, "RC", R, "1\r\n\r\nRC\r\n", {}};
  QTest::newRow("device not in the list is shown as typed")
      << StartCase{own, "0\r\nPIC12F675\r\nLP\r\n", "PIC12F675", 0, 0, "LP", R, "0\r\nPIC12F675\r\nLP\r\n", {}};
  QTest::newRow("lower-case oscillator selects none")
      << StartCase{own, "0\r\nPIC16F84\r\nxt\r\n", "PIC16F84", -1, 0, "xt", R, "0\r\nPIC16F84\r\nxt\r\n", {}};
  QTest::newRow("empty oscillator is LP")
      << StartCase{own, "0\r\nPIC16F84\r\n\r\n", "PIC16F84", 0, 0, "LP", R, "0\r\nPIC16F84\r\n\r\n", {}};
  QTest::newRow("file type 2: recovery")
      << StartCase{own, "2\r\nPIC16C71\r\nXT\r\n", "PIC16F84", 0, 0, "LP", R, d, {}};
  QTest::newRow("file type beyond 16 bits: recovery")
      << StartCase{own, "70000\r\nPIC16C71\r\nXT\r\n", "PIC16F84", 0, 0, "LP", R, d, {}};
  QTest::newRow("two lines: recovery")
      << StartCase{own, "1\r\nPIC16C71\r\n", "PIC16F84", 0, 0, "LP", R, d, {}};
  // clang-format on
}

void MainWindowTest::startUp() {
  QFETCH(StartCase, c);
  Harness h(/*withRegisterFile=*/false);
  if (c.registerFile) h.program.Write("INC.INC", *c.registerFile);
  if (c.settings) h.program.Write("Disassembler.ini", *c.settings);

  MainWindow& form = h.Start();

  QCOMPARE(h.Get<QComboBox>("Combo1")->currentText().toStdString(), c.device);
  QCOMPARE(h.SelectedOscillator(), c.oscillator);
  QCOMPARE(h.SelectedFileType(), c.fileType);
  QCOMPARE(form.Logic().State().run.oscillatorName, c.oscillatorName);
  QCOMPARE(form.Logic().State().deviceName, c.device);
  QCOMPARE(h.program.Read("INC.INC"),
           c.registerAfter == RegisterFileAfter::BuiltIn ? DefaultRegisterFileBytes() : *c.registerFile);
  QCOMPARE(h.program.Read("Disassembler.ini"), c.settingsAfter);
  QVERIFY(!IsHidden(h.program.path(), "Disassembler.ini"));
  QCOMPARE(h.program.Exists("INC.INC.bak"), c.backup.has_value());
  if (c.backup) QCOMPARE(h.program.Read("INC.INC.bak"), *c.backup);
  // Start-up recovers silently and shows the window; the folder list shows the program's folder.
  QVERIFY(h.platform.events.empty());
  QVERIFY(form.isVisible());
  QCOMPARE(static_cast<FolderList*>(h.Get<QTreeWidget>("Dir1"))->path().toStdString() + "/",
           h.program.path());
}

void MainWindowTest::deviceListHoldsTheNamesInOrder() {
  Harness h;
  h.Start();
  const auto* combo = h.Get<QComboBox>("Combo1");
  QVERIFY(combo->isEditable());
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  // Unsorted: PIC16C5x before PIC16C61, PIC16F83 last.
  const QStringList expected = {"PIC16F84",  "PIC16C84",  "PIC16C5x", "PIC16C61",  "PIC16C62", "PIC16C62B",
                                "PIC16C63",  "PIC16C63A", "PIC16C64", "PIC16C64A", "PIC16C65", "PIC16C65A",
                                "PIC16C65B", "PIC16C66",  "PIC16C67", "PIC16C70",  "PIC16C71", "PIC16C71A",
                                "PIC16C72",  "PIC16C72A", "PIC16C73", "PIC16C73A", "PIC16C74", "PIC16C74A",
                                "PIC16C74B", "PIC16C76",  "PIC16C77", "PIC16F83"};
  QCOMPARE(items.mid(0, expected.size()), expected);
  // Then what --list-devices lists besides them (gputils' headers, where installed), sorted.
  const QStringList rest = items.mid(expected.size());
  QStringList sorted = rest;
  sorted.sort();
  QCOMPARE(rest, sorted);
  QVERIFY(!rest.contains(QStringLiteral("PIC16F84")));
}

void MainWindowTest::replacedRegisterFileKeepsEveryEarlierBackup() {
  Harness h(/*withRegisterFile=*/false);
  h.program.Write("INC.INC", "\r\n" + kOwnRegisterFile);
  h.program.Write("INC.INC.bak", "first");
  h.program.Write("INC.INC.bak1", "second");
  h.Start();
  QCOMPARE(h.program.Read("INC.INC"), DefaultRegisterFileBytes());
  QCOMPARE(h.program.Read("INC.INC.bak"), std::string("first"));
  QCOMPARE(h.program.Read("INC.INC.bak1"), std::string("second"));
  QCOMPARE(h.program.Read("INC.INC.bak2"), "\r\n" + kOwnRegisterFile);
}

void MainWindowTest::registerFileThatIsAFolderIsMovedAside() {
  // Step 7 cannot read it, so the recovery replaces it; what was there is kept.
  Harness h(/*withRegisterFile=*/false);
  QVERIFY(QDir().mkpath(QString::fromStdString(h.program.path() + "INC.INC")));
  h.program.Write("INC.INC/mine.txt", "keep me");
  h.program.Write("Disassembler.ini", kPic16C71Settings);
  h.Start();
  QCOMPARE(h.program.Read("INC.INC"), DefaultRegisterFileBytes());
  QCOMPARE(h.program.Read("INC.INC.bak/mine.txt"), std::string("keep me"));
  QCOMPARE(h.program.Read("Disassembler.ini"), kDefaultSettings);
}

void MainWindowTest::installedProgramUsesPerUserFolderAndCurrentFolder() {
  Harness h;
  Folder prefix;
  Folder config;
  QVERIFY(QDir().mkpath(QString::fromStdString(prefix.path() + "bin")));
  QVERIFY(QDir().mkpath(QString::fromStdString(prefix.path() + "share/hitaki")));
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()).chopped(1));
  h.platform.executableFolder = prefix.path() + "bin/";
  h.Start();
  saved.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", saved);

  QCOMPARE(h.form->Logic().State().programFolder, config.path() + "hitaki/");
  QCOMPARE(config.Read("hitaki/INC.INC"), DefaultRegisterFileBytes());
  QVERIFY(!prefix.Exists("bin/INC.INC"));
  QCOMPARE(static_cast<FolderList*>(h.Get<QTreeWidget>("Dir1"))->path().toStdString() + "/", h.inputs.path());
}

void MainWindowTest::commandLineRunCompletes_data() {
  QTest::addColumn<bool>("relative");
  QTest::newRow("full path") << false;
  QTest::newRow("name alone: no output folder") << true;
}

void MainWindowTest::commandLineRunCompletes() {
  QFETCH(bool, relative);
  Harness h;
  h.program.Write("Disassembler.ini", "0\r\nPIC16C84\r\nHS\r\n");
  h.inputs.Write("TEST.HEX", Record(0, {0x3FFF}) + kEndRecord);
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(h.inputs.path()));
  MainWindow& form = h.Start(relative ? "TEST.HEX" : h.inputs.path() + "TEST.HEX");
  QDir::setCurrent(previous);

  const std::string outputFolder = relative ? "" : h.inputs.path();
  QCOMPARE(form.Logic().State().outputFolder, outputFolder);
  const std::string listing = h.inputs.Listing("Disassembler.asm");
  QVERIFY_THAT(listing, HasSubstr("LIST                        P=16C84\r\n"));
  QVERIFY_THAT(listing, HasSubstr("_HS_OSC\r\n"));
  QVERIFY_THAT(listing, HasSubstr("ADDLW                    0FFH\r\n"));
  QCOMPARE(h.program.Read("Disassembler.ini"), std::string("0\r\nPIC16C84\r\nHS\r\n"));
  QVERIFY(IsHidden(h.program.path(), "Disassembler.ini"));
  QCOMPARE(h.platform.viewed, std::vector<std::string>{outputFolder + "Disassembler.asm"});
  QCOMPARE(h.platform.events, (std::vector<std::string>{"viewer", "end"}));
  QCOMPARE(h.platform.endStatus, std::vector<int>{0});
  QVERIFY(!form.isVisible());
}

void MainWindowTest::commandLineHexInAnyCaseRuns_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("gpasm's lower case") << "p877.hex";
  QTest::newRow("mixed") << "Blink.Hex";
  QTest::newRow("upper") << "TEST.HEX";
}

void MainWindowTest::commandLineHexInAnyCaseRuns() {
  // As the desktop entry's "Exec=hitaki %f" starts it on a file that gpasm wrote.
  QFETCH(QString, name);
  Harness h;
  h.inputs.Write(name.toStdString(), Record(0, {0x3FFF}) + kEndRecord);
  MainWindow& form = h.Start(h.inputs.path() + name.toStdString());
  QCOMPARE(form.Logic().State().outputFolder, h.inputs.path());
  QVERIFY_THAT(h.inputs.Listing("Disassembler.asm"), HasSubstr("ADDLW                    0FFH\r\n"));
  QCOMPARE(h.platform.events, (std::vector<std::string>{"viewer", "end"}));
  QVERIFY(!form.isVisible());
}

void MainWindowTest::commandLineOtherArguments_data() {
  QTest::addColumn<QString>("argument");  // under the inputs' folder
  QTest::addColumn<bool>("box");          // the file-error box, naming the argument
  QTest::addColumn<QString>("listed");    // the folder the lists show, under the inputs' folder
  QTest::newRow("a mistyped name") << "firmware/blink.hx" << true << "firmware/";
  QTest::newRow("no such folder") << "nowhere/blink" << true << "";
  QTest::newRow("a file of another kind") << "firmware/notes.txt" << false << "firmware/";
  QTest::newRow("a folder") << "firmware" << false << "firmware/";
}

void MainWindowTest::commandLineOtherArguments() {
  // An argument without ".hex" starts no run; one that names no file that can be read gets the
  // box that a missing .HEX file gets. The window opens at the folder it names, where there is one
  // (else where the user is).
  QFETCH(QString, argument);
  QFETCH(bool, box);
  QFETCH(QString, listed);
  Harness h;
  QVERIFY(QDir().mkpath(QString::fromStdString(h.inputs.path() + "firmware")));
  h.inputs.Write("firmware/notes.txt", "notes");
  const std::string path = h.inputs.path() + argument.toStdString();
  MainWindow& form = h.Start(path);
  QVERIFY(form.isVisible());
  QVERIFY(!h.inputs.Exists("firmware/Disassembler.asm"));
  if (box) {
    QCOMPARE(h.platform.events, (std::vector<std::string>{"beep", "box"}));
    QCOMPARE(h.platform.messages[0].title, Tr(Message::FileErrorTitle));
    QVERIFY_THAT(h.platform.messages[0].text, HasSubstr("入力ファイルを読み込めませんでした\n" + path + "\n"));
    QVERIFY_THAT(h.platform.messages[0].text, HasSubstr("No such file or directory"));
  } else {
    QVERIFY(h.platform.events.empty());
  }
  QCOMPARE(static_cast<FolderList*>(h.Get<QTreeWidget>("Dir1"))->path().toStdString() + "/",
           h.inputs.path() + listed.toStdString());
}

void MainWindowTest::closingTheWindowEndsTheProgram() {
  Harness h;
  h.program.Write("Disassembler.ini", kPic16C71Settings);
  MainWindow& form = h.Start();
  h.Get<QComboBox>("Combo1")->setEditText("PIC16C74");
  QVERIFY(form.close());
  QCOMPARE(h.platform.endStatus, std::vector<int>{0});
  // Nothing is saved on the way out.
  QCOMPARE(h.program.Read("Disassembler.ini"), kPic16C71Settings);
  QVERIFY(!IsHidden(h.program.path(), "Disassembler.ini"));
}

void MainWindowTest::commandLineFileErrorShowsBoxAndNoRecovery() {
  Harness h;
  h.program.Write("INC.INC", DefaultRegisterFileBytes());
  h.program.Write("Disassembler.ini", kPic16C71Settings);
  QVERIFY(QDir().mkpath(QString::fromStdString(h.inputs.path() + "firmware")));
  h.inputs.Write("firmware/old.hex", "");
  const std::string missing = h.inputs.path() + "firmware/MISSING.HEX";
  MainWindow& form = h.Start(missing);

  QCOMPARE(h.platform.events, (std::vector<std::string>{"beep", "box"}));
  QCOMPARE(h.platform.messages[0].title, Tr(Message::FileErrorTitle));
  QVERIFY_THAT(h.platform.messages[0].text, HasSubstr(missing));
  QVERIFY_THAT(h.platform.messages[0].text, HasSubstr("No such file"));
  // The user's settings stay: no recovery for a mistyped path.
  QCOMPARE(h.program.Read("Disassembler.ini"), kPic16C71Settings);
  QCOMPARE(h.Get<QComboBox>("Combo1")->currentText(), QStringLiteral("PIC16C71"));
  QCOMPARE(h.SelectedFileType(), 1);
  QVERIFY(form.isVisible());
  // The lists open where the named file was to be, not at the program's folder.
  QCOMPARE(static_cast<FolderList*>(h.Get<QTreeWidget>("Dir1"))->path().toStdString() + "/",
           h.inputs.path() + "firmware/");
}

void MainWindowTest::commandLineStoppedRunShowsWindow() {
  Harness h;
  const std::string settings = "0\r\nPIC16C71\r\nXT\r\n";
  h.program.Write("Disassembler.ini", settings);
  QVERIFY(QDir().mkpath(QString::fromStdString(h.inputs.path() + "firmware")));
  h.inputs.Write("firmware/BAD.HEX", Record(0, {0x3FFF}, /*spoilChecksum=*/true));
  MainWindow& form = h.Start(h.inputs.path() + "firmware/BAD.HEX");
  QCOMPARE(h.platform.events, (std::vector<std::string>{"beep", "box"}));
  QCOMPARE(h.platform.messages[0].title, std::string("チェックサムによる確認作業失敗！"));
  QCOMPARE(h.program.Read("Disassembler.ini"), settings);
  QCOMPARE(form.Logic().State().inputPath, h.inputs.path() + "firmware/BAD.HEX");
  QVERIFY(form.isVisible());
  // The lists open at the input's folder, where the user corrects the file and runs it again.
  QCOMPARE(static_cast<FolderList*>(h.Get<QTreeWidget>("Dir1"))->path().toStdString() + "/",
           h.inputs.path() + "firmware/");
  QVERIFY(h.Files().contains(QStringLiteral("BAD.HEX")));
}

void MainWindowTest::fileListMatchesPatternWhateverTheCase() {
  Harness h;
  for (const char* name : {"a.HEX", "b.hex", "c.OBJ", "d.Obj", "e.txt", "f.HEX.bak", ".g.HEX"})
    h.inputs.Write(name, "");
  QVERIFY(QDir().mkpath(QString::fromStdString(h.inputs.path() + "folder.HEX")));
  MainWindow& form = h.Start();
  form.SetFolder(h.inputs.path());
  QCOMPARE(h.Files(), (QStringList{"a.HEX", "b.hex", "c.OBJ", "d.Obj"}));
}

void MainWindowTest::folderListOpensFolderAndFileListFollows() {
  Harness h;
  QVERIFY(QDir().mkpath(QString::fromStdString(h.inputs.path() + "firmware")));
  h.inputs.Write("firmware/blink.HEX", "");
  MainWindow& form = h.Start();
  form.SetFolder(h.inputs.path());
  QVERIFY(h.Files().isEmpty());

  auto* dir1 = static_cast<FolderList*>(h.Get<QTreeWidget>("Dir1"));
  const QList<QTreeWidgetItem*> found = dir1->findItems("firmware", Qt::MatchExactly | Qt::MatchRecursive);
  QCOMPARE(found.size(), 1);
  DoubleClick(dir1, dir1->visualItemRect(found[0]));
  QCOMPARE(dir1->path().toStdString(), h.inputs.path() + "firmware");
  QCOMPARE(h.Files(), QStringList{"blink.HEX"});

  // Choosing a drive moves the folder list, and the file list with it, to the drive's root.
  auto* drive1 = h.Get<QComboBox>("Drive1");
  const int root = drive1->findData(QStringLiteral("/"));
  QVERIFY(root >= 0);
  drive1->setCurrentIndex(root);
  emit drive1->activated(root);
  QCOMPARE(dir1->path(), QStringLiteral("/"));
  QCOMPARE(static_cast<FileList*>(h.Get<QListWidget>("File1"))->path(), QStringLiteral("/"));
}

void MainWindowTest::allClear() {
  Harness h;
  h.program.Write("Disassembler.ini", "1\r\nPIC16C71\r\nRC\r\n");
  h.Start();
  h.Get<QRadioButton>("OSCc(2)")->click();
  h.Get<QLineEdit>("Text1")->setText("sub");
  h.Get<QLineEdit>("Text2")->setText("inc");
  for (const char* name : {"Check1", "Check2", "Check3", "Check4"}) h.Get<QCheckBox>(name)->setChecked(true);
  h.Get<QComboBox>("Combo1")->setEditText("PIC16C74");

  QTest::mouseClick(h.Get<QPushButton>("Command1"), Qt::LeftButton);

  QCOMPARE(h.SelectedOscillator(), 0);
  QVERIFY(h.Get<QLineEdit>("Text1")->text().isEmpty());
  QVERIFY(h.Get<QLineEdit>("Text2")->text().isEmpty());
  for (const char* name : {"Check1", "Check2", "Check3"}) QVERIFY(!h.Get<QCheckBox>(name)->isChecked());
  // Left as they were: "PICEE", the file type and the device.
  QVERIFY(h.Get<QCheckBox>("Check4")->isChecked());
  QCOMPARE(h.SelectedFileType(), 1);
  QCOMPARE(h.Get<QComboBox>("Combo1")->currentText(), QStringLiteral("PIC16C74"));
}

void MainWindowTest::doubleClickRunCompletes_data() {
  QTest::addColumn<QString>("fileName");
  QTest::newRow(".HEX") << "prog.HEX";
  QTest::newRow(".obj") << "prog.obj";
}

void MainWindowTest::doubleClickRunCompletes() {
  QFETCH(QString, fileName);
  Harness h;
  h.program.Write("Disassembler.ini", "1\r\nPIC16F84\r\nLP\r\n");
  h.inputs.Write(fileName.toStdString(), "0085\r\n");  // MOVWF 05 as a PICEE dump
  MainWindow& form = h.Start();
  form.SetFolder(h.inputs.path());
  auto* combo = h.Get<QComboBox>("Combo1");
  combo->lineEdit()->clear();
  QTest::keyClicks(combo->lineEdit(), "PIC16C84");
  // Read as PICEE, which reads like INHX16; but the stored file type is the selected option.
  h.Get<QRadioButton>("FileT(0)")->click();
  h.Get<QCheckBox>("Check4")->setChecked(true);

  QVERIFY(h.DoubleClickFile(fileName));

  QCOMPARE(form.Logic().State().inputPath, h.inputs.path() + fileName.toStdString());
  const std::string listing = h.inputs.Listing("Disassembler.asm");
  QVERIFY_THAT(listing, HasSubstr("LIST                        P=16C84\r\n"));
  QVERIFY_THAT(listing, HasSubstr("MOVWF                    PORTA\r\n"));
  QCOMPARE(h.program.Read("Disassembler.ini"), std::string("0\r\nPIC16C84\r\nLP\r\n"));
  QVERIFY(IsHidden(h.program.path(), "Disassembler.ini"));
  QCOMPARE(h.platform.viewed, std::vector<std::string>{h.inputs.path() + "Disassembler.asm"});
  QCOMPARE(h.platform.endStatus, std::vector<int>{0});
  QVERIFY(!form.isVisible());
}

void MainWindowTest::stoppedRunHandsCountsAndBankToNextRun() {
  Harness h;
  // BSF STATUS,RP0 (bank 1), TRIS PORTB (rewritten: 1 message), 0002 (undefined: 1 error), then a
  // wrong checksum, found after the line's words have been decoded.
  h.inputs.Write("bad.HEX", Record(0, {0x1683, 0x0066, 0x0002}, /*spoilChecksum=*/true) + kEndRecord);
  h.inputs.Write("good.HEX", Record(0, {0x0085}) + kEndRecord);  // MOVWF 05: PORTA in bank 0, TRISA in bank 1
  MainWindow& form = h.Start();
  form.SetFolder(h.inputs.path());

  QVERIFY(h.DoubleClickFile("bad.HEX"));
  QCOMPARE(h.platform.events, (std::vector<std::string>{"beep", "box"}));
  QCOMPARE(h.platform.messages[0].title, std::string("チェックサムによる確認作業失敗！"));
  QCOMPARE(h.platform.messages[0].text,
           "データ又はチェック・サムが間違っています\nファイル：" + h.inputs.path() + "bad.HEX（1行目）");
  QCOMPARE(h.program.Read("Disassembler.ini"), kDefaultSettings);  // written by start-up, not saved
  QVERIFY(!IsHidden(h.program.path(), "Disassembler.ini"));
  QVERIFY(form.isVisible());

  QVERIFY(h.DoubleClickFile("good.HEX"));
  const std::string listing = h.inputs.Listing("Disassembler.asm");
  QVERIFY_THAT(listing, HasSubstr(";  ＭＥＳＳＡＧＥ ：1\r\n"));
  QVERIFY_THAT(listing, HasSubstr(";  ＥＲＲＯＲ     ：1\r\n"));
  QVERIFY_THAT(listing, HasSubstr("MOVWF                    TRISA\r\n"));
  QCOMPARE(h.platform.endStatus, std::vector<int>{0});
}

void MainWindowTest::unreadableInputShowsBoxNamingFile() {
  // A run from the root folder: the output folder gets no second "/".
  Harness h;
  h.program.Write("Disassembler.ini", kPic16C71Settings);
  MainWindow& form = h.Start();
  form.Logic().RunFile("/", "no-such-file.HEX");
  QCOMPARE(h.platform.events, (std::vector<std::string>{"beep", "box"}));
  QCOMPARE(h.platform.messages[0].title, Tr(Message::FileErrorTitle));
  QCOMPARE(h.platform.messages[0].text,
           std::string("入力ファイルを読み込めませんでした\n/no-such-file.HEX\n（No such file or directory）"));
  QCOMPARE(h.program.Read("Disassembler.ini"), kPic16C71Settings);
  QVERIFY(h.platform.endStatus.empty());
}

void MainWindowTest::configurationQuestion_data() {
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("configLine");
  QTest::addColumn<QString>("storedOscillator");
  // Yes: the window's options win (Code Protect, HS) and HS is stored; No: the word's own bits,
  // and the oscillator that start-up read is stored again.
  QTest::newRow("Yes") << true << "_CP_ON & _WDT_OFF & _PWRTE_OFF & _HS_OSC"
                       << "HS";
  QTest::newRow("No") << false << "_CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC"
                      << "RC";
}

void MainWindowTest::configurationQuestion() {
  QFETCH(bool, yes);
  QFETCH(QString, configLine);
  QFETCH(QString, storedOscillator);
  Harness h;
  h.program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nRC\r\n");
  h.inputs.Write("conf.HEX", Record(0, {0x0000}) + Record(0x2007, {0x3FF1}) + kEndRecord);
  MainWindow& form = h.Start();
  form.SetFolder(h.inputs.path());
  h.Get<QRadioButton>("OSCc(2)")->click();
  h.Get<QCheckBox>("Check1")->setChecked(true);
  h.platform.answerYes = yes;

  QVERIFY(h.DoubleClickFile("conf.HEX"));

  QCOMPARE(h.platform.questions.size(), std::size_t{1});
  QCOMPARE(h.platform.questions[0].title, Tr(Message::ConfigQuestionTitle));
  QCOMPARE(h.platform.questions[0].text, Tr(Message::ConfigQuestionText));
  QCOMPARE(h.platform.events, (std::vector<std::string>{"beep", "question", "viewer", "end"}));
  const std::string listing = h.inputs.Listing("Disassembler.asm");
  QVERIFY_THAT(listing,
               HasSubstr(std::string(28, ' ') + "__CONFIG                  " + configLine.toStdString() + "\r\n"));
  QCOMPARE(h.program.Read("Disassembler.ini"), "0\r\nPIC16F84\r\n" + storedOscillator.toStdString() + "\r\n");
}

void MainWindowTest::fileBoxesSpeakJapanese_data() {
  QTest::addColumn<QString>("inTheWay");  // a folder made where the run wants a file
  QTest::addColumn<bool>("inProgramFolder");
  QTest::addColumn<QString>("text");      // {folder} stands for the folder's path
  QTest::newRow("listing cannot be created")
      << "Disassembler.asm" << false << "出力ファイルを作成できませんでした\n{folder}Disassembler.asm\n（Is a directory）";
  QTest::newRow("settings cannot be saved")
      << "Disassembler.ini" << true << "設定ファイルを保存できませんでした\n{folder}Disassembler.ini\n（Is a directory）";
  QTest::newRow("input is a folder")
      << "prog.HEX" << false << "入力ファイルを読み込めませんでした\n{folder}prog.HEX\n（ファイルではなくフォルダです）";
}

void MainWindowTest::fileBoxesSpeakJapanese() {
  QFETCH(QString, inTheWay);
  QFETCH(bool, inProgramFolder);
  QFETCH(QString, text);
  Harness h;
  const Folder& folder = inProgramFolder ? h.program : h.inputs;
  QVERIFY(QDir().mkpath(QString::fromStdString(folder.path()) + inTheWay));
  if (inTheWay != "prog.HEX") h.inputs.Write("prog.HEX", Record(0, {0x3FFF}) + kEndRecord);
  MainWindow& form = h.Start();
  form.Logic().RunFile(h.inputs.path(), "prog.HEX");
  QCOMPARE(h.platform.messages.size(), std::size_t{1});
  QCOMPARE(h.platform.messages[0].title, Tr(Message::FileErrorTitle));
  QCOMPARE(QString::fromStdString(h.platform.messages[0].text),
           QString(text).replace("{folder}", QString::fromStdString(folder.path())));
}

void MainWindowTest::noViewerShowsWhereTheListingIs() {
  Harness h;
  h.inputs.Write("prog.HEX", Record(0, {0x3FFF}) + kEndRecord);
  h.platform.viewerFound = false;
  MainWindow& form = h.Start();
  form.Logic().RunFile(h.inputs.path(), "prog.HEX");
  // The box comes before the end, and names the listing, which is complete.
  QCOMPARE(h.platform.events, (std::vector<std::string>{"viewer", "beep", "box", "end"}));
  QCOMPARE(h.platform.messages[0].title, Tr(Message::ViewerErrorTitle));
  QCOMPARE(h.platform.messages[0].text,
           "ビューアを起動できませんでした。逆アセンブル結果は次のファイルにあります\n" + h.inputs.path() +
               "Disassembler.asm");
  QVERIFY_THAT(h.inputs.Listing("Disassembler.asm"), HasSubstr("END\r\n"));
  QCOMPARE(h.platform.endStatus, std::vector<int>{0});
}

void MainWindowTest::ctrlIImportsAHeaderAndTheStatusLineSaysSo() {
  // Ctrl+I opens a file dialog at the header folder; the chosen include file's section is added,
  // the status line takes the attribution's place with the result (whole in its tooltip) and the
  // device box names the device.
  Harness h;
  Folder headers;
  headers.Write("p16f999.inc",
                ";----- Register Files ---\n;-----Bank0---\nINDF EQU H'0000'\nSTATUS EQU H'0003'\n"
                "PORTB EQU H'0006'\n;----- STATUS Bits ---\n");
  h.program.Write("Disassembler.ini", "0\r\nPIC16F84\r\nLP\r\nHeaderDir=" + headers.path() + "\r\n");
  MainWindow& form = h.Start();
  auto* shortcut = form.findChild<QShortcut*>(QStringLiteral("ImportRegisters"));
  QVERIFY(shortcut);
  QCOMPARE(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_I));
  QVERIFY(h.Get<QLabel>("Label5")->isVisible());
  QVERIFY(!h.Get<QLabel>("StatusLine")->isVisible());

  QString openedAt;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    openedAt = dialog->directory().absolutePath() + QLatin1Char('/');
    dialog->selectFile(QString::fromStdString(headers.path() + "p16f999.inc"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  emit shortcut->activated();

  QCOMPARE(openedAt.toStdString(), headers.path());
  QVERIFY_THAT(h.program.Read("INC.INC"), HasSubstr("DEVICE=P16F999\r\n"));
  QCOMPARE(h.Get<QComboBox>("Combo1")->currentText(), QStringLiteral("PIC16F999"));
  auto* status = h.Get<QLabel>("StatusLine");
  QVERIFY(status->isVisible());
  QVERIFY(!h.Get<QLabel>("Label5")->isVisible());
  QCOMPARE(status->toolTip().toStdString(), "added DEVICE=P16F999 to " + h.program.path() +
                                                "INC.INC: 3 registers of banks 0 and 1 and 2 core registers "
                                                "repeated in bank 1");
  QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
  QVERIFY(h.platform.messages.empty());
}

void MainWindowTest::viewerShowsTheRunsNoteUnderTheListing() {
  Harness h;
  h.inputs.Write("prog.HEX", Record(0, {0x3FFF}) + kEndRecord);
  h.Start().Logic().RunFile(h.inputs.path(), "prog.HEX");
  struct EndRecordingQtPlatform : QtPlatform {
    EndRecordingQtPlatform() : QtPlatform("") {}
    void EndProgram(int status) override { ended.push_back(status); }
    std::vector<int> ended;
  } platform;
  platform.SetListingNote("Imported /h/p16f999.inc: added DEVICE=P16F999");
  platform.SetListingCheck("the listing gives back 0 of 1 word:\n  1 word at 0000H: 3FFF written as ADDLW 0FFH");
  QVERIFY(platform.ShowListing(h.inputs.path() + "Disassembler.asm"));
  QTRY_VERIFY(platform.Viewer()->isVisible());
  auto* note = platform.Viewer()->findChild<QLabel*>(QStringLiteral("ListingNote"));
  QVERIFY(note);
  QVERIFY(note->isVisible());
  QCOMPARE(note->text(), QStringLiteral("Imported /h/p16f999.inc: added DEVICE=P16F999"));
  // The run's check of its listing, every line of it, under the listing.
  auto* check = platform.Viewer()->findChild<QLabel*>(QStringLiteral("ListingCheck"));
  QVERIFY(check);
  QVERIFY(check->isVisible());
  QCOMPARE(check->text(), QStringLiteral("the listing gives back 0 of 1 word:\n  1 word at 0000H: 3FFF written as ADDLW 0FFH"));
  platform.Viewer()->close();
  // Without a note there is no line.
  platform.SetListingNote("");
  platform.SetListingCheck("");
  QVERIFY(platform.ShowListing(h.inputs.path() + "Disassembler.asm"));
  QTRY_VERIFY(platform.Viewer()->isVisible());
  QVERIFY(!platform.Viewer()->findChild<QLabel*>(QStringLiteral("ListingNote"))->isVisible());
  QVERIFY(!platform.Viewer()->findChild<QLabel*>(QStringLiteral("ListingCheck"))->isVisible());
  platform.Viewer()->close();
}

void MainWindowTest::viewerShowsTheListingAsTextAndEndsTheProgram() {
  // A completed run's listing (code page 932) in the program's own viewer: the Japanese header as
  // Japanese, read-only, in a fixed-pitch face whose Japanese characters take two columns.
  Harness h;
  h.inputs.Write("prog.HEX", Record(0, {0x3FFF}) + kEndRecord);
  h.Start().Logic().RunFile(h.inputs.path(), "prog.HEX");
  const std::string listing = h.inputs.path() + "Disassembler.asm";
  QVERIFY(h.inputs.Read("Disassembler.asm").find("\x82\x6f\x82\x68\x82\x62") != std::string::npos);  // "ＰＩＣ"

  struct EndRecordingQtPlatform : QtPlatform {
    EndRecordingQtPlatform() : QtPlatform("") {}
    // QCoreApplication::exit would leave every later event loop of the test at once.
    void EndProgram(int status) override { ended.push_back(status); }
    void ShowMessage(const std::string&, const std::string& text) override { boxes.push_back(text); }
    std::vector<int> ended;
    std::vector<std::string> boxes;
  } platform;
  QVERIFY(platform.ShowListing(listing));
  ListingViewer* viewer = platform.Viewer();
  QVERIFY(viewer);
  QTRY_VERIFY(viewer->isVisible());
  QCOMPARE(viewer->windowTitle(), QString::fromStdString(listing));
  auto* text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("ListingText"));
  QVERIFY(text->isReadOnly());
  const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(lines.value(0), QStringLiteral("ＰＩＣマイコン用 逆アセンブラー 鶲（Hitaki) ver2.57.0045").prepend(QLatin1Char(';')));
  QVERIFY(lines.contains(QStringLiteral("                         ADDLW                    0FFH")));
  QVERIFY(!text->toPlainText().contains(QLatin1Char('\r')));
  // Fixed pitch: "i" as wide as "W"; a Japanese character as wide as two (fontconfig calls such
  // faces "dual" spaced, so Qt does not report them as fixed pitch).
  const QFontMetricsF metrics(text->font());
  QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
  QCOMPARE(metrics.horizontalAdvance(QStringLiteral("ＰＩＣ")), metrics.horizontalAdvance(QStringLiteral("PPIICC")));

  // "Open in Editor" hands the listing to the desktop's application for it (a stand-in on PATH).
  Folder tools;
  const std::string opened = tools.path() + "opened";
  tools.Write("xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  QFile::setPermissions(QString::fromStdString(tools.path() + "xdg-open"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray savedPath = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(tools.path()));
  QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("OpenInEditor")), Qt::LeftButton);
  qputenv("PATH", savedPath);
  QTRY_COMPARE(tools.Read("opened"), listing);
  QVERIFY(viewer->isVisible());
  // A stand-in that exits non-zero (no application for the file) gets the box, naming the file.
  tools.Write("xdg-open", "#!/bin/sh\nexit 4\n");
  qputenv("PATH", QByteArray::fromStdString(tools.path()));
  QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("OpenInEditor")), Qt::LeftButton);
  qputenv("PATH", savedPath);
  QTRY_COMPARE(platform.boxes.size(), std::size_t{1});
  QVERIFY_THAT(platform.boxes[0], HasSubstr(listing + "\n(xdg-open exited with status 4)"));

  // "Close" closes the viewer, which ends the program with status 0.
  QVERIFY(platform.ended.empty());
  QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("CloseViewer")), Qt::LeftButton);
  QVERIFY(!viewer->isVisible());
  QCOMPARE(platform.ended, std::vector<int>{0});
}

// Sends a tooltip event to `view` at the middle of the item's rectangle.
void AskForToolTip(QAbstractItemView* view, const QRect& item) {
  QHelpEvent tip(QEvent::ToolTip, item.center(), view->viewport()->mapToGlobal(item.center()));
  QApplication::sendEvent(view->viewport(), &tip);
}

void MainWindowTest::listsShowCutNamesWholeAndTakeTheWidthOfAWiderWindow() {
  Harness h;
  const QString longFolder = QStringLiteral("a_folder_whose_name_is_far_too_long_for_its_list");
  const QString longFile = QStringLiteral("a_file_whose_name_is_far_too_long_for_its_list.HEX");
  QVERIFY(QDir().mkpath(QString::fromStdString(h.inputs.path()) + longFolder));
  h.inputs.Write(longFile.toStdString(), "");
  h.inputs.Write("a.HEX", "");
  MainWindow& form = h.Start();
  form.SetFolder(h.inputs.path());
  auto* dir1 = h.Get<QTreeWidget>("Dir1");
  auto* file1 = h.Get<QListWidget>("File1");
  const QList<QTreeWidgetItem*> folders = dir1->findItems(longFolder, Qt::MatchExactly | Qt::MatchRecursive);
  QCOMPARE(folders.size(), 1);
  const QList<QListWidgetItem*> longFiles = file1->findItems(longFile, Qt::MatchExactly);
  const QList<QListWidgetItem*> shortFiles = file1->findItems(QStringLiteral("a.HEX"), Qt::MatchExactly);
  QCOMPARE(longFiles.size(), 1);
  QCOMPARE(shortFiles.size(), 1);

  // A cut name shows whole in a tooltip; a name shown whole gets none.
  AskForToolTip(dir1, dir1->visualItemRect(folders[0]));
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), longFolder);
  AskForToolTip(file1, file1->visualItemRect(longFiles[0]));
  QTRY_COMPARE(QToolTip::text(), longFile);
  AskForToolTip(file1, file1->visualItemRect(shortFiles[0]));
  QTRY_VERIFY(!QToolTip::isVisible());

  // A wider (and taller) window: the lists share the extra width; every other control, and the
  // lists' heights, stay.
  QMap<QString, QRect> others;
  for (const QWidget* child : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!child->objectName().isEmpty()) others[child->objectName()] = child->geometry();
  }
  auto* drive1 = h.Get<QWidget>("Drive1");
  const QRect dir = dir1->geometry();
  const QRect file = file1->geometry();
  const QRect drive = drive1->geometry();
  // A status line too long for the window is cut; in the wider window it shows more of its text.
  auto* status = h.Get<QLabel>("StatusLine");
  const QRect statusPlace = status->geometry();
  form.ShowStatus("Imported /a/long/folder/of/include/files/p16f877a.inc: added DEVICE=P16F877A with its registers "
                  "of four banks and the core registers");
  const QString cut = status->text();
  QVERIFY(cut != status->toolTip());
  form.resize(form.width() + 300, form.height() + 100);
  QCOMPARE(dir1->geometry(), dir.adjusted(0, 0, 150, 0));
  QCOMPARE(drive1->geometry(), drive.adjusted(0, 0, 150, 0));
  QCOMPARE(file1->geometry(), file.adjusted(150, 0, 300, 0));
  QCOMPARE(status->geometry(), statusPlace.adjusted(0, 0, 300, 0));
  QCOMPARE(h.Get<QLabel>("Label5")->geometry(), statusPlace.adjusted(0, 0, 300, 0));
  QVERIFY(status->text().size() > cut.size());
  QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
  for (auto it = others.cbegin(); it != others.cend(); ++it) {
    if (it.key() == "Dir1" || it.key() == "File1" || it.key() == "Drive1" || it.key() == "StatusLine" ||
        it.key() == "Label5") {
      continue;
    }
    QCOMPARE(form.findChild<QWidget*>(it.key())->geometry(), it.value());
  }
}

void MainWindowTest::noProgramFolderIsSaidOnceAndRunsGoOn() {
  // An installed program whose user has no home to keep its files in.
  Harness h(/*withRegisterFile=*/false);
  Folder prefix;
  QVERIFY(QDir().mkpath(QString::fromStdString(prefix.path() + "bin")));
  QVERIFY(QDir().mkpath(QString::fromStdString(prefix.path() + "share/hitaki")));
  const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
  const QByteArray savedHome = qgetenv("HOME");
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("HOME");
  h.platform.executableFolder = prefix.path() + "bin/";
  h.inputs.Write("prog.HEX", Record(0, {0x0085}) + kEndRecord);  // MOVWF 05: PORTA by the built-in names
  MainWindow& form = h.Start();
  savedXdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedXdg);
  savedHome.isNull() ? qunsetenv("HOME") : qputenv("HOME", savedHome);

  QCOMPARE(h.platform.events, (std::vector<std::string>{"beep", "box"}));
  QCOMPARE(h.platform.messages[0].title, Tr(Message::FileErrorTitle));
  QVERIFY2(h.platform.messages[0].text.rfind("設定用のフォルダを用意できませんでした", 0) == 0,
           h.platform.messages[0].text.c_str());
  QVERIFY_THAT(h.platform.messages[0].text, HasSubstr("~/.config/hitaki/"));
  QVERIFY(form.isVisible());
  QCOMPARE(h.Get<QComboBox>("Combo1")->currentText(), QStringLiteral("PIC16F84"));

  form.Logic().RunFile(h.inputs.path(), "prog.HEX");
  QVERIFY_THAT(h.inputs.Listing("Disassembler.asm"), HasSubstr("MOVWF                    PORTA\r\n"));
  QCOMPARE(h.platform.messages.size(), std::size_t{1});  // said once
  QCOMPARE(h.platform.endStatus, std::vector<int>{0});
  QVERIFY(!QFile::exists(QStringLiteral("/tmp/hitaki/INC.INC")));
}

void MainWindowTest::captionsKeepClearOfEdgesAndNeighbours() {
  Harness h;
  MainWindow& form = h.Start();
  constexpr int kMargin = 3;  // pixels
  // The wrapped labels: every line of their text keeps off the window's left edge.
  for (const char* name : {"Label3", "Label4"}) {
    const auto* label = h.Get<QLabel>(name);
    QVERIFY(label);
    const QRect drawn = label->fontMetrics().boundingRect(label->contentsRect(),
                                                          int(label->alignment()) | Qt::TextWordWrap, label->text());
    QVERIFY2(label->mapTo(&form, drawn.topLeft()).x() >= kMargin, name);
    QVERIFY2(drawn.right() <= label->contentsRect().right(), name);
  }
  // "INHX8M" ends before the INHX16 option begins, with a gap between.
  const auto* inhx8m = h.Get<QRadioButton>("FileT(0)");
  const auto* inhx16 = h.Get<QRadioButton>("FileT(1)");
  QStyleOptionButton option;
  option.initFrom(inhx8m);
  option.text = inhx8m->text();
  const QRect contents = inhx8m->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, inhx8m);
  const int textEnd = inhx8m->x() + contents.left() + inhx8m->fontMetrics().horizontalAdvance(inhx8m->text());
  QVERIFY2(textEnd + kMargin <= inhx16->x(), qPrintable(QString("%1 %2").arg(textEnd).arg(inhx16->x())));
  // INHX16's caption is whole inside its frame, clear of the frame's line.
  option.initFrom(inhx16);
  option.text = inhx16->text();
  const QRect contents16 = inhx16->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, inhx16);
  const int textEnd16 = inhx16->x() + contents16.left() + inhx16->fontMetrics().horizontalAdvance(inhx16->text());
  const int frameLine = h.Get<QGroupBox>("Frame1")->width() - 2;
  QVERIFY2(textEnd16 + kMargin <= frameLine, qPrintable(QString("%1 %2").arg(textEnd16).arg(frameLine)));
}

void MainWindowTest::splashHandsOverOnFirstTick() {
  SplashWindow splash;
  auto* timer = splash.findChild<QTimer*>(QStringLiteral("Timer1"));
  QVERIFY(timer);
  QCOMPARE(timer->interval(), 3000);
  QSignalSpy unloaded(&splash, &SplashWindow::Unloaded);
  splash.Open();
  QVERIFY(splash.isVisible());
  QVERIFY(timer->isActive());
  QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
  QVERIFY(!splash.isVisible());
  QVERIFY(!timer->isActive());
  QCOMPARE(unloaded.count(), 1);
}

}  // namespace hitaki::test

QTEST_MAIN(hitaki::test::MainWindowTest)
#include "main_window_test.moc"
