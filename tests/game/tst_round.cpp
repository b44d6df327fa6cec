// The round on its own, without a window: moves, the computer's answers, the
// end of a round and the next one, and the settings' restarts, each seen as
// what the round asked of the window (its host), the desktop and the board's
// canvas, in order.
#include <QtTest>

#include "FakeDesktop.h"
#include "Game.h"
#include "GameTestAccess.h"
#include "WinLines.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

// Every step the round takes outside itself, as a line of text.
struct Log {
  QStringList lines;
  void add(const QString& line) { lines.append(line); }
};

// The board's canvas: marks by cell ("X 5"), strokes by line ("stroke
// 2-5-8"), the nine cells blanked in order ("cleared"); anything else by its
// coordinates.
class FakeCanvas final : public Canvas {
 public:
  explicit FakeCanvas(Log& log) : log_(log) {}

  void setPenWidth(int width) override { log_.add(QStringLiteral("pen %1").arg(width)); }
  void setTextFont(const QString& family, int cellHeight) override {
    log_.add(QStringLiteral("font %1 %2").arg(family).arg(cellHeight));
  }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    log_.add(QStringLiteral("rectangle %1").arg(corners(x1, y1, x2, y2)));
  }
  void Line(int x1, int y1, int x2, int y2) override {
    for (const WinLine& line : WinLines) {
      if (line.strokeFrom.x == x1 && line.strokeFrom.y == y1 && line.strokeTo.x == x2 &&
          line.strokeTo.y == y2) {
        log_.add(QStringLiteral("stroke %1-%2-%3")
                     .arg(line.cells[0])
                     .arg(line.cells[1])
                     .arg(line.cells[2]));
        return;
      }
    }
    log_.add(QStringLiteral("line %1").arg(corners(x1, y1, x2, y2)));
  }
  void FillRect(int x1, int y1, int x2, int y2) override {
    log_.add(QStringLiteral("fill %1").arg(corners(x1, y1, x2, y2)));
    // The nine clearing rectangles, cells 1 to 9 in order, are one step.
    QStringList& lines = log_.lines;
    if (lines.size() < 9) {
      return;
    }
    for (int cell = 1; cell <= 9; ++cell) {
      const Rect r = cellGeometry(cell).clearing;
      if (lines[lines.size() - 10 + cell] !=
          QStringLiteral("fill %1").arg(corners(r.x1, r.y1, r.x2, r.y2))) {
        return;
      }
    }
    lines.remove(lines.size() - 9, 9);
    lines.append(QStringLiteral("cleared"));
  }
  void TextOut(int x, int y, const QString& text) override {
    for (int cell = 1; cell <= 9; ++cell) {
      if (cellGeometry(cell).textOrigin.x == x && cellGeometry(cell).textOrigin.y == y) {
        log_.add(QStringLiteral("%1 %2").arg(text).arg(cell));
        return;
      }
    }
    log_.add(QStringLiteral("text %1 at %2,%3").arg(text).arg(x).arg(y));
  }

 private:
  static QString corners(int x1, int y1, int x2, int y2) {
    return QStringLiteral("%1,%2-%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
  }

  Log& log_;
};

// The window around the board: the names it holds, and what it was asked.
class FakeHost final : public GameHost {
 public:
  explicit FakeHost(Log& log) : log_(log) {}

  QString playerName(int player) const override { return names[player - 1]; }
  void showScore(const QString& text) override { log_.add(QStringLiteral("score ") + text); }
  void showSetting(Setting changed) override {
    const char* const settings[] = {"first mover", "opponent", "character"};
    log_.add(QStringLiteral("show ") + QLatin1String(settings[static_cast<int>(changed)]));
  }
  void SaveRecords() override {
    log_.add(QStringLiteral("save %1").arg(static_cast<int>(game->state().Outcome)));
  }
  void Refresh() override { log_.add(QStringLiteral("refresh")); }
  QWidget* messageParent() override { return nullptr; }

