#pragma once

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h:
#include <psapi.h>
#endif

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
  static long long peakKilobytes() {
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
      return 0;
    }
    return static_cast<long long>(counters.PeakWorkingSetSize / 1024);
#else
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
#endif
  }

  bool seen_ = false;
};
