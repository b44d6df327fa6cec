/*
 * Checks computed playing strengths against fixed expectations. The rows are measured once, before
 * the first test, and the tests then look them up by level and by who moves first. They check
 * which levels can be beaten at all, a few figures to twelve decimal places, and how the levels
 * rank against each other.
 */
#include <QTest>

#include <vector>

#include "Strength.h"

using namespace vkn::strength;
using vkn::FirstMover;

namespace {

// The result refers into `rows`, so it holds only while that vector is left unchanged. A missing
// row throws, so a test cannot go on with the wrong figures.
const Strength& find(const std::vector<Strength>& rows, int level, FirstMover firstMover) {
  for (const Strength& row : rows) {
    if (row.level == level && row.firstMover == firstMover) {
      return row;
    }
  }
  throw std::out_of_range("no such row");
}

}  // namespace

// Pins the published strength figures: a change to the rule table, the
// thresholds or the draws shows up here first.
class StrengthTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void beatable_data();
  void beatable();
  void exactFigures_data();
  void exactFigures();
  void moreAdmissionsMakeAStrongerCharacter();

 private:
  std::vector<Strength> rows_;
};

// Qt Test calls this slot before the other tests; they only read rows_ afterwards.
void StrengthTest::initTestCase() {
  rows_ = measureAll();
}

void StrengthTest::beatable_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("beatable");
  QTest::newRow("Пухтик") << 1 << false;
  QTest::newRow("Тигрёша") << 2 << true;
  QTest::newRow("Лёва") << 3 << true;
  QTest::newRow("Ляля") << 4 << true;
}

void StrengthTest::beatable() {
  QFETCH(int, level);
  QFETCH(bool, beatable);
  for (const FirstMover firstMover : {FirstMover::Player1, FirstMover::Player2}) {
    const Strength& row = find(rows_, level, firstMover);
    // Only zero or not zero matters here; how large the chance is gets checked in exactFigures()
    // for chosen rows.
    QCOMPARE(!row.bestBeatChance.isZero(), beatable);
    // Whoever cannot be beaten at all never loses to chance either.
    if (!beatable) {
      QVERIFY(row.versusRandom.computerLoses.isZero());
    }
  }
}

// Cross-checked against an independent computation with exact fractions.
void StrengthTest::exactFigures_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("playerFirst");
  QTest::addColumn<QString>("figure");
  QTest::addColumn<QString>("percent");
  // 978061859 / 2^31
  QTest::newRow("Тигрёша, best beat") << 2 << true << "best"
                                      << "45.544554432854";
  QTest::newRow("Лёва, computer first, best beat") << 3 << false << "best"
                                                   << "5.539326212229";
  QTest::newRow("Ляля, computer first, best beat") << 4 << false << "best"
                                                   << "12.079207931719";
  // 1621 / 1890
  QTest::newRow("Пухтик, random player, wins") << 1 << true << "wins"
                                               << "85.767195767196";
  QTest::newRow("Ляля, computer first, random player, loses") << 4 << false << "loses"
                                                              << "0.031456270656";
}

void StrengthTest::exactFigures() {
  QFETCH(int, level);
  QFETCH(bool, playerFirst);
  QFETCH(QString, figure);
  QFETCH(QString, percent);
  const Strength& row = find(rows_, level, playerFirst ? FirstMover::Player1 : FirstMover::Player2);
  // Any figure other than "best" and "wins" is read as "loses", so a misspelt name in the table
  // would pick that one.
  const Chance& chance = figure == "best"   ? row.bestBeatChance
                         : figure == "wins" ? row.versusRandom.computerWins
                                            : row.versusRandom.computerLoses;
  // The texts are compared, so the last decimal counts: 1621 / 1890 is 85.767195767195767...
  // percent, which rounded to twelve places ends in 196.
  QCOMPARE(QString::fromStdString(chance.percent(12)), percent);
}

// Level 3 is admitted most often after level 1, level 4 least often.
void StrengthTest::moreAdmissionsMakeAStrongerCharacter() {
  // The strict comparisons chain to 1 < 3 < 2 < 4, so equal chances fail too. With the computer
  // first, levels 3 and 4 stand at about 5.5 and 12.1 percent in the table above, and level 2 has
  // to lie between them.
  for (const FirstMover firstMover : {FirstMover::Player1, FirstMover::Player2}) {
    QVERIFY(find(rows_, 1, firstMover).bestBeatChance < find(rows_, 3, firstMover).bestBeatChance);
    QVERIFY(find(rows_, 3, firstMover).bestBeatChance < find(rows_, 2, firstMover).bestBeatChance);
    QVERIFY(find(rows_, 2, firstMover).bestBeatChance < find(rows_, 4, firstMover).bestBeatChance);
  }
}

// The tests only compute, so no application object is created.
QTEST_APPLESS_MAIN(StrengthTest)
#include "tst_strength.moc"