  QStringList names = {QStringLiteral("Игрок 1"), QStringLiteral("Игрок 2")};
  const Game* game = nullptr;

 private:
  Log& log_;
};

// A round with its doubles, the board drawn and the defaults set.
struct Round {
  Round() {
    desktop.onPause = [this](int ms) { log.add(QStringLiteral("pause %1").arg(ms)); };
    desktop.onMessage = [this](const QString& text) { log.add(QStringLiteral("message ") + text); };
    host.game = &game;
    game.FormCreate();
  }

  void click(int cell) {
    const Rect area = cellGeometry(cell).hitArea;
    game.Image3MouseDown(Qt::LeftButton, Qt::NoModifier, (area.x1 + area.x2) / 2,
                         (area.y1 + area.y2) / 2);
  }

  // One step of a setting up: "computer", "friend", "level N", "first 1",
  // "first 2", "first neither", "first both", "names A|B", "tick N", or
  // "position X0-..." (player 1 to move).
  void set(const QString& step) {
    const QString value = step.section(QLatin1Char(' '), 1);
    if (step == QLatin1String("computer")) {
      game.playAgainstComputer();
    } else if (step == QLatin1String("friend")) {
      game.playAgainstFriend();
    } else if (step.startsWith(QLatin1String("level "))) {
      game.chooseLevel(value.toInt());
    } else if (step.startsWith(QLatin1String("first "))) {
      const FirstMover mover = value == QLatin1String("1")         ? FirstMover::Player1
                               : value == QLatin1String("2")       ? FirstMover::Player2
                               : value == QLatin1String("neither") ? FirstMover::Neither
                                                                   : FirstMover::Both;
      game.chooseFirstMover(mover);
    } else if (step.startsWith(QLatin1String("names "))) {
      host.names = value.split(QLatin1Char('|'));
    } else if (step.startsWith(QLatin1String("position "))) {
      GameTestAccess::setPosition(game, value.toStdString(), true);
    } else if (step.startsWith(QLatin1String("tick "))) {
      desktop.tick = value.toUInt();
    } else {
      QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
    }
  }

  Log log;
  FakeDesktop desktop;
  FakeCanvas canvas{log};
  FakeHost host{log};
  Game game{host, canvas, desktop};
};

// A tick whose draws pass `accept`.
std::uint32_t tickWhere(const std::function<bool(std::uint32_t)>& accept) {
  for (std::uint32_t tick = 0;; ++tick) {
    if (accept(tick)) {
      return tick;
    }
  }
}

QString tickOpeningAt5() {
  // Nothing comes before the opening of an empty board but the admission
  // draws (level 1 admits every one); of its five cells, cell 5 is draw 0.
  return QStringLiteral("tick %1").arg(
      tickWhere([](std::uint32_t t) { return DrawBelow(5, t) == 0; }));
}

}  // namespace

class RoundTest : public QObject {
  Q_OBJECT
 private slots:
  // The empty board, in the order its steps are drawn, and the defaults.
  void formCreateDrawsTheEmptyBoard() {
    Log log;
    FakeDesktop desktop;
    FakeCanvas canvas(log);
    FakeHost host(log);
    Game game(host, canvas, desktop);
    game.FormCreate();
    QCOMPARE(log.lines, (QStringList{"pen 2", "rectangle 0,0-300,300", "line 100,0-100,300",
                                     "line 200,0-200,300", "line 0,100-300,100",
                                     "line 0,200-300,200", "pen 5", "font Verdana 95"}));
    const GameState& state = game.state();
    QCOMPARE(state.boardText(), std::string("---------"));
    QVERIFY(state.Player1Turn && state.FriendMode && !state.Admitted);
    QCOMPARE(state.Level, 1);
    QCOMPARE(state.firstMover, FirstMover::Player1);
    QCOMPARE(state.Outcome, RoundResult::None);
    QCOMPARE(state.Score1 + state.Score2, 0);
  }

