#include "window_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

namespace hitaki {

int Twips(int twips) {
  double dpi = 96.0;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
  return static_cast<int>(std::lround(twips / 15.0 * dpi / 96.0));
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

QFont JapaneseFont(double pointSize, bool bold, bool italic) {
  // IPAPGothic shares the widths and line height of "ＭＳ Ｐゴシック", so captions fit the places
  // they were made for; Noto Sans CJK JP has every glyph but taller lines and wider letters.
  static const QStringList kFamilies = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                        QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
  QStringList available;
  for (const QString& family : kFamilies) {
    if (QFontDatabase::hasFamily(family)) available << family;
  }
  QFont font;
  // The first family that exists draws the text; the others stand behind it for missing glyphs.
  if (!available.isEmpty()) font.setFamilies(available);
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QIcon HitakiIcon() {
  QIcon icon;
  for (const int size : {16, 32, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(kLightCyan);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0, 0, 0));
    QFont font = JapaneseFont(10, true);
    font.setPixelSize(size * 7 / 8);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("鶲"));
    painter.setPen(QPen(kRed, std::max(1, size / 16)));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

CompactStyle::CompactStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing) return 3;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

LineControl::LineControl(QWidget* parent, const char* name, int x1, int y1, int x2, int y2, QColor color,
                         int penPixels)
    : QWidget(parent), color_(color), pen_(penPixels) {
  setObjectName(QString::fromLatin1(name));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const QPoint a(Twips(x1), Twips(y1));
  const QPoint b(Twips(x2), Twips(y2));
  // The widget covers the line and half the pen on each side.
  const int half = (penPixels + 1) / 2;
  const QRect box = QRect(a, b).normalized().adjusted(-half, -half, half, half);
  setGeometry(box);
  from_ = a - box.topLeft();
  to_ = b - box.topLeft();
}

void LineControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(color_, pen_, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(from_, to_);
}

}  // namespace hitaki
