#pragma once

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

// Ends the program right after the window's first paint and prints, on one
// line, the monotonic clock in microseconds at that moment and the peak
// resident memory in kB, for the runner to compare.
class FirstFrame final : public QObject {
 public:
  explicit FirstFrame(QWidget* window) { window->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Measured once the paint has been handled, not when it was asked for.
      QTimer::singleShot(0, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long micros = now.tv_sec * 1000000LL + now.tv_nsec / 1000;
        std::printf("%lld %lld\n", micros, peakKilobytes());
        std::fflush(stdout);
        QApplication::exit(0);
      });
    }
    return false;
  }

 private:
  static long long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
      return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmHWM:")) {
        return line.mid(6).trimmed().split(' ').first().toLongLong();
      }
    }
    return 0;
  }

  bool seen_ = false;
};
