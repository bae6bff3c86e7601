/*
 * Builds a frameless splash widget filled with light cyan, sized in twips, carrying five centred
 * captions and four border lines, then shows it centred on the primary screen. Open must be called
 * to start the 3000 ms timer. On the timer's first timeout the slot stops the timer, closes the
 * window and emits Unloaded, so a listener can open the main window next.
 */
#include "splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "hitaki_version.h"
#include "window_look.h"

namespace hitaki {
namespace {

// All captions share this alignment and twips placement; the label is returned so a caller can
// change its font.
QLabel* CentredLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                     int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PlaceTwips(label, left, top, width, height);
  return label;
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Splash"));
  setWindowIcon(HitakiIcon());
  setFont(JapaneseFont(9));
  QPalette background = palette();
  background.setColor(QPalette::Window, kLightCyan);
  background.setColor(QPalette::WindowText, QColor(0, 0, 0));
  setPalette(background);
  setAutoFillBackground(true);
  // Twips scales 15 twips to a pixel at 96 dpi, so at 96 dpi this is 194 by 97 pixels.
  setFixedSize(Twips(2910), Twips(1455));

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  // Only Open starts the timer, so a splash that is built but never opened never unloads.
  timer_->setInterval(3000);
  connect(timer_, &QTimer::timeout, this, &SplashWindow::OnTimerElapsed);

  CentredLabel(this, "Label1", tr("Disassembler for PIC microcontrollers"), 120, 120, 2655, 255);
  QLabel* title = CentredLabel(this, "Label2", tr("Hitaki Version %1").arg(QString::fromLatin1(kVersion)), 120, 360, 2655, 255);
  title->setFont(JapaneseFont(14.25, /*bold=*/true, /*italic=*/true));
  CentredLabel(this, "Label3", QStringLiteral("PIC10/12/16 disassembler"), 0, 720, 2895, 255);
  CentredLabel(this, "Label4", QStringLiteral("Linux edition, Qt 6"), 0, 960, 2895, 255);
  QLabel* note =
      CentredLabel(this, "Label5", QStringLiteral("by the Hitaki developers"), 120, 1200, 2655, 255);
  note->setFont(JapaneseFont(9.75, /*bold=*/false, /*italic=*/true));

  // The border along the four edges, in the button-face colour.
  const QColor face = palette().color(QPalette::Button);
  new LineControl(this, "Line4", 0, 0, 0, 1440, face, 5);
  new LineControl(this, "Line3", 2880, 0, 2880, 1440, face, 5);
  new LineControl(this, "Line2", 0, 0, 3000, 0, face, 10);
  new LineControl(this, "Line1", 0, 1440, 2880, 1440, face, 5);
}

void SplashWindow::Open() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Moves the window so its own centre lands on the centre of the screen's available area; with
    // no primary screen it stays where it is.
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
  timer_->start();
}

void SplashWindow::OnTimerElapsed() {
  // Stopping first keeps the repeating timer from firing again; Unloaded comes after close, so
  // receivers see the splash gone.
  timer_->stop();
  close();
  emit Unloaded();
}

}  // namespace hitaki
