// Where the windows open: the main window at (452, 72) and the records window
// at (457, 172) on a screen they fit, else moved to lie inside the screen's
// available area, and, where even so they do not fit, made as small as the
// area with their client areas scrolling. CTest runs this on
// several screens of the offscreen platform (tests/placement/screens/).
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

// Where a window's frame lies on each screen CTest tries, by the screen's
// available size: its place from the layout where the frame fits there,
// else against the edge it would cross ("right", "bottom"; "top" where it is
// taller than the screen).
struct Place {
  const char* left;
  const char* top;
};
struct ScreenPlaces {
  QSize screen;
  Place main;
  Place records;
};
constexpr ScreenPlaces kPlaces[] = {
    {{1280, 1024}, {"452", "72"}, {"457", "172"}},    // large: where they belong
    {{800, 800}, {"right", "72"}, {"right", "172"}},  // offscreen's own: too narrow
    {{700, 700}, {"right", "72"}, {"right", "172"}},  // 1400 × 1400 at scale 2
    {{911, 512}, {"452", "top"}, {"457", "bottom"}},  // 1366 × 768 at 150 %: too low
    {{1024, 600}, {"452", "top"}, {"457", "172"}},    // too low for the main window
    {{640, 480}, {"right", "top"}, {"right", "bottom"}},
};

// Checks the frame's place in the area by the screen's entry.
void verifyPlace(const QRect& frame, const QRect& area, const char* left, const char* top) {
  if (qstrcmp(left, "right") == 0) {
    QCOMPARE(frame.right(), area.right());
  } else {
    QCOMPARE(frame.left(), QByteArray(left).toInt());
  }
  if (qstrcmp(top, "top") == 0) {
    QCOMPARE(frame.top(), area.top());
  } else if (qstrcmp(top, "bottom") == 0) {
    QCOMPARE(frame.bottom(), area.bottom());
  } else {
    QCOMPARE(frame.top(), QByteArray(top).toInt());
  }
}

const ScreenPlaces* placesOn(const QScreen* screen) {
  for (const ScreenPlaces& places : kPlaces) {
    if (places.screen == screen->availableGeometry().size()) {
      return &places;
    }
  }
  return nullptr;
}

}  // namespace

class StartPlaceTest : public QObject {
  Q_OBJECT
 private slots:
  void windowOpensOnTheScreen() {
    GameWindow window;
    const QRect area = usable(window.base->screen());
    const ScreenPlaces* places = placesOn(window.base->screen());
    QVERIFY2(places, "no place is known for this screen");
    const QRect frame = window.base->frameGeometry();
    verifyPlace(frame, area, places->main.left, places->main.top);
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
    const ScreenPlaces* places = placesOn(window.form1->screen());
    QVERIFY2(places, "no place is known for this screen");
    verifyPlace(frame, area, places->records.left, places->records.top);
    window.form1->hide();
  }
};

QTEST_MAIN(StartPlaceTest)
#include "tst_startplace.moc"