  void rounds_data() {
    QTest::addColumn<QStringList>("settings");  // made before the moves, not logged
    QTest::addColumn<QList<int>>("moves");      // clicks at the cells' centres
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("board");  // after the moves
    QTest::addColumn<bool>("player1Turn");

    // What a completed line sets off: its stroke, the window repainted at
    // once, the pause and the message.
    const auto won = [](const char* line, const QString& name) {
      return QStringList{QStringLiteral("stroke ") + QLatin1String(line), "refresh", "pause 2000",
                         QStringLiteral("message Ура победил ") + name};
    };
    // The next round: the result booked, the score shown after a win, the
    // window repainted and the cells blanked.
    const auto next = [](int outcome, const char* score) {
      QStringList steps{QStringLiteral("save %1").arg(outcome)};
      if (score != nullptr) {
        steps.append(QStringLiteral("score ") + QLatin1String(score));
      }
      return steps + QStringList{"refresh", "cleared"};
    };

    QTest::newRow("friend: X takes the middle column")
        << QStringList{} << QList<int>{2, 1, 5, 3, 8}
        << QStringList{"X 2", "0 1", "X 5", "0 3", "X 8"} + won("2-5-8", "Игрок 1") + next(1, "1:0")
        << "---------" << true;
    QTest::newRow("friend: 0 takes the diagonal 3-5-7, the names as the boxes hold them")
        << QStringList{"names Аня|"} << QList<int>{1, 3, 2, 5, 9, 7}
        << QStringList{"X 1", "0 3", "X 2", "0 5", "X 9", "0 7"} + won("3-5-7", "") + next(2, "0:1")
        << "---------" << true;
    QTest::newRow("one move completes two lines: two strokes, one booking")
        << QStringList{} << QList<int>{2, 5, 3, 6, 4, 8, 7, 9, 1}
        << QStringList{"X 2", "0 5", "X 3", "0 6", "X 4", "0 8", "X 7", "0 9", "X 1"} +
               won("1-2-3", "Игрок 1") + won("1-4-7", "Игрок 1") + next(1, "1:0")
        << "---------" << true;
    QTest::newRow("draw: no stroke, no pause, booked, the score kept")
        << QStringList{} << QList<int>{1, 2, 3, 5, 4, 6, 8, 7, 9}
        << QStringList{"X 1", "0 2", "X 3", "0 5", "X 4",
                       "0 6", "X 8", "0 7", "X 9", "message Ничья"} +
               next(3, nullptr)
        << "---------" << true;
    QTest::newRow("an occupied cell takes no mark")
        << QStringList{} << QList<int>{5, 5} << QStringList{"X 5"} << "----X----" << false;
    QTest::newRow("computer: its answer within the click")
        << QStringList{"computer"} << QList<int>{1} << QStringList{"X 1", "0 5"} << "X---0----"
        << true;
    QTest::newRow("computer wins with the name in its box")
        << QStringList{"names Игрок 1|Пухтик", "computer"} << QList<int>{1, 2, 4}
        << QStringList{"X 1", "0 5", "X 2", "0 3", "X 4", "0 7"} + won("3-5-7", "Пухтик") +
               next(2, "0:1")
        << "---------" << true;
    // 0 ends these rounds, which leaves player 1 to move, X the others: only
    // the first-mover setting moves the turn on.
    const QStringList zeroWins = QStringList{"X 1", "0 4", "X 2", "0 5", "X 9", "0 6"} +
                                 won("4-5-6", "Игрок 2") + next(2, "0:1");
    const QStringList crossWins =
        QStringList{"X 1", "0 4", "X 2", "0 5", "X 3"} + won("1-2-3", "Игрок 1") + next(1, "1:0");
    QTest::newRow("friend, player 2 first: the next round opens with a 0")
        << QStringList{"first 2"} << QList<int>{1, 4, 2, 5, 9, 6, 7}
        << zeroWins + QStringList{"0 7"} << "------0--" << true;
    QTest::newRow("player 1 first, by default")
        << QStringList{} << QList<int>{1, 4, 2, 5, 9, 6, 7} << zeroWins + QStringList{"X 7"}
        << "------X--" << false;
    QTest::newRow("neither first, 0's win: player 1 opens, as 0's move left it")
        << QStringList{"first neither"} << QList<int>{1, 4, 2, 5, 9, 6, 7}
        << zeroWins + QStringList{"X 7"} << "------X--" << false;
    QTest::newRow("neither first, X's win: player 2 opens, as X's move left it")
        << QStringList{"first neither"} << QList<int>{1, 4, 2, 5, 3, 7}
        << crossWins + QStringList{"0 7"} << "------0--" << true;
    QTest::newRow("both first: player 2 opens")
        << QStringList{"first both"} << QList<int>{1, 4, 2, 5, 9, 6, 7}
        << zeroWins + QStringList{"0 7"} << "------0--" << true;
    // The computer answers only while the round of the move goes on: its one
    // mark on the next board is its opening, and no outcome check follows it.
    QTest::newRow("computer, player 2 first: X's win, then the computer opens")
        << QStringList{"computer", tickOpeningAt5(), "first 2", "position X0X0X00X-"}
        << QList<int>{9}
        << QStringList{"X 9"} + won("1-5-9", "Игрок 1") + next(1, "1:0") + QStringList{"0 5"}
        << "----0----" << true;
  }
  void rounds() {
    QFETCH(QStringList, settings);
    QFETCH(QList<int>, moves);
    QFETCH(QStringList, log);
    QFETCH(QString, board);
    QFETCH(bool, player1Turn);
    Round round;
    for (const QString& step : settings) {
      round.set(step);
    }
    round.log.lines.clear();
    for (const int cell : moves) {
      round.click(cell);
    }
    QCOMPARE(round.log.lines, log);
    QCOMPARE(QString::fromStdString(round.game.state().boardText()), board);
    QCOMPARE(round.game.state().Player1Turn, player1Turn);
    QCOMPARE(round.game.state().Outcome, RoundResult::None);
    QVERIFY(!round.game.state().GameOver);
  }

