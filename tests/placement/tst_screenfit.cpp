// Where a window goes on a screen too small for its place.
#include <QtTest>

#include "ScreenFit.h"

class ScreenFitTest : public QObject {
  Q_OBJECT
 private slots:
  void fitInside_data() {
    QTest::addColumn<QRect>("frame");  // the window's frame where it is wanted
    QTest::addColumn<QRect>("area");   // the screen's available area
    QTest::addColumn<QPoint>("place");

    const QRect game(452, 72, 404, 630);
    QTest::newRow("fits: stays") << game << QRect(0, 0, 1280, 1024) << QPoint(452, 72);
    QTest::newRow("fits exactly: stays") << game << QRect(0, 0, 856, 702) << QPoint(452, 72);
    QTest::newRow("too far right: moved left") << game << QRect(0, 0, 800, 800) << QPoint(396, 72);
    QTest::newRow("too low: moved up") << game << QRect(0, 0, 1280, 650) << QPoint(452, 20);
    QTest::newRow("both") << game << QRect(0, 0, 700, 680) << QPoint(296, 50);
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
    QTest::newRow("screen above the place")
        << QRect(452, 900, 404, 630) << QRect(0, -768, 1366, 768) << QPoint(452, -630);
  }
  void fitInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, place);
    QCOMPARE(vkn::fitInside(frame, area), place);
  }

  // The margins Qt reports under X before the window manager has framed the
  // window tell no frame yet; those after it, and any elsewhere, a frame.
  void toldFrame_data() {
    QTest::addColumn<QMargins>("reported");
    QTest::addColumn<bool>("underX");
    QTest::addColumn<QMargins>("told");
    const QMargins none;
    // Before the frame: the server's size less the size Qt last asked for.
    QTest::newRow("X, unframed, grown by the manager") << QMargins(0, 0, 12, 30) << true << none;
    QTest::newRow("X, unframed, wider only") << QMargins(0, 0, 14, 0) << true << none;
    QTest::newRow("X, unframed, taller only") << QMargins(0, 0, 0, 7) << true << none;
    QTest::newRow("X, unframed, shrunk") << QMargins(0, 0, -14, -20) << true << none;
    QTest::newRow("X, negative left") << QMargins(-1, 24, 1, 5) << true << none;
    QTest::newRow("X, negative top") << QMargins(1, -3, 1, 5) << true << none;
    QTest::newRow("X, negative bottom") << QMargins(1, 24, 1, -1) << true << none;
    QTest::newRow("X, no manager: no frame") << none << true << none;
    // Framed: the extents the manager told.
    QTest::newRow("X, openbox") << QMargins(1, 24, 1, 5) << true << QMargins(1, 24, 1, 5);
    QTest::newRow("X, title bar only") << QMargins(0, 37, 0, 0) << true << QMargins(0, 37, 0, 0);
    QTest::newRow("X, left border only") << QMargins(4, 0, 0, 0) << true << QMargins(4, 0, 0, 0);
    QTest::newRow("X, top border, and below")
        << QMargins(0, 4, 0, 4) << true << QMargins(0, 4, 0, 4);
    // Elsewhere the margins stand, overlapping ones too.
    QTest::newRow("Wine, overlapping")
        << QMargins(-1, 23, -1, -1) << false << QMargins(-1, 23, -1, -1);
    QTest::newRow("not X, only right and below")
        << QMargins(0, 0, 3, 3) << false << QMargins(0, 0, 3, 3);
  }
  void toldFrame() {
    QFETCH(QMargins, reported);
    QFETCH(bool, underX);
    QFETCH(QMargins, told);
    QCOMPARE(vkn::toldFrame(reported, underX), told);
  }

  // Under Wayland the window is fitted to the output less a panel's room,
  // its frame at least a title bar tall: where the compositor draws the
  // title bar (KWin, sway: no margins) and where Qt draws it (weston,
  // GNOME).
  void waylandRoom_data() {
    QTest::addColumn<QMargins>("reported");
    QTest::addColumn<QMargins>("frame");
    QTest::newRow("compositor's title bar") << QMargins() << QMargins(0, 37, 0, 0);
    QTest::newRow("Qt's title bar, lower") << QMargins(5, 30, 5, 5) << QMargins(5, 37, 5, 5);
    QTest::newRow("Qt's title bar, taller") << QMargins(4, 40, 4, 4) << QMargins(4, 40, 4, 4);
  }
  void waylandRoom() {
    QFETCH(QMargins, reported);
    QFETCH(QMargins, frame);
    QCOMPARE(vkn::waylandFrame(reported), frame);
    QCOMPARE(vkn::waylandArea(QRect(0, 0, 800, 600)), QRect(0, 44, 800, 556));
  }
};

QTEST_GUILESS_MAIN(ScreenFitTest)
#include "tst_screenfit.moc"
