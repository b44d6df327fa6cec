// The board picture: the four drawing operations behave as the game relies on,
// also on a high-density screen (this test runs a second time at scale 2).
#include <QtTest>
#include <utility>

#include "BoardCanvas.h"
#include "BoardGeometry.h"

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
    canvas.setFont(QStringLiteral("Verdana"), 95);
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
  // desktop: the marks are black, not the palette's text colour.
  void marksAreBlackUnderAnyPalette_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QString>("mark");
    QPalette dark;
    for (auto [role, color] : {std::pair{QPalette::Window, QColor(0x2d, 0x2d, 0x2d)},
                               {QPalette::WindowText, QColor(0xee, 0xee, 0xee)},
                               {QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
                               {QPalette::Text, QColor(0xf0, 0xf0, 0xf0)},
                               {QPalette::Button, QColor(0x35, 0x35, 0x35)},
                               {QPalette::ButtonText, QColor(Qt::white)}}) {
      dark.setColor(role, color);
    }
    QPalette highContrast;
    for (auto [role, color] : {std::pair{QPalette::Window, QColor(Qt::black)},
                               {QPalette::WindowText, QColor(Qt::yellow)},
                               {QPalette::Base, QColor(Qt::black)},
                               {QPalette::Text, QColor(Qt::white)},
                               {QPalette::Button, QColor(Qt::black)},
                               {QPalette::ButtonText, QColor(Qt::yellow)}}) {
      highContrast.setColor(role, color);
    }
    const std::pair<const char*, QPalette> palettes[] = {
        {"default", QApplication::palette()}, {"dark", dark}, {"high contrast", highContrast}};
    for (const auto& [name, palette] : palettes) {
      for (const char* mark : {"X", "0"}) {
        QTest::addRow("%s, %s", name, mark) << palette << QString::fromLatin1(mark);
      }
    }
  }
  void marksAreBlackUnderAnyPalette() {
    QFETCH(QPalette, palette);
    QFETCH(QString, mark);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    QWidget window;
    window.setPalette(palette);
    auto* canvas = new BoardCanvas(&window);
    canvas->setFont(QStringLiteral("Verdana"), 95);
    const Point origin = cellGeometry(5).textOrigin;
    canvas->TextOut(origin.x, origin.y, mark);
    QApplication::setPalette(before);

    const QImage image = canvas->boardPixels();
    const Rect hit = cellGeometry(5).hitArea;
    int dark = 0;
    for (int y = hit.y1 + 1; y < hit.y2; ++y) {
      for (int x = hit.x1 + 1; x < hit.x2; ++x) {
        dark += isDark(image.pixel(x, y)) ? 1 : 0;
      }
    }
    // A mark's strokes cover several hundred pixels.
    QVERIFY2(dark >= 400, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
  }

  void pictureHasDeviceResolution() {
    BoardCanvas canvas;
    const qreal ratio = canvas.picture().devicePixelRatio();
    QCOMPARE(canvas.picture().width(), qRound(300 * ratio));
    QCOMPARE(ratio, std::max<qreal>(1.0, std::ceil(qApp->devicePixelRatio())));
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2")) {
      QCOMPARE(ratio, 2.0);
    }
  }
};

QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
