// Where the windows open: the main window at (452, 72) and the records window
// at (457, 172) on a screen they fit, else moved to lie inside the screen's
// available area, and, where even so they do not fit, made as small as the
// area with their client areas scrolling. CTest runs this on
// several screens of the offscreen platform (tests/app/screens/).
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "GameWindow.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

// The part of a screen's available area the game fills: all of it, but at a
// fractional scale 2 logical pixels clear of the right and bottom edges,
// which rounding to whole logical pixels could otherwise cross.
QRect usable(const QScreen* screen) {
  const QRect area = screen->availableGeometry();
  const qreal scale = screen->devicePixelRatio();
  return scale == qreal(int(scale)) ? area : area.adjusted(0, 0, -2, -2);
}

}  // namespace

class StartPlaceTest : public QObject {
  Q_OBJECT
 private slots:
  void windowOpensOnTheScreen() {
    GameWindow window;
    const QRect area = usable(window.base->screen());
    // The frame's top-left on each screen tried, in the screen's logical pixels.
    const QHash<QSize, QPoint> places = {
        {QSize(1280, 1024), QPoint(452, 72)},  // fits: where it belongs
        {QSize(800, 800), QPoint(396, 72)},    // too narrow: moved left
        {QSize(700, 700), QPoint(298, 72)},    // 1400 × 1400 at scale 2
        {QSize(911, 512), QPoint(452, 0)},     // 1366 × 768 at 150 %: too low
        {QSize(1024, 600), QPoint(452, 0)},    // too low
    };
    const QRect frame = window.base->frameGeometry();
    // Elsewhere: as near its place as the area lets it be.
    const QPoint nearest(std::max(area.left(), std::min(452, area.right() + 1 - frame.width())),
                         std::max(area.top(), std::min(72, area.bottom() + 1 - frame.height())));
    QCOMPARE(frame.topLeft(), places.value(area.size(), nearest));
    QVERIFY2(area.contains(frame), "the window is not inside the screen's available area");
    // The client area keeps its size; where the window does not fit, it is
    // as tall as the area and its client area scrolls down, not across.
    auto* scroller = window.find<QScrollArea>("clientScroller");
    QCOMPARE(window.find<QWidget>("client")->size(), QSize(400, 581));
    QCOMPARE(scroller->accessibleName(), window.base->windowTitle());
    const int menuBar = scroller->geometry().top();
    const int frameHeight = frame.height() - window.base->height();
    if (581 + menuBar + frameHeight <= area.height()) {
      QCOMPARE(scroller->size(), QSize(400, 581));
      QVERIFY(!scroller->verticalScrollBar()->isVisible());
    } else {
      QCOMPARE(frame.height(), area.height());
      QVERIFY(scroller->verticalScrollBar()->isVisible());
    }
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
  }

  // The records window likewise, moved only as far as it must.
  void recordsWindowOpensOnTheScreen() {
    GameWindow window;
    window.form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.form1.get(), 60000));
    const QRect area = usable(window.form1->screen());
    const QRect frame = window.form1->frameGeometry();
    QCOMPARE(window.form1->TableofRecords->size(), QSize(380, 400));
    if (frame.height() - window.form1->height() + 400 <= area.height()) {
      QCOMPARE(window.form1->size(), QSize(380, 400));
    } else {
      QCOMPARE(frame.height(), area.height());
    }
    QVERIFY(area.contains(frame));
    QCOMPARE(frame.left(), std::min(457, area.right() + 1 - frame.width()));
    QCOMPARE(frame.top(), std::min(172, area.bottom() + 1 - frame.height()));
    window.form1->hide();
  }
};

QTEST_MAIN(StartPlaceTest)
#include "tst_startplace.moc"
