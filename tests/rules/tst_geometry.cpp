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
    QTest::newRow("outside") << 301 << 50 << 0;
    QTest::newRow("just inside cell 1") << 1 << 1 << 1;
    QTest::newRow("far corner of cell 1") << 99 << 99 << 1;
    QTest::newRow("just inside cell 9") << 299 << 299 << 9;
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
    QCOMPARE(cellGeometry(5).textOrigin.x, 125);
    QCOMPARE(cellGeometry(5).textOrigin.y, 103);
    QCOMPARE(cellGeometry(9).textOrigin.x, 225);
    QCOMPARE(cellGeometry(9).textOrigin.y, 203);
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
