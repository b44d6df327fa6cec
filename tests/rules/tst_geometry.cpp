// Board geometry and outcome rules: which point hits which cell, what the
// clearing rectangles leave standing, and which lines a board completes.
#include <QtTest>

#include "BoardGeometry.h"
#include "WinLines.h"

using namespace vkn;

class GeometryTest : public QObject {
  Q_OBJECT
 private slots:
  void hitAreas_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("cell");
    QTest::newRow("vertical grid line") << 100 << 50 << 0;
    QTest::newRow("horizontal grid line") << 50 << 200 << 0;
    QTest::newRow("top-left corner") << 0 << 0 << 0;
    QTest::newRow("right border") << 300 << 150 << 0;
    QTest::newRow("left border") << 0 << 50 << 0;
    QTest::newRow("top border") << 50 << 0 << 0;
    QTest::newRow("grid crossing") << 200 << 200 << 0;
    // A point past the border gives 0 like a grid line, not the nearest cell.
    QTest::newRow("outside") << 301 << 50 << 0;
    QTest::newRow("just inside cell 1") << 1 << 1 << 1;
    QTest::newRow("far corner of cell 1") << 99 << 99 << 1;
    QTest::newRow("just inside cell 9") << 299 << 299 << 9;
    // Cells are numbered row by row: x 101 is in the second column and y 99 in the first row,
    // hence cell 2, while (1, 201) opens the third row with cell 7.
    QTest::newRow("cell 2") << 101 << 99 << 2;
    QTest::newRow("cell 6") << 250 << 150 << 6;
    QTest::newRow("cell 7") << 1 << 201 << 7;
  }
  void hitAreas() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, cell);
    QCOMPARE(cellAt(x, y), cell);
  }

  // Together the clearing rectangles blank every pixel row and column except
  // those at and next to the frame and the grid lines.
  void clearingLeavesFrameAndGrid() {
    bool cleared[BoardSize] = {};
    for (int cell = 1; cell <= 3; ++cell) {
      const Rect r = cellGeometry(cell).clearing;
      for (int x = r.x1; x < r.x2; ++x) {
        cleared[x] = true;
      }
    }
    QList<int> untouched;
    for (int x = 0; x < BoardSize; ++x) {
      if (!cleared[x]) {
        untouched.append(x);
      }
    }
    QCOMPARE(untouched, (QList<int>{0, 99, 100, 199, 200, 299}));
  }

  // Each cell's geometry as the board's table gives it, row by row: a cell
  // off the diagonal tells a row from a column.
  void cells_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<QRect>("hitArea");  // its bounds, both excluded
    QTest::addColumn<QPoint>("textOrigin");
    QTest::addColumn<QRect>("clearing");
    const auto corners = [](int x1, int y1, int x2, int y2) {
      return QRect(QPoint(x1, y1), QPoint(x2, y2));
    };
    QTest::newRow("1") << 1 << corners(0, 0, 100, 100) << QPoint(25, 3) << corners(1, 1, 99, 99);
    QTest::newRow("2") << 2 << corners(100, 0, 200, 100) << QPoint(125, 3)
                       << corners(101, 1, 199, 99);
    QTest::newRow("3") << 3 << corners(200, 0, 300, 100) << QPoint(225, 3)
                       << corners(201, 1, 299, 99);
    QTest::newRow("4") << 4 << corners(0, 100, 100, 200) << QPoint(25, 103)
                       << corners(1, 101, 99, 199);
    QTest::newRow("5") << 5 << corners(100, 100, 200, 200) << QPoint(125, 103)
                       << corners(101, 101, 199, 199);
    QTest::newRow("6") << 6 << corners(200, 100, 300, 200) << QPoint(225, 103)
                       << corners(201, 101, 299, 199);
    QTest::newRow("7") << 7 << corners(0, 200, 100, 300) << QPoint(25, 203)
                       << corners(1, 201, 99, 299);
    QTest::newRow("8") << 8 << corners(100, 200, 200, 300) << QPoint(125, 203)
                       << corners(101, 201, 199, 299);
    QTest::newRow("9") << 9 << corners(200, 200, 300, 300) << QPoint(225, 203)
                       << corners(201, 201, 299, 299);
  }
  void cells() {
    QFETCH(int, cell);
    QFETCH(QRect, hitArea);
    QFETCH(QPoint, textOrigin);
    QFETCH(QRect, clearing);
    const CellGeometry geometry = cellGeometry(cell);
    const auto corners = [](const Rect& r) {
      return QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2));
    };
    QCOMPARE(corners(geometry.hitArea), hitArea);
    QCOMPARE(QPoint(geometry.textOrigin.x, geometry.textOrigin.y), textOrigin);
    QCOMPARE(corners(geometry.clearing), clearing);
  }

  // The one rule of a round's end: its result and its completed lines.
  void roundEnd_data() {
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("lines");  // index into the table, in order
    QTest::addColumn<QList<int>>("players");
    QTest::newRow("none") << "XX0-0----" << 0 << QList<int>{} << QList<int>{};
    QTest::newRow("middle column") << "0X--X--X0" << 1 << QList<int>{4} << QList<int>{1};
    QTest::newRow("anti-diagonal by 0") << "X-0X0-0-X" << 2 << QList<int>{7} << QList<int>{2};
    QTest::newRow("full board with two lines: a win, never a draw")
        << "XXXX00X00" << 1 << QList<int>{0, 3} << QList<int>{1, 1};
    QTest::newRow("full board, no line") << "X0XX0X0X0" << 3 << QList<int>{} << QList<int>{};
    // Play never gets here: the last line in table order decides.
    QTest::newRow("both marks, 0 last") << "XXX000---" << 2 << QList<int>{0, 1} << QList<int>{1, 2};
    QTest::newRow("both marks, X last") << "000XXX---" << 1 << QList<int>{0, 1} << QList<int>{2, 1};
  }
  void roundEnd() {
    QFETCH(QString, board);
    QFETCH(int, result);
    QFETCH(QList<int>, lines);
    QFETCH(QList<int>, players);
    GameState state;
    state.setBoard(board.toStdString());
    const RoundEnd end = vkn::roundEnd(state);
    QCOMPARE(static_cast<int>(end.result), result);
    QList<int> foundLines;
    QList<int> foundPlayers;
    for (const CompletedLine& done : end.lines) {
      foundLines.append(static_cast<int>(done.line - WinLines.data()));
      foundPlayers.append(playerOf(done.mark));
    }
    QCOMPARE(foundLines, lines);
    QCOMPARE(foundPlayers, players);
  }
};

QTEST_APPLESS_MAIN(GeometryTest)
#include "tst_geometry.moc"
