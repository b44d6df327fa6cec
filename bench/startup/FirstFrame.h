#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "PeakMemory.h"

// Does nothing; defined apart so that callgrind sees the call.
extern "C" void vkn_bench_first_frame();

// Ends the program right after the window's first paint, and prints at that
// moment one line with the peak memory in kB; the runner, which started the
// program, takes the time the line arrives. (The runner's own clock times
// every program alike, the Windows build's under Wine too.) Just before, it
// calls vkn_bench_first_frame(), where callgrind ends the count
// (instructions.sh).
class FirstFrame final : public QObject {
 public:
  explicit FirstFrame(QWidget* window) { window->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Measured once the paint has been handled, not when it was asked for.
      QTimer::singleShot(0, [] {
        vkn_bench_first_frame();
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
