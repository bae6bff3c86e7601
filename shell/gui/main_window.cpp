#include "main_window.h"

#include <unistd.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hitaki_version.h"
#include "window_look.h"

namespace hitaki {
namespace {

constexpr const char* kHelpTitle = QT_TRANSLATE_NOOP("hitaki::MainWindow", "Hitaki: help");
constexpr const char* kHelpText = QT_TRANSLATE_NOOP("hitaki::MainWindow",
    "Hitaki turns the program image of a PIC10/12/16 microcontroller back into assembler source.\n\n"
    "1. Choose the folder in the lists on the left and the .HEX (or .OBJ) file on the right.\n"
    "2. Type or choose the device (PIC16F877A); choose INHX8M or INHX16, or tick PICEE for a dump of "
    "hex words.\n"
    "3. Press Disassemble (Enter, Ctrl+D) or double-click the file. Disassembler.asm and Disassembler.opa "
    "are written beside it and shown in the viewer.\n\n"
    "Options (Alt+O): exact words (DW where the assemblers would not write the same bits back), the "
    "listing in UTF-8, LF line ends, the import of a device's registers from its include file (Ctrl+I).\n"
    "Code Protect, Power Reset Enable, WDT and the oscillator make the __CONFIG line when the image has "
    "no configuration word, or when you answer Yes to the question about it.\n\n"
    "More: man hitaki, man hitaki-cli.");

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string ToUtf8(const QString& text) { return text.toStdString(); }
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Red text for a label, a text box, the device box or a frame's caption.
void SetRedText(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, kRed);
  palette.setColor(QPalette::Text, kRed);
  palette.setColor(QPalette::ButtonText, kRed);
  widget->setPalette(palette);
}

template <typename W, typename... Args>
W* Control(QWidget* parent, const char* name, Args&&... args) {
  auto* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLabel* RedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = Control<QLabel>(parent, name, text);
  SetRedText(label);
  return label;
}

}  // namespace

void WrappingCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  QStyleOptionButton indicator = option;
  indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
  const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
  painter.drawText(textRect, flags, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = painter.boundingRect(textRect, flags, text()).adjusted(-1, 0, 1, 0);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

MainWindow::MainWindow(Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      platform_(platform),
      logic_(*this, platform) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(tr("Hitaki Version %1").arg(QString::fromLatin1(kVersionPadded)));
  setWindowIcon(HitakiIcon());
  // At 8.25 pt every caption fits its place.
  setFont(JapaneseFont(8.25));
  // The outer size is 4680 x 4890 twips; the window manager adds its frame around the client
  // area, which is made just tall enough for the attribution line at the bottom.
  resize(Twips(4680), Twips(5355));
  // Larger is fine, and the controls keep their places; smaller would hide them.
  setMinimumSize(size());
  CreateControls();
  SetTabOrder();
}

void MainWindow::CreateControls() {
  // Placed by PlaceLists, which gives them the room of a larger window.
  folderList_ = Control<FolderList>(this, "Dir1");
  fileList_ = Control<FileList>(this, "File1");
  driveList_ = Control<DriveList>(this, "Drive1");
  PlaceLists();

  codeProtect_ = Control<WrappingCheckBox>(this, "Check1", QStringLiteral("Code Protect"));
  PlaceTwips(codeProtect_, 120, 3000, 855, 615);
  powerUpTimer_ = Control<WrappingCheckBox>(this, "Check2", QStringLiteral("Power Reset Enable"));
  PlaceTwips(powerUpTimer_, 1080, 3000, 855, 615);
  watchdog_ = Control<WrappingCheckBox>(this, "Check3", QStringLiteral("WDT"));
  PlaceTwips(watchdog_, 1920, 3120, 735, 375);

  // The open-topped red box around the oscillators, made first so that it lies under the rest.
  new LineControl(this, "Line1", 3000, 3000, 2760, 3000, kRed, 1);
  new LineControl(this, "Line2", 4320, 3000, 4560, 3000, kRed, 1);
  new LineControl(this, "Line3", 2760, 3000, 2760, 3600, kRed, 1);
  new LineControl(this, "Line4", 4560, 3000, 4560, 3600, kRed, 1);
  new LineControl(this, "Line5", 2760, 3600, 4560, 3600, kRed, 1);
  // The box's caption stands in the gap of its top edge, opaque over the line where the text runs
  // longer than the gap.
  QLabel* label1 = RedLabel(this, "Label1", QStringLiteral("Oscillator"));
  label1->setAutoFillBackground(true);
  label1->setFont(JapaneseFont(14.25));
  label1->move(Twips(3120), Twips(2880));
  label1->adjustSize();  // sized to its text

  static constexpr const char* kOscNames[4] = {"OSCc(0)", "OSCc(1)", "OSCc(2)", "OSCc(3)"};
  static constexpr int kOscPlaces[4][4] = {
      {2880, 3120, 615, 255}, {3840, 3120, 615, 255}, {2880, 3360, 615, 180}, {3840, 3360, 615, 180}};
  auto* oscillators = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    oscillators_[i] = Control<QRadioButton>(this, kOscNames[i], QString::fromLatin1(kOscillatorCaptions[i]));
    const int* p = kOscPlaces[i];
    PlaceTwips(oscillators_[i], p[0], p[1], p[2], p[3]);
    oscillators->addButton(oscillators_[i], i);
  }

  QLabel* label2 = RedLabel(this, "Label2", QStringLiteral("Sub Title"));
  label2->move(Twips(120), Twips(3600));
  label2->adjustSize();  // sized to its text
  subtitle_ = Control<QLineEdit>(this, "Text1");
  SetRedText(subtitle_);
  PlaceTwips(subtitle_, 840, 3600, 1815, 270);

  fileTypeFrame_ = Control<QGroupBox>(this, "Frame1", QStringLiteral("FileType"));
  SetRedText(fileTypeFrame_);
  PlaceTwips(fileTypeFrame_, 2760, 3620, 1840, 600);
  auto* fileTypes = new QButtonGroup(this);
  fileTypes_[0] = Control<QRadioButton>(fileTypeFrame_, "FileT(0)", QStringLiteral("INHX8M"));
  PlaceTwips(fileTypes_[0], 20, 240, 915, 255);
  fileTypes_[1] = Control<QRadioButton>(fileTypeFrame_, "FileT(1)", QStringLiteral("INHX16"));
  // A little to the right of its place, so that "INHX8M" does not run into its circle, and as wide
  // as the frame allows (863 twips would cut the caption's last digit).
  PlaceTwips(fileTypes_[1], 945, 240, 875, 255);
  for (int i = 0; i < 2; ++i) {
    fileTypes_[i]->setPalette(palette());  // the frame's red is for its caption only
    // Both captions, a gap between them and the frame's line take the frame's width only in a
    // slightly smaller face.
    fileTypes_[i]->setFont(JapaneseFont(7.5));
    fileTypes->addButton(fileTypes_[i], i);
  }
  fileTypes_[0]->setChecked(true);

  QLabel* label3 = RedLabel(this, "Label3", QStringLiteral("  Include File_Name"));
  label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label3->setWordWrap(true);
  // Its lines are centred in its place, the longest of them kept off the window's edge.
  label3->setFont(JapaneseFont(7.5));
  PlaceTwips(label3, 60, 3840, 765, 420);
  includeFile_ = Control<QLineEdit>(this, "Text2");
  SetRedText(includeFile_);
  PlaceTwips(includeFile_, 840, 3960, 1815, 270);

  QLabel* label4 = RedLabel(this, "Label4", QStringLiteral("  Device       Name"));
  label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label4->setWordWrap(true);
  // "Name" wraps onto a second line, kept off the window's edge.
  label4->setFont(JapaneseFont(7.5));
  PlaceTwips(label4, 60, 4320, 780, 375);
  deviceBox_ = Control<QComboBox>(this, "Combo1");
  deviceBox_->setEditable(true);
  // Names are exact, case included: no completion that could change what the user typed, and
  // typing a name does not add it to the list.
  deviceBox_->setCompleter(nullptr);
  deviceBox_->setInsertPolicy(QComboBox::NoInsert);
  deviceBox_->setMaxVisibleItems(28);
  SetRedText(deviceBox_);
  PlaceTwips(deviceBox_, 840, 4320, 1815, 300);

  picee_ = Control<WrappingCheckBox>(this, "Check4", QStringLiteral("PICEE"));
  PlaceTwips(picee_, 2760, 4320, 855, 255);
  allClear_ = Control<QPushButton>(this, "Command1", QStringLiteral("All Clear"));
  PlaceTwips(allClear_, 3720, 4320, 855, 255);

  attribution_ = Control<QLabel>(this, "Label5", QStringLiteral("Hitaki for Linux: PIC10/12/16 disassembler (12-bit and 14-bit cores)"));
  PlaceTwips(attribution_, 240, 4680, 4215, 255);
  // The status line: what an import did, in the attribution's place, whole in its tooltip.
  statusLine_ = Control<QLabel>(this, "StatusLine");
  PlaceTwips(statusLine_, 240, 4680, 4215, 255);
  statusLine_->hide();
  // The bottom row: the options menu, and the run under "PICEE" and "All Clear".
  options_ = Control<QPushButton>(this, "Options", tr("&Options"));
  PlaceTwips(options_, 1800, 4980, 855, 300);
  options_->setAutoDefault(true);
  disassemble_ = Control<QPushButton>(this, "Disassemble", tr("&Disassemble"));
  PlaceTwips(disassemble_, 2760, 4980, 1815, 300);
  disassemble_->setDefault(true);
  disassemble_->setToolTip(tr("Disassemble the file chosen in the file list (Enter, Ctrl+D)"));
  connect(disassemble_, &QPushButton::clicked, this, &MainWindow::OnDisassemble);
  auto* run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
  run->setObjectName(QStringLiteral("DisassembleShortcut"));
  connect(run, &QShortcut::activated, this, &MainWindow::OnDisassemble);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setObjectName(QStringLiteral("HelpShortcut"));
  connect(help, &QShortcut::activated, this, &MainWindow::OnHelp);
  allClear_->setAutoDefault(true);  // Enter on it clears, as Space does
  CreateOptionsMenu();
  // Ctrl+I adds the registers of an include file; the device box's tooltip says so.
  auto* importRegisters = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
  importRegisters->setObjectName(QStringLiteral("ImportRegisters"));
  connect(importRegisters, &QShortcut::activated, this, &MainWindow::OnImportRegisters);
  deviceBox_->setToolTip(tr("The device of the run (PIC16F877A). Ctrl+I: add the registers of a device "
                                        "from its include file (p16f877a.inc)"));
  // The folder and file lists keep their tooltips for the whole text of a cut name.
  driveList_->setToolTip(tr("The mounted volumes"));
  codeProtect_->setToolTip(tr("Code protection on in the __CONFIG line made from these options"));
  powerUpTimer_->setToolTip(tr("The power-up timer on in the __CONFIG line made from these options"));
  watchdog_->setToolTip(tr("The watchdog timer on in the __CONFIG line made from these options"));
  picee_->setToolTip(tr("The input is a plain dump of 4-digit hex words, not a HEX file"));
  allClear_->setToolTip(tr("LP, and clear the subtitle, the include file name and the three ticks"));
  subtitle_->setToolTip(tr("The listing's SUBTITLE (empty: the default)"));
  includeFile_->setToolTip(tr("The listing's INCLUDE file (empty: the device's own, P16F877A.inc)"));
  fileTypes_[0]->setToolTip(tr("Intel HEX with 8-bit bytes (INHX8M); reads gpasm's INHX32 too"));
  fileTypes_[1]->setToolTip(tr("Intel HEX with 16-bit words"));
  for (QRadioButton* oscillator : oscillators_) {
    oscillator->setToolTip(tr("The oscillator in the __CONFIG line made from these options"));
  }

  auto* compact = new CompactStyle();
  compact->setParent(this);
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           codeProtect_, powerUpTimer_, watchdog_, picee_, oscillators_[0], oscillators_[1], oscillators_[2], oscillators_[3], fileTypes_[0], fileTypes_[1]}) {
    button->setStyle(compact);
  }

  connect(driveList_, &DriveList::Changed, this, &MainWindow::OnDriveChanged);
  connect(folderList_, &FolderList::PathChanged, this, &MainWindow::OnFolderChanged);
  const auto choose = [this](QListWidgetItem* item) {
    fileList_->setCurrentItem(item);
    OnFileChosen();
  };
  connect(fileList_, &QListWidget::itemDoubleClicked, this, choose);
  connect(fileList_, &FileList::Chosen, this, choose);
  connect(allClear_, &QPushButton::clicked, this, &MainWindow::OnAllClear);
}

