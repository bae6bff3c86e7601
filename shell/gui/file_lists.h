// The drive, folder and file lists of the main window, over the file system. Paths use "/".
#pragma once

#include <QComboBox>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace hitaki {

// True when `fileName` matches one of the ";"-separated wildcard patterns, case ignored, so that
// "*.HEX;*.OBJ" also lists "blink.hex".
bool MatchesPattern(const QString& fileName, const QString& pattern);

// A tooltip event on `view` at an item whose text the view cuts short shows the whole text; on
// any other place it shows none. Called by the lists' viewportEvent with their item options.
void ShowWholeTextOfCutItem(QAbstractItemView* view, QHelpEvent* event, const QStyleOptionViewItem& option);

// A list shows its chosen item in the highlight colour only while it has the keyboard focus, and
// in grey otherwise, so the user sees which list, and which item in it, the keys act on.
void ShowFocusInSelection(QAbstractItemView* view, bool focused);

// Drive1: the mounted volumes, by the folder they are mounted on. It starts at the volume of the
// current working folder; `Changed` fires when the user chooses another one.
class DriveList : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveList(QWidget* parent);
  // The mount folder of the chosen volume.
  QString drive() const;
  // Chooses the volume that holds `path`, without firing `Changed`.
  void showDriveOf(const QString& path);

 signals:
  void Changed();
};

// Dir1: the folders from the root down to the current one, then the current one's subfolders.
// A double-click on a folder, or Enter on it, opens it; `PathChanged` fires whenever the path
// changes.
class FolderList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit FolderList(QWidget* parent);
  // The current folder, absolute, without a final "/" unless it is the root.
  QString path() const { return path_; }
  void setPath(const QString& path);

 signals:
  void PathChanged();

 protected:
  // Every listed folder is open; there is nothing to expand or collapse, so no branch marks.
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void Fill();
  QString path_;
};

// File1: the files of one folder that match the pattern, sorted by name. Enter on a file chooses
// it as a double-click does (`Chosen`). With the focus and no current file, the first file becomes
// the current one, so the user sees where the keys act.
class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent);
  QString path() const { return path_; }
  void setPath(const QString& path);
  void setPattern(const QString& pattern);
  QString pattern() const { return pattern_; }

 signals:
  void Chosen(QListWidgetItem* item);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void Fill();
  QString path_;
  QString pattern_ = QStringLiteral("*.*");
};

}  // namespace hitaki
