// Places, fonts, colours and lines shared by the two windows.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QProxyStyle>
#include <QWidget>

namespace hitaki {

inline const QColor kRed(255, 0, 0);
inline const QColor kLightCyan(128, 255, 255);

// Pixels for a length in twips: 15 twips make a pixel at 96 dpi, scaled by the screen's logical dpi.
int Twips(int twips);

// Sets a control's place (left, top, width, height) in twips, measured inside its parent.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

// "ＭＳ Ｐゴシック" where it exists; elsewhere a Japanese sans-serif font of the same size
// (IPAPGothic, else Noto Sans CJK JP), so that every caption has its glyphs.
QFont JapaneseFont(double pointSize, bool bold = false, bool italic = false);

// The icon of both windows: the program's bird character on a light cyan square.
QIcon HitakiIcon();

// The platform's style with a narrower gap between a check box or option button and its caption,
// so that the captions fit the places the window gives them.
class CompactStyle : public QProxyStyle {
 public:
  CompactStyle();
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

// A line control: a straight line between two points given in twips in its parent, drawn in
// `color` with a pen `penPixels` wide. It takes no mouse input.
class LineControl : public QWidget {
 public:
  LineControl(QWidget* parent, const char* name, int x1, int y1, int x2, int y2, QColor color, int penPixels);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint from_;
  QPoint to_;
  QColor color_;
  int pen_;
};

}  // namespace hitaki