// Tab goes down each column of the window, then to the next column: the folder and drive lists,
// the file list; the check boxes, subtitle, include-file name and device; the oscillators, the
// file type, "PICEE" and "All Clear".
void MainWindow::SetTabOrder() {
  const std::initializer_list<QWidget*> order = {folderList_,    driveList_,  fileList_,   codeProtect_,  powerUpTimer_,   watchdog_,
                                                 subtitle_,   includeFile_,   deviceBox_,  oscillators_[0], oscillators_[1],  oscillators_[2],
                                                 oscillators_[3], fileTypes_[0], fileTypes_[1], picee_, allClear_, options_, disassemble_};
  QWidget* previous = nullptr;
  for (QWidget* widget : order) {
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }
}

void MainWindow::CreateOptionsMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("OptionsMenu"));
  const auto choice = [&](const char* name, const QString& text, const QString& tip) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setToolTip(tip);
    return action;
  };
  exactWords_ = choice("ExactWords", tr("&Exact words"),
                       tr("A word that the assemblers would not write back as the same bits is "
                                      "written as DW, its text as a comment"));
  utf8_ = choice("Utf8", tr("Listing in &UTF-8"),
                 tr("The listing files in UTF-8 rather than code page 932"));
  lfLineEnds_ = choice("LfLineEnds", tr("&LF line ends"),
                       tr("Lines end in LF rather than CR LF"));
  menu->setToolTipsVisible(true);
  menu->addSeparator();
  // Ctrl+I is the window's own shortcut; the menu shows it.
  QAction* import = menu->addAction(tr("&Import registers from an include file...\tCtrl+I"));
  import->setObjectName(QStringLiteral("ImportAction"));
  connect(import, &QAction::triggered, this, &MainWindow::OnImportRegisters);
  QAction* help = menu->addAction(tr("&Help\tF1"));
  help->setObjectName(QStringLiteral("HelpAction"));
  connect(help, &QAction::triggered, this, &MainWindow::OnHelp);
  options_->setMenu(menu);
  options_->setToolTip(tr("Exact words, UTF-8, LF line ends, the import of registers and the help"));
}

