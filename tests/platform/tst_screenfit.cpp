// Where a window goes on a screen too small for its place.
#include <QtTest>

#include "ScreenFit.h"

// Checks, row by row, where vkn::fitInside puts a window's top-left corner for a wanted frame and
// a screen area. Qt Test runs the slot once per row of the table its _data twin builds, and QFETCH
// finds the columns by name and type, so both must agree.
class ScreenFitTest : public QObject {
  Q_OBJECT
 private slots:
  void fitInside_data() {
    QTest::addColumn<QRect>("frame");  // the window's frame where it is wanted
    QTest::addColumn<QRect>("area");   // the screen's available area
    QTest::addColumn<QPoint>("place");

    // Spans x 452 to 856 and y 72 to 702, ends excluded; the areas below are sized around these
    // edges.
    const QRect game(452, 72, 404, 630);
    QTest::newRow("fits: stays") << game << QRect(0, 0, 1280, 1024) << QPoint(452, 72);
    QTest::newRow("fits exactly: stays") << game << QRect(0, 0, 856, 702) << QPoint(452, 72);
    // The right edge must come back to 800, so x is 800 - 404 = 396.
    QTest::newRow("too far right: moved left") << game << QRect(0, 0, 800, 800) << QPoint(396, 72);
    QTest::newRow("too low: moved up") << game << QRect(0, 0, 1280, 650) << QPoint(452, 20);
    QTest::newRow("both") << game << QRect(0, 0, 700, 680) << QPoint(296, 50);
    // Aligning the bottoms would give 512 - 630 = -118, above the area, so the top edge wins.
    QTest::newRow("taller than the area: top at its top")
        << game << QRect(0, 0, 911, 512) << QPoint(452, 0);
    QTest::newRow("wider than the area: left at its left")
        << game << QRect(0, 0, 300, 1024) << QPoint(0, 72);
    QTest::newRow("larger both ways") << game << QRect(0, 0, 300, 400) << QPoint(0, 0);
    QTest::newRow("panel at the top, taller than the rest")
        << game << QRect(0, 32, 1366, 600) << QPoint(452, 32);
    QTest::newRow("panel on the left, place behind it")
        << game << QRect(480, 0, 800, 1024) << QPoint(480, 72);
    QTest::newRow("screen to the right of the place")
        << game << QRect(1280, 0, 1024, 768) << QPoint(1280, 72);
    // This area ends at y = 0, so the top goes to 0 - 630 = -630: negative places are valid.
    QTest::newRow("screen above the place")
        << QRect(452, 900, 404, 630) << QRect(0, -768, 1366, 768) << QPoint(452, -630);
  }
  void fitInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, place);
    QCOMPARE(vkn::fitInside(frame, area), place);
  }
};

QTEST_GUILESS_MAIN(ScreenFitTest)
#include "tst_screenfit.moc"
