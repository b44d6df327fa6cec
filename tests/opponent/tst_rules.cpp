/*
 * Checks the computer's answer to a position as a table of boards, levels and draws. Each row
 * names the draws it wants instead of a tick: the test searches for a tick that gives them, then
 * plays the move with that tick fixed. The helpers turn one rule into a row per level and
 * admission, so a refused rule is checked by its fallback as well. Other tests pin the scaling of
 * random numbers, the number of tick reads in a move and the admission verdict itself.
 */
#include <QTest>

#include <vector>

#include "ComputerMove.h"
#include "Ticks.h"

using namespace vkn;
using vkn::testing::admittedAt;
using vkn::testing::firstTick;
using vkn::testing::FixedTick;

namespace {

enum Admission { Any = -1, NotAdmitted = 0, Admitted = 1 };

// Sets only the board and the level; the turn and Admitted stay as GameState builds them. The text
// is read from cell 1 to cell 9, so "X---0---X" has X on 1 and 9 and 0 on 5.
GameState position(const QString& board, int level) {
  GameState state;
  state.setBoard(board.toStdString());
  state.Level = static_cast<std::uint8_t>(level);
  return state;
}

// One row of the move table. `bound` > 0 asks for a tick whose draw below
// bound is `value`; `admittedAfter` is the Admitted the move must leave
// (-1: not checked).
void addMove(const char* name, const char* board, int level, Admission admission, int bound,
             int value, int expected, int admittedAfter) {
  const char* how = admission == Admitted ? "admitted" : admission == NotAdmitted ? "not" : "any";
  QTest::addRow("%s, level %d, %s, draw %d", name, level, how, value)
      << QString(board) << level << int(admission) << bound << value << expected << admittedAfter;
}

// A win or a block: it comes before the first admission draw, so no tick
// changes it and Admitted stays false.
void addUngated(const char* name, const char* board, int expected) {
  // Level 1 has no refused row: it admits at every draw, so the search would find no tick and the
  // row would fail. A bound of 0 leaves the pick out of the search, and the -1 then only shows in
  // the row's name.
  addMove(name, board, 1, Admitted, 0, -1, expected, 0);
  for (int level = 2; level <= 4; ++level) {
    addMove(name, board, level, Admitted, 0, -1, expected, 0);
    addMove(name, board, level, NotAdmitted, 0, -1, expected, 0);
  }
}

// A gated rule with a fixed answer, and what the table falls back to without it.
void addGated(const char* name, const char* board, int admittedCell, int fallback) {
  addMove(name, board, 1, Admitted, 0, -1, admittedCell, 1);
  for (int level = 2; level <= 4; ++level) {
    addMove(name, board, level, Admitted, 0, -1, admittedCell, 1);
    // The refused rows expect Admitted false, which also shows that no later admission draw in the
    // move turned it true.
    addMove(name, board, level, NotAdmitted, 0, -1, fallback, 0);
  }
}

// A gated rule that draws among `answers`. Level 1 shows every number; the
// others, whose admitting draws are the low ones, the first.
void addGatedDraw(const char* name, const char* board, const std::vector<int>& answers,
                  int fallback) {
  const int bound = static_cast<int>(answers.size());
  for (int value = 0; value < bound; ++value) {
    addMove(name, board, 1, Admitted, bound, value, answers[static_cast<std::size_t>(value)], 1);
  }
  for (int level = 2; level <= 4; ++level) {
    // Admission and pick come from the same tick, so a low admission draw forces a low pick. At
    // level 4, which admits below 40 of 101, a pick below 4 can only be 0 or 1; asking for 3 would
    // find no tick. Number 0 is within reach of each level.
    addMove(name, board, level, Admitted, bound, 0, answers[0], 1);
    addMove(name, board, level, NotAdmitted, 0, -1, fallback, 0);
  }
}

}  // namespace

class RulesTest : public QObject {
  Q_OBJECT

 private slots:
  void drawBelow_data();
  void drawBelow();
  void scaleBelowKeepsTheUpperBits();
  void moves_data();
  void moves();
  void drawsPerMove_data();
  void drawsPerMove();
  void thresholdIsStrict();
  void unknownLevelKeepsAdmitted();
};

