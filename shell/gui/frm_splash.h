// The splash window frmSplash: the program's first window, shown for 3000 ms.
#pragma once

#include <QTimer>
#include <QWidget>

namespace hitaki {

class frmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget* parent = nullptr);

  // Shows the window centred on the screen and starts Timer1.
  void Open();

 signals:
  // The splash has gone; the main window opens next.
  void Unloaded();

 public slots:
  // Timer1's first tick: unloads the splash, then hands over to the main window.
  void Timer1_Timer();

 private:
  QTimer* Timer1 = nullptr;
};

}  // namespace hitaki