void MainWindow::SetListingChoices(const RunOptions& choices) {
  exactWords_->setChecked(choices.exactWords);
  utf8_->setChecked(choices.encoding == ListingEncoding::Utf8);
  lfLineEnds_->setChecked(choices.lineEnds == LineEnds::Lf);
}

void MainWindow::OnDisassemble() {
  if (!fileList_->currentItem()) {
    platform_.Beep();
    ShowStatus(ToUtf8(tr("Choose a .HEX or .OBJ file in the file list first")));
    return;
  }
  OnFileChosen();
}

void MainWindow::OnHelp() { platform_.ShowMessage(ToUtf8(tr(kHelpTitle)), ToUtf8(tr(kHelpText))); }

// Enter that no control takes (a check box, an option, a text box) presses the default button.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    disassemble_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MainWindow::OpenModally() {
  logic_.Load();
  if (logic_.ProgramEnded()) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  setWindowModality(Qt::ApplicationModal);
  show();
}

void MainWindow::AddDevice(const std::string& name) { deviceBox_->addItem(FromUtf8(name)); }

void MainWindow::SetDeviceText(const std::string& text) { deviceBox_->setEditText(FromUtf8(text)); }

void MainWindow::SetFilePattern(const std::string& pattern) { fileList_->setPattern(FromUtf8(pattern)); }

void MainWindow::SetFolder(const std::string& path) { folderList_->setPath(FromPath(path)); }

void MainWindow::SelectOscillator(int index) { oscillators_.at(index)->setChecked(true); }

void MainWindow::SelectFileType(int index) { fileTypes_.at(index)->setChecked(true); }

