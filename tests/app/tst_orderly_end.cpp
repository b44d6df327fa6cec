// The game ended by the desktop's end signals (SIGTERM, SIGINT, SIGHUP): the
// orderly way while a real message box is up, and at once when its event
// loop is stuck or a second signal comes.

#include <signal.h>
#include <sys/stat.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "RecordsOracle.h"

namespace {

const QString kGame = QStringLiteral(VKN_ORDERLY_GAME);

// The game, started in a folder of its own, and what it has said.
class Game {
 public:
  Game(const QString& folder, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    process_.start(kGame, QStringList{folder} + arguments);
  }
  ~Game() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Waits (a minute at most) until the game has said `word`.
  bool waitFor(const QByteArray& word) {
    while (!said_.contains(word) && process_.waitForReadyRead(60000)) {
      said_ += process_.readAllStandardOutput();
    }
    return said_.contains(word);
  }
  void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
  // The exit code once the game has ended by itself; -1 if it had to be
  // killed or was ended by a signal.
  int ended() {
    if (!process_.waitForFinished(60000)) {
      return -1;
    }
    said_ += process_.readAllStandardOutput();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  const QByteArray& said() const { return said_; }

 private:
  QProcess process_;
  QByteArray said_;
};

}  // namespace

class OrderlyEndTest : public QObject {
  Q_OBJECT

 private slots:
  // A message box up when the signal comes is closed as the user would
  // close it; the handler behind it goes on (the round is booked) and the
  // game ends with code 0.
  void endsInOrderWithABoxUp_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("records");
    const QByteArray booked =
        vkn::testing::record("Игрок 1", 1, 0, 0) + vkn::testing::record("Игрок 2", 0, 1, 0);
    QTest::newRow("win message, SIGTERM")
        << "win" << QByteArray("box:Ура победил Игрок 1") << int{SIGTERM} << booked;
    QTest::newRow("win message, SIGHUP")
        << "win" << QByteArray("box:Ура победил Игрок 1") << int{SIGHUP} << booked;
    QTest::newRow("refused name, SIGINT")
        << "refusal" << QByteArray("box:Ошибка! Данное имя запрещено.") << int{SIGINT}
        << QByteArray();
  }

  void endsInOrderWithABoxUp() {
    QFETCH(QString, action);
    QFETCH(QByteArray, box);
    QFETCH(int, signal);
    QFETCH(QByteArray, records);
    QTemporaryDir dir;
    Game game(dir.path(), {action});
    QVERIFY2(game.waitFor(box), game.said().constData());
    game.signal(signal);
    QCOMPARE(game.ended(), 0);
    QVERIFY2(game.said().endsWith("ended\n"), game.said().constData());
    QFile file(dir.filePath(QStringLiteral("records.dat")));
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), records);
  }

  // The start-up message about an unreadable records file (here a FIFO) is
  // up before the game's own event loop runs: a signal then closes it and
  // ends the game at once, in order, the main window never shown.
  void endsInOrderAtTheStartupMessage_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int{SIGTERM};
    QTest::newRow("SIGHUP") << int{SIGHUP};
  }

  void endsInOrderAtTheStartupMessage() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    QCOMPARE(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("records.dat"))).constData(), 0600),
        0);
    Game game(dir.path(), {QStringLiteral("start")});
    QVERIFY2(game.waitFor("box:нет доступа к файлу рекордов!"), game.said().constData());
    game.signal(signal);
    QCOMPARE(game.ended(), 0);
    QCOMPARE(game.said(), QByteArray("box:нет доступа к файлу рекордов!\nended\n"));
  }

  // An orderly end that has begun but does not finish (its last try of the
  // rounds never returns) is cut short at its limit, shortened here from
  // the game's 20 seconds to one.
  void stuckOrderlyEndIsCutShortAtItsLimit() {
    QTemporaryDir dir;
    Game game(dir.path(), {QStringLiteral("stuck-end"), QStringLiteral("3"), QStringLiteral("1")});
    QVERIFY2(game.waitFor("ready"), game.said().constData());
    game.signal(SIGTERM);
    QVERIFY2(game.waitFor("ending"), game.said().constData());
    QCOMPARE(game.ended(), 128 + SIGTERM);
    QVERIFY(!game.said().contains("ended"));
  }

  // A game whose event loop is stuck ends all the same: when the loop has
  // not taken up the signal within its time, or at a second signal. Its exit
  // status is 128 + the number of the first signal, as a shell reports a
  // process a signal ended.
  void stuckGameEndsAtOnce_data() {
    QTest::addColumn<int>("answerSeconds");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QList<int>>("codes");  // either, as the signals are taken in any order
    QTest::newRow("SIGTERM, no answer") << 1 << QList<int>{SIGTERM} << QList<int>{128 + SIGTERM};
    QTest::newRow("SIGHUP, no answer") << 1 << QList<int>{SIGHUP} << QList<int>{128 + SIGHUP};
    // The loop would have an hour: only the second signal can end it.
    QTest::newRow("SIGTERM, then SIGINT")
        << 3600 << QList<int>{SIGTERM, SIGINT} << QList<int>{128 + SIGTERM, 128 + SIGINT};
  }

  void stuckGameEndsAtOnce() {
    QFETCH(int, answerSeconds);
    QFETCH(QList<int>, sent);
    QFETCH(QList<int>, codes);
    QTemporaryDir dir;
    Game game(dir.path(), {QStringLiteral("stuck"), QString::number(answerSeconds)});
    QVERIFY2(game.waitFor("stuck"), game.said().constData());
    for (const int signal : sent) {
      game.signal(signal);
    }
    const int code = game.ended();
    QVERIFY2(codes.contains(code), qPrintable(QString::number(code)));
    QVERIFY(!game.said().contains("ended"));
  }
};

QTEST_GUILESS_MAIN(OrderlyEndTest)
#include "tst_orderly_end.moc"
