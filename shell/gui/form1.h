// The main window Form1: the controls of the window, in their places, and its event handlers.
// What the handlers do beyond the controls is Form1Logic's.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>

#include "file_lists.h"
#include "form1_logic.h"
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

class Form1 : public QWidget, public Form1Controls {
  Q_OBJECT
 public:
  explicit Form1(Platform& platform, QWidget* parent = nullptr);

  // Loads the window (Form_Load) and, unless a command-line run has ended the program, shows it
  // centred and modal.
  void OpenModally();

  Form1Logic& Logic() { return logic_; }

  // Form1Controls
  void AddDevice(const std::string& name) override;
  void SetDeviceText(const std::string& text) override;
  void SetFilePattern(const std::string& pattern) override;
  void SetFolder(const std::string& path) override;
  void SelectOscillator(int index) override;
  void SelectFileType(int index) override;
  RunOptions Options() const override;
  void ShowStatus(const std::string& text) override;

 public slots:
  void Drive1_Change();
  void Dir1_Change();
  void File1_DblClick();
  void Command1_Click();
  // Ctrl+I: choose a chip maker's include file and add its register section.
  void ImportRegisters_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void PlaceLists();

  Platform& platform_;
  Form1Logic logic_;

  FolderList* Dir1 = nullptr;
  FileList* File1 = nullptr;
  DriveList* Drive1 = nullptr;
  QCheckBox* Check1 = nullptr;
  QCheckBox* Check2 = nullptr;
  QCheckBox* Check3 = nullptr;
  QCheckBox* Check4 = nullptr;
  std::array<QRadioButton*, 4> OSCc{};
  std::array<QRadioButton*, 2> FileT{};
  QGroupBox* Frame1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QComboBox* Combo1 = nullptr;
  QPushButton* Command1 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* StatusLine = nullptr;  // in Label5's place once there is something to say
};

}  // namespace hitaki
