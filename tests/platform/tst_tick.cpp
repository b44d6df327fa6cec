// The tick that seeds the computer's random draws is the system's own
// millisecond counter: GetTickCount on Windows, the monotonic clock in
// milliseconds elsewhere. Both compile on Windows (MinGW has clock_gettime
// too, counting from another origin), so only a reading can tell which one
// the program uses.
#include <QTest>
#include <QThread>
#include <cstdint>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#endif

#include "QtPlatform.h"

namespace {

std::uint32_t systemTick() {
#ifdef Q_OS_WIN
  return static_cast<std::uint32_t>(GetTickCount());
#else
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
#endif
}

}  // namespace

class TickTest : public QObject {
  Q_OBJECT

 private slots:
  void isTheSystemsMillisecondCounter() {
    vkn::QtPlatform platform;
    // Several readings, a few counter steps apart.
    for (int reading = 0; reading < 10; ++reading) {
      const std::uint32_t before = systemTick();
      const std::uint32_t tick = platform.tickCount();
      const std::uint32_t after = systemTick();
      // Differences of unsigned 32-bit counts stay right across the wrap.
      const std::uint32_t sinceBefore = tick - before;
      const std::uint32_t window = after - before;
      QVERIFY2(sinceBefore <= window,
               qPrintable(QStringLiteral("tick %1 is not between the system's %2 and %3")
                              .arg(tick)
                              .arg(before)
                              .arg(after)));
      QThread::msleep(20);
    }
  }
};

QTEST_GUILESS_MAIN(TickTest)
#include "tst_tick.moc"
