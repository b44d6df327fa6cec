// The board picture: the four drawing operations behave as the game relies on,
// also on a high-density screen (this test runs a second time at scale 2).
#include <QtTest>
#include <utility>

#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "DesktopLook.h"

using namespace vkn;

namespace {

bool isDark(QRgb pixel) {
  return qGray(pixel) < 128;
}

// The bounding box of the dark pixels inside a rectangle, in board pixels.
QRect darkBounds(const QImage& image, const QRect& area) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (isDark(image.pixel(x, y))) {
        bounds |= QRect(x, y, 1, 1);
      }
    }
  }
  return bounds;
}

}  // namespace

class CanvasTest : public QObject {
  Q_OBJECT
 private slots:
  void fillRectIsHalfOpen() {
    BoardCanvas canvas;
    canvas.setPenWidth(40);
    canvas.Line(0, 22, 60, 22);  // a black band over y 2..41
    canvas.FillRect(10, 20, 30, 25);
    const QImage image = canvas.boardPixels();
    QVERIFY(!isDark(image.pixel(10, 20)));
    QVERIFY(!isDark(image.pixel(29, 24)));
    QVERIFY(isDark(image.pixel(30, 24)));
    QVERIFY(isDark(image.pixel(29, 25)));
    QVERIFY(isDark(image.pixel(9, 20)));
    QVERIFY(isDark(image.pixel(10, 19)));
  }

  // The frame shows on all four sides, and clearing every cell leaves it and
  // the grid lines standing.
  void frameAndGridSurviveClearing() {
    BoardCanvas canvas;
    canvas.setPenWidth(2);
    canvas.Rectangle(0, 0, 300, 300);
    canvas.Line(100, 0, 100, 300);
    canvas.Line(200, 0, 200, 300);
    canvas.Line(0, 100, 300, 100);
    canvas.Line(0, 200, 300, 200);
    for (int cell = 1; cell <= 9; ++cell) {
      canvas.FillRect(cellGeometry(cell).clearing);
    }
    const QImage image = canvas.boardPixels();
    QCOMPARE(image.size(), QSize(300, 300));
    for (int i = 5; i < 295; i += 7) {
      QVERIFY2(isDark(image.pixel(0, i)), "left frame");
      QVERIFY2(isDark(image.pixel(299, i)), "right frame");
      QVERIFY2(isDark(image.pixel(i, 0)), "top frame");
      QVERIFY2(isDark(image.pixel(i, 299)), "bottom frame");
      for (int line : {100, 200}) {
        QVERIFY2(isDark(image.pixel(line, i)), "vertical grid line");
        QVERIFY2(isDark(image.pixel(i, line)), "horizontal grid line");
      }
    }
    QVERIFY(!isDark(image.pixel(50, 50)));
    QVERIFY(!isDark(image.pixel(150, 250)));
  }

  // A mark drawn at a cell's text origin is large, and lies inside its cell,
  // below and to the right of the origin, wherever it is put.
  void marksStayInsideTheirCell_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("cell");
    // Marks as characters: GCC at -O3 takes a string from such a list for a
    // possibly null "%s" argument.
    for (char mark : {'X', '0'}) {
      for (int cell : {1, 5, 9}) {
        QTest::addRow("%c in %d", mark, cell) << QString(QLatin1Char(mark)) << cell;
      }
    }
  }
  void marksStayInsideTheirCell() {
    QFETCH(QString, mark);
    QFETCH(int, cell);
    BoardCanvas canvas;
    canvas.setTextFont(QStringLiteral("Verdana"), 95);
    const Point origin = cellGeometry(cell).textOrigin;
    canvas.TextOut(origin.x, origin.y, mark);
    const QImage image = canvas.boardPixels();
    const Rect hit = cellGeometry(cell).hitArea;
    const QRect inside(hit.x1 + 1, hit.y1 + 1, 98, 98);
    const QRect drawn = darkBounds(image, image.rect());
    QVERIFY(!drawn.isEmpty());
    QVERIFY2(inside.contains(drawn), qPrintable(QStringLiteral("drawn at %1,%2 %3x%4")
                                                    .arg(drawn.x())
                                                    .arg(drawn.y())
                                                    .arg(drawn.width())
                                                    .arg(drawn.height())));
    QVERIFY(drawn.top() >= origin.y);
    QVERIFY(drawn.left() >= origin.x);
    // Readable across the room: at least half a cell tall.
    QVERIFY2(drawn.height() >= 50, qPrintable(QString::number(drawn.height())));
  }

  // The board keeps its own black on white under any colour scheme of the
  // desktop and any of Qt's styles (on the Windows platform also those Qt
  // picks on Windows, "windowsvista" and "windows11", which follows Windows'
  // dark mode): the marks are black on white, not in the palette's colours.
  void marksAreBlackUnderAnyPalette_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("mark");
    const QStringList styles = QStringList{"Fusion", "Windows"} + testing::windowsStyles();
    for (const QString& style : styles) {
      for (const char* scheme : {"light", "dark", "high contrast"}) {
        for (const char* mark : {"X", "0"}) {
          QTest::addRow("%s, %s, %s", qPrintable(style), scheme, mark)
              << style << QString::fromLatin1(scheme) << QString::fromLatin1(mark);
        }
      }
    }
  }
  void marksAreBlackUnderAnyPalette() {
    QFETCH(QString, style);
    QFETCH(QString, scheme);
    QFETCH(QString, mark);
    const testing::DesktopLook desktop(style, scheme == QLatin1String("dark"));
    if (scheme == QLatin1String("high contrast")) {
      QPalette highContrast;
      for (auto [role, color] : {std::pair{QPalette::Window, QColor(Qt::black)},
                                 {QPalette::WindowText, QColor(Qt::yellow)},
                                 {QPalette::Base, QColor(Qt::black)},
                                 {QPalette::Text, QColor(Qt::white)},
                                 {QPalette::Button, QColor(Qt::black)},
                                 {QPalette::ButtonText, QColor(Qt::yellow)}}) {
        highContrast.setColor(role, color);
      }
      QApplication::setPalette(highContrast);
    }
    QWidget window;
    auto* canvas = new BoardCanvas(&window);
    canvas->setTextFont(QStringLiteral("Verdana"), 95);
    const Point origin = cellGeometry(5).textOrigin;
    canvas->TextOut(origin.x, origin.y, mark);

    const QImage image = canvas->boardPixels();
    const Rect hit = cellGeometry(5).hitArea;
    int dark = 0;
    int light = 0;
    int pixels = 0;
    for (int y = hit.y1 + 1; y < hit.y2; ++y) {
      for (int x = hit.x1 + 1; x < hit.x2; ++x) {
        dark += isDark(image.pixel(x, y)) ? 1 : 0;
        light += qGray(image.pixel(x, y)) > 224 ? 1 : 0;
        ++pixels;
      }
    }
    // A mark's strokes cover several hundred pixels, on a white cell.
    QVERIFY2(dark >= 400, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
    QVERIFY2(light >= pixels / 2,
             qPrintable(QStringLiteral("%1 of %2 pixels white").arg(light).arg(pixels)));
  }

  // One picture pixel per device pixel: two per board pixel where CTest runs
  // this at a scale of 2 (tst_canvas_hidpi), else one.
  void pictureHasDeviceResolution() {
    BoardCanvas canvas;
    const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2") ? 2.0 : 1.0;
    QCOMPARE(canvas.picture().devicePixelRatio(), ratio);
    QCOMPARE(canvas.picture().size(), QSize(300, 300) * ratio);
    QCOMPARE(canvas.boardPixels().size(), QSize(300, 300));
  }
};

QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