// First outputs of MT19937 from the reference generator's own seeding.
void RulesTest::drawBelow_data() {
  QTest::addColumn<uint>("seed");
  QTest::addColumn<uint>("firstOutput");
  QTest::addColumn<int>("n");
  QTest::addColumn<int>("draw");
  // The draw is the output's share of 2^32 times n, rounded down: 3499211612 is about 0.8147 of
  // the range, so 101 gives 82.29, hence 82, and 4 gives 3.26, hence 3.
  QTest::newRow("default seed, 101") << 5489u << 3499211612u << 101 << 82;
  QTest::newRow("default seed, 4") << 5489u << 3499211612u << 4 << 3;
  QTest::newRow("seed 1, 101") << 1u << 1791095845u << 101 << 42;
  QTest::newRow("seed 1, 5") << 1u << 1791095845u << 5 << 2;
  QTest::newRow("seed 0, 101") << 0u << 2357136044u << 101 << 55;
  QTest::newRow("seed 0, 3") << 0u << 2357136044u << 3 << 1;
  QTest::newRow("seed 0, 1") << 0u << 2357136044u << 1 << 0;
}

void RulesTest::drawBelow() {
  QFETCH(uint, seed);
  QFETCH(uint, firstOutput);
  QFETCH(int, n);
  QFETCH(int, draw);
  QCOMPARE(FirstOutput(seed), firstOutput);
  QCOMPARE(DrawBelow(n, seed), draw);
}

void RulesTest::scaleBelowKeepsTheUpperBits() {
  // The result is the upper word of the 64-bit product: 4 * 0x7FFFFFFF is 0x1FFFFFFFC, giving 1,
  // and one step further is 0x200000000, giving 2. The largest output still stays below n.
  QCOMPARE(ScaleBelow(101, 0), 0);
  QCOMPARE(ScaleBelow(101, 0xFFFFFFFFu), 100);
  QCOMPARE(ScaleBelow(4, 0x7FFFFFFFu), 1);
  QCOMPARE(ScaleBelow(4, 0x80000000u), 2);
}

void RulesTest::moves_data() {
  QTest::addColumn<QString>("board");
  QTest::addColumn<int>("level");
  QTest::addColumn<int>("admission");
  QTest::addColumn<int>("bound");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("expected");
  QTest::addColumn<int>("admittedAfter");

  const std::vector<int> openings = {5, 1, 3, 7, 9};
  for (int level = 1; level <= 4; ++level) {
    for (int value = 0; value < 5; ++value) {
      // No gated rule fits an empty board, so admission is left open and only the opening's own
      // draw matters: draw 0 gives cell 5, draw 3 gives cell 7.
      addMove("empty board", "---------", level, Any, 5, value,
              openings[static_cast<std::size_t>(value)], -1);
    }
  }
  const std::vector<int> corners = {1, 3, 7, 9};
  for (const int level : {1, 4}) {
    for (int value = 0; value < 4; ++value) {
      addMove("X alone on 5", "----X----", level, Any, 4, value,
              corners[static_cast<std::size_t>(value)], -1);
    }
    addMove("X alone on 1", "X--------", level, Any, 0, -1, 5, -1);
    addMove("X alone on 2", "-X-------", level, Any, 0, -1, 5, -1);
    addMove("X alone on 9", "--------X", level, Any, 0, -1, 5, -1);
  }

  // 0 wins on 3 while X threatens 6, so an answer of 6 would mean that blocking came first.
  addUngated("win before block", "00-XX----", 3);
  addUngated("first of several wins", "00-XX-00-", 3);
  addUngated("block", "XX--0----", 3);

  // In the gated rows the fallback is the centre if it is free, otherwise the lowest free cell: 2
  // here, 1 in the next row.
  addGatedDraw("opposite corners 1 and 9", "X---0---X", {2, 4, 6, 8}, 2);
  addGatedDraw("opposite corners 3 and 7", "--X-0-X--", {2, 4, 6, 8}, 1);
  addGatedDraw("centre after corner 1", "0---X----", {6, 9, 8}, 2);
  addGated("blocked diagonal, second alternative", "-X0-0-X--", 9, 1);
  addGated("blocked diagonal, 6 not asked", "-X0-0XX--", 9, 1);
  // Cell 3 gives 0 two open lines at once, 1-2-3 and 3-6-9.
  addGated("own fork, pattern a", "0--XX0---", 3, 2);
  addGated("own fork, pattern c", "-0--X--X0", 3, 1);
  addGated("opponent's fork corner", "-X--0X---", 3, 1);
  // Both of the player's fork corners are open: the table's order picks 3.
  addGated("opponent's fork corners 3 and 9", "X--00XX--", 3, 2);
  // Its own fork comes before blocking the player's: both are open here.
  addGated("own fork before the opponent's", "-0-0-X-X-", 1, 5);
  addGated("opponent's diagonal", "X---X---0", 3, 2);

  // Cell 0 means that no mark is placed. Admitted still carries the last verdict, true in these
  // rows and false in the level 3 row.
  for (const int level : {1, 2, 4}) {
    addMove("full board", "X0XX000XX", level, Admitted, 0, -1, 0, 1);
  }
  addMove("full board", "X0XX000XX", 3, NotAdmitted, 0, -1, 0, 0);
}

