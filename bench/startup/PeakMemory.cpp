/*
 * Asks the system for this process's own memory high-water mark, through psapi on Windows and
 * procfs elsewhere.
 */
#include "PeakMemory.h"

#include <QtGlobal>
#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h:
#include <psapi.h>
#else
#include <QByteArray>
#include <QFile>
#endif

long long peakKilobytes() {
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
      // From "VmHWM: 5120 kB", mid(6) and trimmed() leave "5120 kB", whose first word gives 5120.
      return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
  }
  return 0;
#endif
}
