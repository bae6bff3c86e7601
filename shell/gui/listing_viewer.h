// The window that shows a completed run's listing: Disassembler.asm read as code page 932, so the
// Japanese header reads as Japanese, in a fixed-pitch face whose Japanese characters take two
// columns, so the listing's columns line up as they were counted. The text can be read, searched
// with the keys and copied, not changed; "Open in Editor" hands the file to the user's editor.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>

namespace hitaki {

// The face of the listing: IPAGothic (fixed pitch, Japanese characters two columns wide), else
// Noto Sans Mono CJK JP, else the system's fixed-pitch face.
QFont ListingFont();

class ListingViewer : public QWidget {
  Q_OBJECT
 public:
  explicit ListingViewer(QWidget* parent = nullptr);

  // Reads and shows the listing at `path`; false with the system's reason when it cannot be read.
  bool Load(const std::string& path, std::string& error);
  // A line under the listing, beside the buttons (what the run did besides it); empty: none.
  void SetNote(const QString& note);
  // The run's check of its own listing, under the listing (one line each); empty: none.
  void SetCheck(const QString& check);
  // The listing's absolute path, as the title shows it.
  QString path() const { return path_; }

 signals:
  // "Open in Editor": the user wants the file in an editor.
  void EditRequested(const QString& path);
  // The window was closed.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString path_;
  QPlainTextEdit* text_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* check_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace hitaki