void RulesTest::moves() {
  QFETCH(QString, board);
  QFETCH(int, level);
  QFETCH(int, admission);
  QFETCH(int, bound);
  QFETCH(int, value);
  QFETCH(int, expected);
  QFETCH(int, admittedAfter);

  // Both conditions must hold for one tick, since the move below reads that same tick for each of
  // its draws.
  const auto tick = firstTick([&](std::uint32_t t) {
    return (admission == Any || admittedAt(level, t) == (admission == Admitted)) &&
           (bound == 0 || DrawBelow(bound, t) == value);
  });
  QVERIFY2(tick.has_value(), "no tick gives these draws");

  const GameState state = position(board, level);
  ComputerMove move([t = *tick] { return t; });
  const ComputerChoice choice = move.reciprocalmove(state);
  QCOMPARE(choice.cell, expected);
  // RandomPick holds the last draw made. With a bound of 0 that could be an admission draw, so it
  // isn't compared.
  if (bound != 0) {
    QCOMPARE(move.RandomPick(), value);
  }
  if (admittedAfter >= 0) {
    QCOMPARE(choice.admitted, admittedAfter == 1);
  }
}

// Every gated rule that is reached draws its own admission first, whatever
// the board, so the number of tick reads tells how far the table went.
void RulesTest::drawsPerMove_data() {
  QTest::addColumn<QString>("board");
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("admitted");
  QTest::addColumn<int>("reads");
  // A full pass makes 20 admission draws; a pick adds one. The corners rule stops after 1 + 1
  // reads, the centre rule after 17 + 1, and the empty board needs 20 + 1.
  QTest::newRow("win: no draw") << "00-XX----" << 1 << true << 0;
  QTest::newRow("first gated rule applies") << "X---0---X" << 1 << true << 2;
  QTest::newRow("first gated rule refused") << "X---0---X" << 4 << false << 20;
  QTest::newRow("last gated rule applies") << "0---X----" << 3 << true << 18;
  QTest::newRow("fixed first answer, no draw") << "-X-------" << 2 << true << 20;
  QTest::newRow("empty board") << "---------" << 2 << false << 21;
  QTest::newRow("full board") << "X0XX000XX" << 1 << true << 20;
}

void RulesTest::drawsPerMove() {
  QFETCH(QString, board);
  QFETCH(int, level);
  QFETCH(bool, admitted);
  QFETCH(int, reads);

  const auto tick = firstTick([&](std::uint32_t t) { return admittedAt(level, t) == admitted; });
  QVERIFY(tick.has_value());
  FixedTick source{*tick};
  ComputerMove move(source.source());
  GameState state = position(board, level);
  move.reciprocalmove(state);
  QCOMPARE(source.reads, reads);
}

// Tick 0 draws exactly 55: not below level 2's threshold, below level 3's.
void RulesTest::thresholdIsStrict() {
  QCOMPARE(DrawBelow(101, 0), 55);
  for (const auto& [level, admitted] : {std::pair{2, false}, std::pair{3, true}}) {
    GameState state = position("X---0---X", level);
    ComputerMove move([] { return 0u; });
    // Asks for the verdict directly, without a move, so 55 is the only draw made.
    QCOMPARE(move.admission(state), admitted);
    QCOMPARE(move.RandomPick(), 55);
  }
}

void RulesTest::unknownLevelKeepsAdmitted() {
  // Both starting values are needed: with one alone, a fixed verdict could pass. The draw is still
  // made, as RandomPick shows.
  for (const bool admitted : {false, true}) {
    GameState state = position("---------", 0);
    state.Admitted = admitted;
    ComputerMove move([] { return 7u; });
    QCOMPARE(move.admission(state), admitted);
    QCOMPARE(move.RandomPick(), DrawBelow(101, 7));
  }
}

QTEST_APPLESS_MAIN(RulesTest)
#include "tst_rules.moc"
