// Playing rounds through the board's mouse presses: turns, the end of a round,
// the score, the records and the start of the next round.
#include <QMenu>
#include <QtTest>

#include "GameWindow.h"
#include "RecordsLock.h"
#include "UnbookedRetry.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

bool strokeAt(const QImage& board, int x, int y) {
  return isDark(board.pixel(x, y));
}

}  // namespace

class RoundsTest : public QObject {
  Q_OBJECT
 private slots:
  void friendRoundWon_data() {
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QPoint>("onStroke");  // a point of the stroke, off the marks
    QTest::addColumn<QString>("record1");
    QTest::addColumn<QString>("record2");
    QTest::newRow("X takes the middle column") << QList<int>{2, 1, 5, 3, 8} << "Ура победил Игрок 1"
                                               << "1:0" << QPoint(150, 90) << "Игрок 1 1/0/0"
                                               << "Игрок 2 0/1/0";
    QTest::newRow("0 takes the anti-diagonal")
        << QList<int>{1, 3, 2, 5, 9, 7} << "Ура победил Игрок 2"
        << "0:1" << QPoint(210, 90) << "Игрок 1 0/1/0"
        << "Игрок 2 1/0/0";
  }
  void friendRoundWon() {
    QFETCH(QList<int>, moves);
    QFETCH(QString, message);
    QFETCH(QString, score);
    QFETCH(QPoint, onStroke);
    QFETCH(QString, record1);
    QFETCH(QString, record2);
    GameWindow window;
    bool strokeShown = false;
    window.desktop.onMessage = [&](const QString&) {
      strokeShown = strokeAt(window.boardPixels(), onStroke.x(), onStroke.y());
    };
    window.play(moves);
    QCOMPARE(window.desktop.events,
             (QStringList{QStringLiteral("pause:2000"), QStringLiteral("message:") + message}));
    QVERIFY2(strokeShown, "the stroke is on the board while the message is open");
    QCOMPARE(window.edit("EditScore")->text(), score);
    const QByteArray records = window.recordsFile();
    QCOMPARE(records.size(), 88);
    QCOMPARE(recordText(records, 0), record1);
    QCOMPARE(recordText(records, 1), record2);
    // The next round: empty board, player 1 to move; the stroke is gone from
    // the cells and stays only on the grid lines.
    QCOMPARE(window.boardText(), std::string("---------"));
    QVERIFY(window.state().Player1Turn);
    QVERIFY(!strokeAt(window.boardPixels(), onStroke.x(), onStroke.y()));
    QCOMPARE(window.state().Outcome, RoundResult::None);
  }

  // Each of the eight lines, completed by "X", is struck through where it
  // lies: the stroke runs through the centres of its cells and stops 5 pixels
  // short of the frame. Points near its ends and where it crosses into the
  // next cell are dark while the message is open; no mark reaches them.
  void everyLineStruckWhereItLies_data() {
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("top row") << QList<int>{1, 2, 3} << QPoint(5, 50) << QPoint(295, 50);
    QTest::newRow("middle row") << QList<int>{4, 5, 6} << QPoint(5, 150) << QPoint(295, 150);
    QTest::newRow("bottom row") << QList<int>{7, 8, 9} << QPoint(5, 250) << QPoint(295, 250);
    QTest::newRow("left column") << QList<int>{1, 4, 7} << QPoint(50, 5) << QPoint(50, 295);
    QTest::newRow("middle column") << QList<int>{2, 5, 8} << QPoint(150, 5) << QPoint(150, 295);
    QTest::newRow("right column") << QList<int>{3, 6, 9} << QPoint(250, 5) << QPoint(250, 295);
    QTest::newRow("diagonal 1-5-9") << QList<int>{1, 5, 9} << QPoint(5, 5) << QPoint(295, 295);
    QTest::newRow("diagonal 3-5-7") << QList<int>{3, 5, 7} << QPoint(295, 5) << QPoint(5, 295);
  }
  void everyLineStruckWhereItLies() {
    QFETCH(QList<int>, cells);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QList<int> others;
    for (int cell = 1; cell <= 9 && others.size() < 2; ++cell) {
      if (!cells.contains(cell)) {
        others.append(cell);
      }
    }
    GameWindow window;
    QImage atMessage;
    window.desktop.onMessage = [&](const QString&) { atMessage = window.boardPixels(); };
    window.play({cells[0], others[0], cells[1], others[1], cells[2]});
    QCOMPARE(window.desktop.messages, QStringList{QStringLiteral("Ура победил Игрок 1")});
    for (const int t : {8, 108, 208, 292}) {
      const double along = (t - 5) / 290.0;
      const QPoint at(qRound(from.x() + (to.x() - from.x()) * along),
                      qRound(from.y() + (to.y() - from.y()) * along));
      QVERIFY2(isDark(atMessage.pixel(at)),
               qPrintable(QStringLiteral("no stroke at %1,%2").arg(at.x()).arg(at.y())));
    }
  }

