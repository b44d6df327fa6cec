// The tick that seeds the computer's random draws counts milliseconds on a
// clock that never jumps: it keeps pace with Qt's monotonic timer, never runs
// backwards, and moves on between two draws a moment apart.
#include <QElapsedTimer>
#include <QTest>
#include <cstdint>

#include "QtDesktop.h"

namespace {

// The coarsest step of a millisecond counter we ship on: GetTickCount moves
// in steps of up to 16 ms.
constexpr std::int64_t kStepMs = 16;

}  // namespace

class TickTest : public QObject {
  Q_OBJECT

 private slots:
  // The span between two readings, measured by the tick, lies within the
  // span Qt's monotonic timer measures around them (give or take one step of
  // a coarse counter), however busy the machine is; and no reading between
  // them is ever behind the one before (a clock that jumps back, as the
  // wall clock does when it is set, would give one).
  void countsMilliseconds() {
    vkn::QtDesktop desktop;
    QElapsedTimer timer;
    timer.start();
    const std::uint32_t first = desktop.tickCount();
    const std::int64_t firstRead = timer.elapsed();
    std::uint32_t previous = first;
    QString backwards;
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (int reading = 0; reading < 1000; ++reading) {
            const std::uint32_t tick = desktop.tickCount();
            // Unsigned 32-bit differences stay right across the counter's wrap.
            if (static_cast<std::uint32_t>(tick - previous) >= 0x80000000u && backwards.isEmpty()) {
              backwards = QStringLiteral("%1 after %2").arg(tick).arg(previous);
            }
            previous = tick;
          }
          return timer.elapsed() >= firstRead + 300;
        },
        60000));
    QVERIFY2(backwards.isEmpty(), qPrintable(backwards));
    const std::int64_t beforeLast = timer.elapsed();
    const std::uint32_t last = desktop.tickCount();
    const std::int64_t afterLast = timer.elapsed();
    const auto counted = static_cast<std::int64_t>(static_cast<std::uint32_t>(last - first));
    QVERIFY2(counted >= beforeLast - firstRead - kStepMs - 1 && counted <= afterLast + kStepMs + 1,
             qPrintable(QStringLiteral("the tick counted %1 ms where %2 to %3 ms went by")
                            .arg(counted)
                            .arg(beforeLast - firstRead)
                            .arg(afterLast)));
  }

  // Two draws a moment apart get different seeds.
  void movesOn() {
    vkn::QtDesktop desktop;
    const std::uint32_t first = desktop.tickCount();
    QVERIFY(QTest::qWaitFor([&] { return desktop.tickCount() != first; }, 60000));
  }
};

QTEST_GUILESS_MAIN(TickTest)
#include "tst_tick.moc"
