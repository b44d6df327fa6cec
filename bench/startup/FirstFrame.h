#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "PeakMemory.h"

// Ends the program right after the window's first paint, and prints at that
// moment one line with the peak memory in kB; the runner, which started the
// program, takes the time the line arrives. (The runner's own clock times
// every program alike, the Windows build's under Wine too.)
class FirstFrame final : public QObject {
 public:
  explicit FirstFrame(QWidget* window) { window->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Measured once the paint has been handled, not when it was asked for.
      QTimer::singleShot(0, [] {
        std::printf("%lld\n", peakKilobytes());
        std::fflush(stdout);
        QApplication::exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};