  // The last free cell completes the top row and the left column at once.
  void oneMoveCompletesTwoLines() {
    GameWindow window;
    window.play({2, 5, 3, 6, 4, 8, 7, 9, 1});
    QCOMPARE(window.desktop.events, (QStringList{"pause:2000", "message:Ура победил Игрок 1",
                                                 "pause:2000", "message:Ура победил Игрок 1"}));
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("1:0"));
    const QByteArray records = window.recordsFile();
    QCOMPARE(records.size(), 88);
    QCOMPARE(recordText(records, 0), QStringLiteral("Игрок 1 1/0/0"));
    QCOMPARE(recordText(records, 1), QStringLiteral("Игрок 2 0/1/0"));
  }

  void draw() {
    GameWindow window;
    QImage atMessage;
    window.desktop.onMessage = [&](const QString&) { atMessage = window.boardPixels(); };
    window.play({1, 2, 3, 5, 4, 6, 8, 7, 9});
    QCOMPARE(window.desktop.events, QStringList{"message:Ничья"});
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:0"));
    const QByteArray records = window.recordsFile();
    QCOMPARE(recordText(records, 0), QStringLiteral("Игрок 1 0/0/1"));
    QCOMPARE(recordText(records, 1), QStringLiteral("Игрок 2 0/0/1"));
    // No stroke: points that every stroke would cross, and no mark covers,
    // stay white.
    for (const QPoint& point : {QPoint(10, 50), QPoint(10, 150), QPoint(10, 250), QPoint(50, 8),
                                QPoint(150, 8), QPoint(250, 8), QPoint(10, 10), QPoint(290, 10)}) {
      QVERIFY(!isDark(atMessage.pixel(point)));
    }
    QCOMPARE(window.boardText(), std::string("---------"));
  }

  void emptyNameAndLongScore() {
    GameWindow window;
    window.edit("Player1")->setText(QString());
    for (int round = 0; round < 12; ++round) {
      const bool player1Wins = round < 10;
      // Player 1 opens every round; 0 wins by taking the left column.
      window.play(player1Wins ? QList<int>{1, 4, 2, 5, 3} : QList<int>{2, 1, 3, 4, 9, 7});
    }
    QCOMPARE(window.desktop.messages.first(), QStringLiteral("Ура победил "));
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("10:2"));
    QCOMPARE(recordText(window.recordsFile(), 0), QStringLiteral(" 10/2/0"));
  }

  void pressesThatMakeNoMove_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("button");
    QTest::newRow("right button") << 50 << 50 << int(Qt::RightButton);
    QTest::newRow("middle button") << 50 << 50 << int(Qt::MiddleButton);
    QTest::newRow("vertical line") << 100 << 50 << int(Qt::LeftButton);
    QTest::newRow("horizontal line") << 50 << 100 << int(Qt::LeftButton);
    QTest::newRow("left border") << 0 << 50 << int(Qt::LeftButton);
    QTest::newRow("top border") << 50 << 0 << int(Qt::LeftButton);
    QTest::newRow("grid crossing") << 200 << 200 << int(Qt::LeftButton);
    QTest::newRow("occupied cell") << 150 << 150 << int(Qt::LeftButton);
  }
  void pressesThatMakeNoMove() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, button);
    for (bool friendMode : {true, false}) {
      GameWindow window;
      if (!friendMode) {
        window.base->MenuItem222Click();
      }
      window.click(5);
      const std::string before = window.boardText();
      const bool turn = window.state().Player1Turn;
      window.pressAt(x, y, Qt::MouseButton(button));
      QCOMPARE(window.boardText(), before);
      QCOMPARE(window.state().Player1Turn, turn);
      QVERIFY(window.desktop.events.isEmpty());
    }
  }

  void modifiersAreIgnored() {
    GameWindow window;
    window.pressAt(250, 250, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(window.boardText(), std::string("--------X"));
  }

  void computerRepliesWithinTheClick() {
    GameWindow window;
    window.base->MenuItem222Click();
    window.desktop.tick = 12345;
    window.click(1);
    // "X" alone on a corner: the computer takes the centre at once.
    QCOMPARE(window.boardText(), std::string("X---0----"));
    QVERIFY(window.state().Player1Turn);
  }

  // With the computer to move, a click on a free cell places no mark there:
  // the computer moves instead, by its own rules.
  void clickWhileTheComputerIsToMove() {
    GameWindow window;
    window.base->MenuItem222Click();
    window.setPosition("---------", false);
    window.click(9);
    const std::string board = window.boardText();
    QCOMPARE(board[8], '-');
    QCOMPARE(std::count(board.begin(), board.end(), 'X'), 0);
    QCOMPARE(std::count(board.begin(), board.end(), '0'), 1);
    QVERIFY(window.state().Player1Turn);
  }

  void computerOpensTheNextRound() {
    GameWindow window;
    window.base->MenuItem222Click();
    window.base->MenuItem211Click();
    window.base->MenuItem212Click();  // on a fresh board: the computer opens now
    const std::string opened = window.boardText();
    QCOMPARE(std::count(opened.begin(), opened.end(), '0'), 1);
    QVERIFY(window.state().Player1Turn);
    // Пухтик never loses: play the first free cell until the round ends in
    // his win or a draw.
    int guard = 0;
    while (window.desktop.messages.isEmpty() && guard++ < 20) {
      for (int cell = 1; cell <= 9; ++cell) {
        if (!window.state().Occupied[cell]) {
          window.click(cell);
          break;
        }
      }
    }
    QVERIFY(!window.desktop.messages.isEmpty());
    // The new round already holds the computer's opening mark, and no outcome
    // check followed it.
    const std::string next = window.boardText();
    QCOMPARE(std::count(next.begin(), next.end(), '0'), 1);
    QCOMPARE(std::count(next.begin(), next.end(), 'X'), 0);
    QVERIFY(window.state().Player1Turn);
  }

  // The computer answers a move only while the round that move was made in
  // goes on: when the "X" ends the round, the computer's only mark on the new
  // board is its opening one, if it opens at all.
  void noAnswerToTheMoveThatEndsTheRound_data() {
    QTest::addColumn<QString>("board");  // before the last "X", player 1 to move
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("computerFirst");
    const struct {
      const char* name;
      const char* board;
      int cell;
      const char* message;
    } endings[] = {
        {"X wins on the last free cell", "X0X0X00X-", 9, "Ура победил Игрок 1"},
        {"X fills the board, a draw", "X0XX000-X", 8, "Ничья"},
        {"X wins mid-board", "XX-00----", 3, "Ура победил Игрок 1"},
    };
    for (const auto& ending : endings) {
      for (const bool computerFirst : {false, true}) {
        QTest::addRow("%s, %s first", ending.name, computerFirst ? "Игрок 2" : "Игрок 1")
            << QString::fromLatin1(ending.board) << ending.cell << QString::fromUtf8(ending.message)
            << computerFirst;
      }
    }
  }
  void noAnswerToTheMoveThatEndsTheRound() {
    QFETCH(QString, board);
    QFETCH(int, cell);
    QFETCH(QString, message);
    QFETCH(bool, computerFirst);
    GameWindow window;
    window.desktop.tick = 4242;
    window.item("MenuItem222")->menu()->popup(QPoint(10, 10));  // the computer plays
    window.item("MenuItem222")->menu()->hide();
    window.item("MenuItem2224")->trigger();  // Ляля, the weakest
    window.item(computerFirst ? "MenuItem212" : "MenuItem211")->trigger();
    window.setPosition(board.toStdString(), true);
    window.desktop.clear();

    window.click(cell);
    QCOMPARE(window.desktop.messages, QStringList{message});
    const std::string next = window.boardText();
    QCOMPARE(std::count(next.begin(), next.end(), 'X'), 0);
    QCOMPARE(std::count(next.begin(), next.end(), '0'), computerFirst ? 1 : 0);
    QVERIFY(window.state().Player1Turn);
  }

  // The trophy button reloads the records window and shows it modally.
  void trophyShowsTheRecords() {
    GameWindow window;
    window.play({1, 4, 2, 5, 3});
    QStringList rows;
    bool modal = false;
    QTimer::singleShot(0, [&] {
      modal = window.form1->isVisible() && QApplication::activeModalWidget() == window.form1.get();
      rows = recordsTable(*window.form1);
      window.form1->close();
    });
    QTest::mouseClick(window.find<QWidget>("BitBtn10"), Qt::LeftButton);
    QVERIFY(modal);
    QCOMPARE(rows,
             (QStringList{"|Имя|Победы|Проигрыши|Ничьи", "1|Игрок 1|1|0|0", "2|Игрок 2|0|1|0"}));
    QVERIFY(!window.form1->isVisible());
  }

  void friendRoundWithPlayer2First() {
    GameWindow window;
    window.base->MenuItem212Click();
    window.play({1, 4, 2, 5, 3});  // X wins the round it opened
    QCOMPARE(window.boardText(), std::string("---------"));
    QVERIFY(!window.state().Player1Turn);
    window.click(5);
    QCOMPARE(window.boardText(), std::string("----0----"));
  }

  // The retry of rounds not yet booked runs only while one waits: an idle
  // game never wakes. A lock held by another copy through the end of a
  // round leaves the round waiting; once the lock is free the retry books
  // it and stops; a reset forgets what waits, and the retry with it.
  void retriesOnlyWhileARoundWaits() {
    GameWindow window;
    auto* pending = window.base->findChild<UnbookedRetry*>();
    QVERIFY(pending != nullptr);
    QVERIFY(!pending->retrying());
    window.play({1, 4, 2, 5, 3});  // booked at once
    QVERIFY(!pending->retrying());

    for (const bool reset : {false, true}) {
      auto other =
          std::make_unique<RecordsLock>(QStringLiteral("records.dat"), RecordsFileLayer::plain());
      QVERIFY(other->locked());
      window.play({1, 4, 2, 5, 3});
      QCOMPARE(window.records.unbookedRounds(), std::size_t(1));
      QVERIFY(pending->retrying());
      other.reset();
      if (reset) {
        window.item("MenuItem23")->trigger();
        QCOMPARE(window.records.unbookedRounds(), std::size_t(0));
        QVERIFY(!pending->retrying());
      } else {
        QTRY_COMPARE_WITH_TIMEOUT(window.records.unbookedRounds(), std::size_t(0), 20000);
        QVERIFY(!pending->retrying());
        QCOMPARE(recordText(window.recordsFile(), 0), QStringLiteral("Игрок 1 2/0/0"));
      }
    }
  }
};

QTEST_MAIN(RoundsTest)
#include "tst_rounds.moc"
