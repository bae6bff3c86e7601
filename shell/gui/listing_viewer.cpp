#include "listing_viewer.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "file_io.h"
#include "text_codec.h"
#include "window_look.h"

namespace hitaki {

namespace {

// Wide enough for a body line of the .asm listing (label, mnemonic and operand columns and a
// comment), tall enough for the header and the first part of the body.
constexpr int kColumns = 96;
constexpr int kRows = 36;

}  // namespace

QFont ListingFont() {
  const QStringList families = QFontDatabase::families();
  for (const char* name : {"IPAGothic", "Noto Sans Mono CJK JP"}) {
    const QString family = QString::fromLatin1(name);
    if (families.contains(family)) {
      QFont font(family, 10);
      font.setStyleHint(QFont::Monospace);
      font.setFixedPitch(true);
      return font;
    }
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  return font;
}

ListingViewer::ListingViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ListingViewer"));
  setWindowIcon(HitakiIcon());
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("ListingText"));
  text_->setReadOnly(true);
  // Read-only, but the keys still move through it and select.
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(ListingFont());
  edit_ = new QPushButton(QStringLiteral("&Open in Editor"), this);
  edit_->setObjectName(QStringLiteral("OpenInEditor"));
  close_ = new QPushButton(QStringLiteral("&Close"), this);
  close_->setObjectName(QStringLiteral("CloseViewer"));
  close_->setDefault(true);

  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("ListingNote"));
  note_->setWordWrap(true);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  note_->hide();

  check_ = new QLabel(this);
  check_->setObjectName(QStringLiteral("ListingCheck"));
  check_->setTextFormat(Qt::PlainText);
  check_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  check_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(note_, 1);
  buttons->addStretch(0);
  buttons->addWidget(edit_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addWidget(check_);
  layout->addLayout(buttons);

  connect(edit_, &QPushButton::clicked, this, [this] { emit EditRequested(path_); });
  connect(close_, &QPushButton::clicked, this, &QWidget::close);

  const QFontMetrics metrics(text_->font());
  resize(metrics.horizontalAdvance(QLatin1Char('0')) * kColumns + 48,
         metrics.lineSpacing() * kRows + close_->sizeHint().height() + 48);
  text_->setFocus();
}

bool ListingViewer::Load(const std::string& path, std::string& error) {
  std::string bytes;
  FileReason unread;
  if (!ReadFileBytes(path, bytes, unread)) {
    error = EnglishReason(unread);
    return false;
  }
  path_ = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
  // Control characters of the path written out, as every message shows a path.
  setWindowTitle(QString::fromStdString(ShownText(QFile::encodeName(path_).toStdString())));
  // A listing in UTF-8 (the Options menu's choice) reads as UTF-8; one in code page 932, whose
  // Japanese header is no UTF-8, as code page 932.
  // UTF-8 is the bytes that come back whole from their decoding.
  QString text = QString::fromStdString(bytes);
  if (text.toStdString() != bytes) text = QString::fromStdU16String(DecodeCp932(bytes));
  text.remove(QLatin1Char('\r'));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  text_->setPlainText(text);
  return true;
}

void ListingViewer::SetNote(const QString& note) {
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
}

void ListingViewer::SetCheck(const QString& check) {
  check_->setText(check);
  check_->setVisible(!check.isEmpty());
}

void ListingViewer::closeEvent(QCloseEvent* event) {
  event->accept();
  emit Closed();
}

void ListingViewer::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hitaki
