/*
 * Qt widgets for picking a file: a drive box of mounted volumes, a folder tree and a file list
 * filtered by wildcard patterns. FolderList::setPath makes the path absolute and clean, rebuilds
 * the tree and emits PathChanged. The tree holds the chain of folders from "/" down to the current
 * one, then that folder's subfolders. FileList rebuilds itself on each setPath or setPattern. Both
 * lists grey their selection while unfocused, show a cut-off item's whole text as a tooltip, and
 * act on Enter.
 */
#include "file_lists.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace hitaki {

// Each ";"-separated part is trimmed and matched as a case-insensitive wildcard, so "*.asm; *.inc"
// takes "P16.INC". A pattern with no parts (empty, or only ";") matches nothing, which leaves the
// file list empty.
bool MatchesPattern(const QString& fileName, const QString& pattern) {
  for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(part.trimmed()),
                                QRegularExpression::CaseInsensitiveOption);
    if (re.match(fileName).hasMatch()) return true;
  }
  return false;
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
  // Sorting by mount point gives the box the same order whatever order the system lists volumes
  // in.
  std::sort(volumes.begin(), volumes.end(),
            [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
  for (const QStorageInfo& volume : volumes) {
    if (!volume.isValid() || !volume.isReady()) continue;
    QString label = volume.rootPath();
    if (!volume.name().isEmpty()) label += QStringLiteral(" [") + volume.name() + QLatin1Char(']');
    // The item data is the bare mount point: drive() and showDriveOf look items up by it, while
    // the label may add the volume name.
    addItem(label, volume.rootPath());
  }
  // "/" is always present, so showDriveOf always has a fallback entry.
  if (findData(QStringLiteral("/")) < 0) addItem(QStringLiteral("/"), QStringLiteral("/"));
  showDriveOf(QDir::currentPath());
  // Only activated is forwarded, which fires on a user's choice and not on setCurrentIndex, so
  // showDriveOf emits no Changed.
  connect(this, &QComboBox::activated, this, [this] { emit Changed(); });
}

QString DriveList::drive() const { return currentData().toString(); }

void DriveList::showDriveOf(const QString& path) {
  // The mount point holding `path`; when no item has it, "/" is shown instead.
  const int index = findData(QStorageInfo(path).rootPath());
  setCurrentIndex(index >= 0 ? index : findData(QStringLiteral("/")));
}

FolderList::FolderList(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setItemsExpandable(false);  // the path decides what is open, not the user
  setIndentation(8);
  setColumnCount(1);
  ShowFocusInSelection(this, false);
  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { setPath(item->data(0, Qt::UserRole).toString()); });
}

void FolderList::setPath(const QString& path) {
  // A path that cleans to the current one, such as "/usr/share/../lib" while at "/usr/lib",
  // neither refills nor emits PathChanged.
  QString cleaned = QDir::cleanPath(QDir(path).absolutePath());
  if (cleaned == path_) return;
  path_ = cleaned;
  Fill();
  emit PathChanged();
}

void FolderList::Fill() {
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  // The open folders, each the child of the one above it.
  QTreeWidgetItem* parentItem = nullptr;
  QString walked;
  // For "/usr/lib" the parts are "/", "usr" and "lib", walked as "/", "/usr" and "/usr/lib", each
  // item nested in the previous one. parentItem ends on the current folder.
  QStringList parts = path_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  parts.prepend(QStringLiteral("/"));
  for (const QString& part : parts) {
    walked = part == QLatin1String("/") ? part : QDir(walked).filePath(part);
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
    item->setText(0, part);
    item->setIcon(0, open);
    item->setData(0, Qt::UserRole, walked);
    parentItem = item;
  }
  // Folders whose names begin with "." are hidden ones, as file managers treat them.
  const QFileInfoList subfolders =
      QDir(path_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& info : subfolders) {
    auto* item = new QTreeWidgetItem(parentItem);
    item->setText(0, info.fileName());
    item->setIcon(0, closed);
    item->setData(0, Qt::UserRole, info.absoluteFilePath());
  }
  // The user cannot expand items, so the whole chain and the subfolders are opened here.
  expandAll();
  setCurrentItem(parentItem);
  scrollToItem(parentItem);
}

namespace {

// Return or keypad Enter, with no modifier except the keypad flag.
bool IsEnter(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
         !(event->modifiers() & ~Qt::KeypadModifier);
}

}  // namespace

void ShowWholeTextOfCutItem(QAbstractItemView* view, QHelpEvent* event, const QStyleOptionViewItem& option) {
  const QModelIndex index = view->indexAt(event->pos());
  if (index.isValid()) {
    // The room the item needs (icon, text, margins) against the part of it the view shows.
    const int needed = view->itemDelegate()->sizeHint(option, index).width();
    // Clipping to the viewport makes an item that is partly scrolled out count as cut.
    const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
    if (needed > shown.width()) {
      QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), shown);
      return;
    }
  }
  // With no cut item under the pointer, any tooltip is hidden and the event is left unhandled.
  QToolTip::hideText();
  event->ignore();
}

void ShowFocusInSelection(QAbstractItemView* view, bool focused) {
  // Colours come from the application palette, because this function overwrites the view's own
  // palette and would otherwise never get the focused colours back.
  const QPalette app = QApplication::palette(view);
  QPalette palette = view->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    // The same colours go into both Active and Inactive, so focus alone decides how the selection
    // looks.
    palette.setColor(group, QPalette::Highlight, focused ? app.color(QPalette::Active, QPalette::Highlight)
                                                         : QColor(208, 208, 208));
    palette.setColor(group, QPalette::HighlightedText,
                     focused ? app.color(QPalette::Active, QPalette::HighlightedText) : QColor(0, 0, 0));
  }
  view->setPalette(palette);
}

void FolderList::focusInEvent(QFocusEvent* event) {
  ShowFocusInSelection(this, true);
  QTreeWidget::focusInEvent(event);
}

void FolderList::focusOutEvent(QFocusEvent* event) {
  ShowFocusInSelection(this, false);
  QTreeWidget::focusOutEvent(event);
}

bool FolderList::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  ShowWholeTextOfCutItem(this, static_cast<QHelpEvent*>(event), option);
  return true;
}

void FolderList::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event) && currentItem()) {
    setPath(currentItem()->data(0, Qt::UserRole).toString());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

FileList::FileList(QWidget* parent) : QListWidget(parent) { ShowFocusInSelection(this, false); }

bool FileList::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  ShowWholeTextOfCutItem(this, static_cast<QHelpEvent*>(event), option);
  return true;
}

void FileList::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event) && currentItem()) {
    emit Chosen(currentItem());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FileList::focusInEvent(QFocusEvent* event) {
  // Selecting the first file when focus arrives lets Enter choose a file at once.
  if (!currentItem() && count() > 0) setCurrentRow(0);
  ShowFocusInSelection(this, true);
  QListWidget::focusInEvent(event);
}

void FileList::focusOutEvent(QFocusEvent* event) {
  ShowFocusInSelection(this, false);
  QListWidget::focusOutEvent(event);
}

void FileList::setPath(const QString& path) {
  path_ = path;
  Fill();
}

void FileList::setPattern(const QString& pattern) {
  pattern_ = pattern;
  Fill();
}

void FileList::Fill() {
  clear();
  if (path_.isEmpty()) return;
  // Hidden files are left out, because QDir::Hidden is not among the filters.
  const QFileInfoList files = QDir(path_).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& info : files) {
    if (MatchesPattern(info.fileName(), pattern_)) addItem(info.fileName());
  }
}

}  // namespace hitaki
