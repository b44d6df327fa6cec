#include <QTest>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "ComputerMove.h"
#include "MoveCounts.h"
#include "Ticks.h"
#include "WinLines.h"

using namespace vkn;
using vkn::testing::admittedAt;
using vkn::testing::firstTick;

namespace {

using Cells = std::set<int>;

// Every board of real play: X and 0 alternate from the empty board, with
// either first, and a completed line ends the round.
struct Reachable {
  std::set<std::string> computerToMove;
  std::set<std::string> full;
};

void explore(GameState& state, Reachable& found) {
  const RoundEnd end = roundEnd(state);
  if (!end.lines.empty()) {
    return;
  }
  if (end.result == RoundResult::Draw) {
    found.full.insert(state.boardText());
    return;
  }
  if (!state.Player1Turn) {
    found.computerToMove.insert(state.boardText());
  }
  for (int cell = 1; cell <= 9; ++cell) {
    if (!state.Occupied[cell]) {
      GameState next = state;
      next.placeMark(cell, state.Player1Turn ? Mark1 : Mark2);
      explore(next, found);
    }
  }
}

Reachable reachable() {
  Reachable found;
  for (const bool playerFirst : {true, false}) {
    GameState start;
    start.Player1Turn = playerFirst;
    explore(start, found);
  }
  return found;
}

// A tick whose admission draw every character accepts and one that levels 2
// to 4 all refuse.
std::vector<std::uint32_t> sweepTicks() {
  const auto thresholds = std::ranges::minmax(DefaultLevelThresholds);
  const std::int32_t lowest = thresholds.min;
  const std::int32_t highest = thresholds.max;
  const auto low = firstTick([&](std::uint32_t t) { return DrawBelow(101, t) < lowest; });
  const auto high = firstTick([&](std::uint32_t t) { return DrawBelow(101, t) >= highest; });
  return {low.value(), high.value()};
}

}  // namespace

class SweepTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void everyMoveChoosesAFreeCell();
  void everyOutputGivesAFreeCell();
  void fullBoardPlacesNothing();
  void answersOfOnePosition_data();
  void answersOfOnePosition();

 private:
  Reachable boards_;
};

void SweepTest::initTestCase() {
  boards_ = reachable();
  // 0's turn with the same count of marks (0 first) or one X more (X first).
  QVERIFY(boards_.computerToMove.contains("---------"));
  QVERIFY(boards_.computerToMove.contains("----X----"));
  QVERIFY(!boards_.computerToMove.contains("XXX00----"));
  QVERIFY(!boards_.full.empty());
}

// Through the game's own tick path: a fixed tick per move, and a tick that
// moves on between draws, as when the millisecond changes inside a move.
void SweepTest::everyMoveChoosesAFreeCell() {
  for (int level = 1; level <= 4; ++level) {
    const std::vector<std::uint32_t> ticks = sweepTicks();
    for (const std::string& board : boards_.computerToMove) {
      for (std::size_t i = 0; i <= ticks.size(); ++i) {
        std::uint32_t tick = i < ticks.size() ? ticks[i] : 0;
        const bool moving = i == ticks.size();
        GameState state;
        state.setBoard(board);
        state.Player1Turn = false;
        state.Level = static_cast<std::uint8_t>(level);
        ComputerMove move([&] { return moving ? tick++ : tick; });
        const int cell = move.reciprocalmove(state).cell;
        QVERIFY2(cell >= 1 && cell <= 9 && !state.Occupied[cell], board.c_str());
      }
    }
  }
}

// Over all 2^32 outputs, every piece of the range answers with a free cell.
void SweepTest::everyOutputGivesAFreeCell() {
  for (int level = 1; level <= 4; ++level) {
    for (const std::string& board : boards_.computerToMove) {
      GameState state;
      state.setBoard(board);
      state.Level = static_cast<std::uint8_t>(level);
      const strength::MoveCounts counts = strength::countMoves(state);
      std::uint64_t total = 0;
      for (int cell = 0; cell <= 9; ++cell) {
        const std::uint64_t count = counts[static_cast<std::size_t>(cell)];
        total += count;
        QVERIFY2(count == 0 || (cell != 0 && !state.Occupied[cell]), board.c_str());
      }
      QCOMPARE(total, strength::kOutputs);
    }
  }
}

