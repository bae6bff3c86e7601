// The main window: the controls of the window, in their places, and its event handlers.
// What the handlers do beyond the controls is WindowLogic's.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>

#include "file_lists.h"
#include "window_logic.h"
#include "platform.h"

namespace hitaki {

// A check box whose caption wraps onto further lines when its place is too narrow for one.
class WrappingCheckBox : public QCheckBox {
 public:
  WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class MainWindow : public QWidget, public WindowControls {
  Q_OBJECT
 public:
  explicit MainWindow(Platform& platform, QWidget* parent = nullptr);

  // Loads the window (WindowLogic::Load) and, unless a command-line run has ended the program, shows it
  // centred and modal.
  void OpenModally();

  WindowLogic& Logic() { return logic_; }

  // WindowControls
  void AddDevice(const std::string& name) override;
  void SetDeviceText(const std::string& text) override;
  void SetFilePattern(const std::string& pattern) override;
  void SetFolder(const std::string& path) override;
  void SelectOscillator(int index) override;
  void SelectFileType(int index) override;
  RunOptions Options() const override;
  void SetListingChoices(const RunOptions& choices) override;
  void ShowStatus(const std::string& text) override;

 public slots:
  void OnDriveChanged();
  void OnFolderChanged();
  void OnFileChosen();
  void OnAllClear();
  // The Disassemble button (Enter, Ctrl+D): runs the file chosen in the file list.
  void OnDisassemble();
  // F1: a short help.
  void OnHelp();
  // Ctrl+I: choose a chip maker's include file and add its register section.
  void OnImportRegisters();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void PlaceLists();
  void CreateOptionsMenu();
  void ElideStatus();

  Platform& platform_;
  WindowLogic logic_;

  FolderList* folderList_ = nullptr;
  FileList* fileList_ = nullptr;
  DriveList* driveList_ = nullptr;
  QCheckBox* codeProtect_ = nullptr;
  QCheckBox* powerUpTimer_ = nullptr;
  QCheckBox* watchdog_ = nullptr;
  QCheckBox* picee_ = nullptr;
  std::array<QRadioButton*, 4> oscillators_{};
  std::array<QRadioButton*, 2> fileTypes_{};
  QGroupBox* fileTypeFrame_ = nullptr;
  QLineEdit* subtitle_ = nullptr;
  QLineEdit* includeFile_ = nullptr;
  QComboBox* deviceBox_ = nullptr;
  QPushButton* allClear_ = nullptr;
  QLabel* attribution_ = nullptr;
  QLabel* statusLine_ = nullptr;  // in attribution_'s place once there is something to say
  QString status_;                // the status line's whole text
  QPushButton* options_ = nullptr;
  QPushButton* disassemble_ = nullptr;
  QAction* exactWords_ = nullptr;
  QAction* utf8_ = nullptr;
  QAction* lfLineEnds_ = nullptr;
};

}  // namespace hitaki
