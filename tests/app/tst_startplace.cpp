// Where the windows open: the main window at (452, 72) and the records window
// at (457, 172) on a screen they fit, else moved, not resized, to lie inside
// the screen's available area. CTest runs this on
// several screens of the offscreen platform (tests/app/screens/).
#include <QScreen>
#include <QtTest>

#include "GameWindow.h"

using namespace vkn;
using namespace vkn::testing;

class StartPlaceTest : public QObject {
  Q_OBJECT
 private slots:
  void windowOpensOnTheScreen() {
    GameWindow window;
    const QRect area = window.base->screen()->availableGeometry();
    // The frame's top-left on each screen tried, in the screen's logical pixels.
    const QHash<QSize, QPoint> places = {
        {QSize(1280, 1024), QPoint(452, 72)},  // fits: where it belongs
        {QSize(800, 800), QPoint(396, 72)},    // too narrow: moved left
        {QSize(700, 700), QPoint(298, 72)},    // 1400 × 1400 at scale 2
        {QSize(911, 512), QPoint(452, 0)},     // 1366 × 768 at 150 %: too low
    };
    if (!places.contains(area.size())) {
      QSKIP(qPrintable(QStringLiteral("no expectation for a screen of %1 × %2")
                           .arg(area.width())
                           .arg(area.height())));
    }
    const QRect frame = window.base->frameGeometry();
    QCOMPARE(frame.topLeft(), places.value(area.size()));
    QCOMPARE(window.base->centralWidget()->size(), QSize(400, 581));
    if (frame.height() <= area.height()) {
      QVERIFY2(area.contains(frame), "the window is not inside the screen's available area");
    }
  }

  // The records window likewise, moved only as far as it must.
  void recordsWindowOpensOnTheScreen() {
    GameWindow window;
    window.form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.form1.get()));
    const QRect area = window.form1->screen()->availableGeometry();
    const QRect frame = window.form1->frameGeometry();
    QCOMPARE(window.form1->size(), QSize(380, 400));
    QVERIFY(area.contains(frame));
    QCOMPARE(frame.left(), std::min(457, area.right() + 1 - frame.width()));
    QCOMPARE(frame.top(), std::min(172, area.bottom() + 1 - frame.height()));
    window.form1->hide();
  }
};

QTEST_MAIN(StartPlaceTest)
#include "tst_startplace.moc"