// Nothing applies, but the twenty admission draws still run.
void SweepTest::fullBoardPlacesNothing() {
  for (int level = 1; level <= 4; ++level) {
    for (const std::uint32_t tick : sweepTicks()) {
      for (const std::string& board : boards_.full) {
        for (const bool turn : {true, false}) {
          GameState state;
          state.setBoard(board);
          state.Level = static_cast<std::uint8_t>(level);
          state.Player1Turn = turn;
          state.Admitted = !admittedAt(level, tick);
          ComputerMove move([tick] { return tick; });
          const ComputerChoice choice = move.reciprocalmove(state);
          QCOMPARE(choice.cell, 0);
          QCOMPARE(choice.admitted, admittedAt(level, tick));
          QCOMPARE(move.RandomPick(), DrawBelow(101, tick));
        }
      }
    }
  }
}

// All draws of a move read one tick, so a gated rule's own draw comes from the
// same x that admitted it: a character's answers are limited by its threshold.
// Checked through the tick path on a run of ticks and exactly over every x.
void SweepTest::answersOfOnePosition_data() {
  QTest::addColumn<QString>("board");
  QTest::addColumn<int>("level");
  QTest::addColumn<uint>("ticks");
  QTest::addColumn<Cells>("answers");

  QTest::newRow("level 4 at 1, 9: only 2 or 4") << "X---0---X" << 4 << 20000u << Cells{2, 4};
  QTest::newRow("level 1 at 3, 7: never 1") << "--X-0-X--" << 1 << 20000u << Cells{2, 4, 6, 8};
  QTest::newRow("corners, level 1") << "X---0---X" << 1 << 2000u << Cells{2, 4, 6, 8};
  QTest::newRow("corners, level 2") << "X---0---X" << 2 << 2000u << Cells{2, 4, 6};
  QTest::newRow("corners, level 3") << "X---0---X" << 3 << 2000u << Cells{2, 4, 6};
  // Refused, the centre answers fall back to cell 2.
  QTest::newRow("centre, level 1") << "0---X----" << 1 << 2000u << Cells{6, 9, 8};
  QTest::newRow("centre, level 2") << "0---X----" << 2 << 2000u << Cells{6, 9, 2};
  QTest::newRow("centre, level 3") << "0---X----" << 3 << 2000u << Cells{6, 9, 8, 2};
  QTest::newRow("centre, level 4") << "0---X----" << 4 << 2000u << Cells{6, 9, 2};
}

void SweepTest::answersOfOnePosition() {
  QFETCH(QString, board);
  QFETCH(int, level);
  QFETCH(uint, ticks);
  QFETCH(Cells, answers);

  GameState start;
  start.setBoard(board.toStdString());
  start.Level = static_cast<std::uint8_t>(level);

  Cells seen;
  for (std::uint32_t tick = 0; tick < ticks; ++tick) {
    ComputerMove move([tick] { return tick; });
    const int cell = move.reciprocalmove(start).cell;
    if (!answers.contains(cell)) {
      QFAIL(qPrintable(QStringLiteral("tick %1 answers %2").arg(tick).arg(cell)));
    }
    seen.insert(cell);
  }
  QCOMPARE(seen, answers);

  const strength::MoveCounts counts = strength::countMoves(start);
  Cells everyOutput;
  for (int cell = 0; cell <= 9; ++cell) {
    if (counts[static_cast<std::size_t>(cell)] != 0) {
      everyOutput.insert(cell);
    }
  }
  QCOMPARE(everyOutput, answers);
}

QTEST_APPLESS_MAIN(SweepTest)
#include "tst_sweep.moc"
