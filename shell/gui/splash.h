// The splash window: the program's first window, shown for 3000 ms.
#pragma once

#include <QTimer>
#include <QWidget>

namespace hitaki {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);

  // Shows the window centred on the screen and starts its timer.
  void Open();

 signals:
  // The splash has gone; the main window opens next.
  void Unloaded();

 public slots:
  // The timer's first tick: unloads the splash, then hands over to the main window.
  void OnTimerElapsed();

 private:
  QTimer* timer_ = nullptr;
};

}  // namespace hitaki