RunOptions MainWindow::Options() const {
  RunOptions options;
  options.deviceName = ToUtf8(deviceBox_->currentText());
  options.subtitle = ToUtf8(subtitle_->text());
  options.includeFileName = ToUtf8(includeFile_->text());
  options.inhx16 = fileTypes_[1]->isChecked();
  options.picee = picee_->isChecked();
  options.exactWords = exactWords_->isChecked();
  options.encoding = utf8_->isChecked() ? ListingEncoding::Utf8 : ListingEncoding::Cp932;
  options.lineEnds = lfLineEnds_->isChecked() ? LineEnds::Lf : LineEnds::CrLf;
  options.codeProtect = codeProtect_->isChecked();
  options.powerUpTimer = powerUpTimer_->isChecked();
  options.watchdogTimer = watchdog_->isChecked();
  options.selectedOscillator = -1;
  for (int i = 0; i < 4; ++i) {
    if (oscillators_[i]->isChecked()) options.selectedOscillator = i;
  }
  return options;
}

void MainWindow::ShowStatus(const std::string& text) {
  status_ = FromUtf8(text);
  statusLine_->setToolTip(status_);
  ElideStatus();
  attribution_->hide();
  statusLine_->show();
}

// The status line's text, cut in the middle to the line's width; whole again in a wider window.
void MainWindow::ElideStatus() {
  statusLine_->setText(statusLine_->fontMetrics().elidedText(status_, Qt::ElideMiddle, statusLine_->width()));
}

void MainWindow::OnImportRegisters() {
  const QString header = QFileDialog::getOpenFileName(
      this, tr("Import registers from an include file"), FromPath(logic_.HeaderFolder()),
      tr("Include files (*.inc *.INC);;All files (*)"));
  if (header.isEmpty()) return;
  logic_.ImportRegisters(ToPath(header));
}

void MainWindow::OnDriveChanged() {
  const QString drive = driveList_->drive();
  const std::string path = ToPath(drive);
  if (::access(path.c_str(), R_OK | X_OK) != 0) {
    // A volume that cannot be read leaves the lists where they were.
    const std::string reason = std::strerror(errno);
    platform_.Beep();
    platform_.ShowMessage(ToUtf8(tr("Drive error")), FileBoxText(ToUtf8(tr("The drive could not be read")), ToUtf8(drive), reason));
    driveList_->showDriveOf(folderList_->path());
    return;
  }
  folderList_->setPath(drive);
}

void MainWindow::OnFolderChanged() { fileList_->setPath(folderList_->path()); }

void MainWindow::OnFileChosen() {
  const QListWidgetItem* item = fileList_->currentItem();
  if (!item) return;
  logic_.RunFile(ToPath(folderList_->path()), ToPath(item->text()));
  if (logic_.ProgramEnded()) hide();
}

void MainWindow::OnAllClear() {
  oscillators_[0]->setChecked(true);  // clears the other three: they form one group
  subtitle_->clear();
  includeFile_->clear();
  codeProtect_->setChecked(false);
  powerUpTimer_->setChecked(false);
  watchdog_->setChecked(false);
}

// The lists in their places; in a window wider than its design they share the extra width, half
// to the column of the folder and drive lists and half to the file list, so long names and deep
// folders can be read. Every other control keeps its place, and the lists their heights.
void MainWindow::PlaceLists() {
  const int extra = std::max(0, width() - minimumWidth());
  const int left = extra / 2;
  folderList_->setGeometry(Twips(120), Twips(120), Twips(2055) + left, Twips(2400));
  driveList_->setGeometry(Twips(120), Twips(2640), Twips(2055) + left, Twips(300));
  fileList_->setGeometry(Twips(2280) + left, Twips(120), Twips(2295) + extra - left, Twips(2790));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!folderList_) return;
  PlaceLists();
  // The status line and the attribution take the whole width of a wider window.
  const int extra = std::max(0, width() - minimumWidth());
  for (QLabel* line : {attribution_, statusLine_}) line->resize(Twips(4215) + extra, line->height());
  ElideStatus();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closing the window ends the program; nothing is saved on the way out.
  if (!logic_.ProgramEnded()) platform_.EndProgram(0);
}

}  // namespace hitaki