  // The settings, each shown as it changes; the opponent and the character
  // drop the round on the board unbooked, reset the score and start afresh.
  void settings_data() {
    QTest::addColumn<QStringList>("steps");  // "X5": a click; else a setting
    QTest::addColumn<QStringList>("log");    // from the last step on
    QTest::addColumn<QString>("board");
    QTest::newRow("friend mid-round")
        << QStringList{"X5", "friend"}
        << QStringList{"show opponent", "score 0:0", "refresh", "cleared"} << "---------";
    QTest::newRow("computer mid-round")
        << QStringList{"X1", "computer"}
        << QStringList{"show opponent", "score 0:0", "refresh", "cleared"} << "---------";
    QTest::newRow("a character mid-round")
        << QStringList{"computer", "X1", "level 3"}
        << QStringList{"show character", "score 0:0", "refresh", "cleared"} << "---------";
    QTest::newRow("the computer opens the round a restart starts")
        << QStringList{tickOpeningAt5(), "first 2", "computer"}
        << QStringList{"show opponent", "score 0:0", "refresh", "cleared", "0 5"} << "----0----";
    QTest::newRow("player 2 first on an empty board against the computer: it opens at once")
        << QStringList{tickOpeningAt5(), "computer", "first 2"}
        << QStringList{"show first mover", "0 5"} << "----0----";
    QTest::newRow("player 2 first mid-round against the computer: the next round")
        << QStringList{"computer", "X1", "first 2"} << QStringList{"show first mover"}
        << "X---0----";
    QTest::newRow("player 1 first on an empty board against the computer: nothing moves")
        << QStringList{"computer", "first 1"} << QStringList{"show first mover"} << "---------";
    QTest::newRow("player 2 first against the friend: the next round")
        << QStringList{"first 2"} << QStringList{"show first mover"} << "---------";
    QTest::newRow("player 1 first mid-round")
        << QStringList{"X5", "first 1"} << QStringList{"show first mover"} << "----X----";
  }
  void settings() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, log);
    QFETCH(QString, board);
    Round round;
    for (const QString& step : steps) {
      round.log.lines.clear();
      if (step.startsWith(QLatin1Char('X'))) {
        round.click(step.mid(1).toInt());
      } else {
        round.set(step);
      }
    }
    QCOMPARE(round.log.lines, log);
    QCOMPARE(QString::fromStdString(round.game.state().boardText()), board);
    QCOMPARE(round.game.state().Outcome, RoundResult::None);
  }

  // The score counts the wins since the last reset, and its text carries no
  // spaces or leading zeros.
  void scoreAfterManyRounds() {
    Round round;
    for (int game = 0; game < 12; ++game) {
      for (const int cell : game < 10 ? QList<int>{1, 4, 2, 5, 3} : QList<int>{2, 1, 3, 4, 9, 7}) {
        round.click(cell);
      }
    }
    QCOMPARE(round.log.lines.filter(QStringLiteral("score ")).last(), QStringLiteral("score 10:2"));
    QCOMPARE(round.game.state().Score1, 10);
    QCOMPARE(round.game.state().Score2, 2);
    round.game.ResetScore();
    QCOMPARE(round.log.lines.last(), QStringLiteral("score 0:0"));
  }

  // The round keeps the verdict of the computer's last admission draw.
  void admissionVerdictIsKept_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<uint>("tick");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("level 1 admits") << 1 << 0u << true;
    QTest::newRow("level 4 refuses at a draw of 40 or more")
        << 4 << uint(tickWhere([](std::uint32_t t) { return DrawBelow(101, t) >= 40; })) << false;
    QTest::newRow("level 4 admits below 40")
        << 4 << uint(tickWhere([](std::uint32_t t) { return DrawBelow(101, t) < 40; })) << true;
  }
  void admissionVerdictIsKept() {
    QFETCH(int, level);
    QFETCH(uint, tick);
    QFETCH(bool, admitted);
    Round round;
    round.set(QStringLiteral("computer"));
    round.set(QStringLiteral("level %1").arg(level));
    round.desktop.tick = tick;
    GameTestAccess::setAdmitted(round.game, !admitted);
    round.click(1);  // no line to take or block: the gated rules draw
    QCOMPARE(round.game.state().Admitted, admitted);
  }

  // With the computer to move, a click places nothing where it lands: the
  // computer moves instead.
  void clickWhileTheComputerIsToMove() {
    Round round;
    round.set(QStringLiteral("computer"));
    GameTestAccess::setPosition(round.game, "X--------", false);
    round.log.lines.clear();
    round.click(9);
    QCOMPARE(round.log.lines, QStringList{"0 5"});
  }

  // Only the left button inside a cell plays.
  void pressesThatPlayNothing_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("right button") << int(Qt::RightButton) << 50 << 50;
    QTest::newRow("on a grid line") << int(Qt::LeftButton) << 100 << 50;
    QTest::newRow("on the border") << int(Qt::LeftButton) << 0 << 150;
  }
  void pressesThatPlayNothing() {
    QFETCH(int, button);
    QFETCH(int, x);
    QFETCH(int, y);
    Round round;
    round.log.lines.clear();
    round.game.Image3MouseDown(Qt::MouseButton(button), Qt::NoModifier, x, y);
    QVERIFY(round.log.lines.isEmpty());
    QVERIFY(round.game.state().boardEmpty());
  }
};

QTEST_APPLESS_MAIN(RoundTest)
#include "tst_round.moc"
