// The records as the game's own windows use them: waiting for another copy's
// lock, and a records window over a file far longer than the screen.

#include <QtTest>

#include "FailingFileLayer.h"
#include "GameWindow.h"
#include "RecordFixture.h"
#include "RecordsGrid.h"
#include "RecordsLock.h"
#include "UnbookedRetry.h"

using vkn::testing::GameWindow;
using vkn::testing::record;

class RecordsGameTest : public QObject {
  Q_OBJECT

 private slots:
  // While another copy holds the lock, the end of a round waits through the
  // desktop's pause (which keeps painting and drops input); the round is
  // booked once the lock is free.
  void roundEndWaitsThroughThePause() {
    GameWindow window;
    auto other = std::make_unique<vkn::RecordsLock>(QStringLiteral("records.dat"),
                                                    vkn::RecordsFileLayer::plain());
    QVERIFY(other->locked());
    int waits = 0;
    window.desktop.onPause = [&](int milliseconds) {
      if (milliseconds < 2000 && ++waits == 3) {
        other.reset();
      }
    };
    window.play({1, 4, 2, 5, 3});
    QCOMPARE(waits, 3);
    QCOMPARE(window.desktop.messages, QStringList{QStringLiteral("Ура победил Игрок 1")});
    QCOMPARE(vkn::testing::recordText(window.recordsFile(), 0), QStringLiteral("Игрок 1 1/0/0"));
  }

  // A lock held beyond the wait, all of it through the pause: the message
  // is shown, but the round is kept, and the game's own retry books it, once,
  // when the lock is free.
  void lockHeldBeyondTheWaitKeepsTheRound() {
    GameWindow window;
    auto other = std::make_unique<vkn::RecordsLock>(QStringLiteral("records.dat"),
                                                    vkn::RecordsFileLayer::plain());
    QVERIFY(other->locked());
    window.play({1, 4, 2, 5, 3});
    QCOMPARE(window.desktop.messages, (QStringList{QStringLiteral("Ура победил Игрок 1"),
                                                   QStringLiteral("ошибка сохранения рекордов!")}));
    QVERIFY(window.desktop.pauses.size() > 10);
    QCOMPARE(window.recordsFile(), QByteArray());
    QCOMPARE(window.records.unbookedRounds(), std::size_t(1));

    other.reset();
    QTRY_COMPARE_WITH_TIMEOUT(window.records.unbookedRounds(), std::size_t(0), 20000);
    QCOMPARE(vkn::testing::recordText(window.recordsFile(), 0), QStringLiteral("Игрок 1 1/0/0"));
    QCOMPARE(vkn::testing::recordText(window.recordsFile(), 1), QStringLiteral("Игрок 2 0/1/0"));
    QCOMPARE(window.recordsFile().size(), 88);
    QCOMPARE(window.desktop.messages.size(), 2);
  }

  // As the game ends with a round still pending, its last try waits for the
  // lock as the end of a round does. A round still unbooked after that is
  // kept beside the file, and the next copy to start books it, once.
  void lastTryWaitsThenKeeps_data() {
    QTest::addColumn<bool>("freedDuringTheWait");
    QTest::newRow("lock freed during the wait") << true;
    QTest::newRow("lock held to the end") << false;
  }

  void lastTryWaitsThenKeeps() {
    QFETCH(bool, freedDuringTheWait);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    const QByteArray before = record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0);
    const QByteArray booked = record("Игрок 1", 1, 1, 0) + record("Игрок 2", 1, 1, 0);
    QVERIFY(vkn::testing::writeFile(path, before));
    auto other = std::make_unique<vkn::RecordsLock>(path, vkn::RecordsFileLayer::plain());
    QVERIFY(other->locked());
    FailingFileLayer layer;
    {
      vkn::RecordsFile records(path, layer);
      vkn::UnbookedRetry pending(records, nullptr);
      QVERIFY(!records.save(vkn::RoundResult::Player2Won, QStringLiteral("Игрок 1"),
                            QStringLiteral("Игрок 2")));
      QCOMPARE(records.unbookedRounds(), std::size_t(1));

      layer.reset();
      layer.onWait = [&] {
        if (freedDuringTheWait && layer.waits == 2) {
          other.reset();
        }
      };
      pending.finish();
      layer.onWait = nullptr;
      QCOMPARE(layer.waits,
               freedDuringTheWait ? 2 : static_cast<int>(layer.lockTimeout() / layer.lockStep()));
      QCOMPARE(records.unbookedRounds(), std::size_t(0));
    }
    if (freedDuringTheWait) {
      QCOMPARE(vkn::testing::readFile(path).toHex(' '), booked.toHex(' '));
      QCOMPARE(vkn::testing::entries(dir.path()), QStringList{QStringLiteral("records.dat")});
      return;
    }
    QCOMPARE(vkn::testing::readFile(path), before);
    const QStringList kept =
        vkn::testing::entries(dir.path()).filter(QStringLiteral("records.dat.pending-"));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(vkn::testing::entries(dir.path()).size(), 2);

    // The next start, while the lock is still held, leaves it be.
    {
      vkn::RecordsFile records(path, layer);
      const vkn::UnbookedRetry starting(records, nullptr);
      QCOMPARE(records.unbookedRounds(), std::size_t(0));
    }
    QCOMPARE(vkn::testing::entries(dir.path()).size(), 2);
    other.reset();
    // Once it is free, the next start books the kept round; a second start
    // finds nothing more to book.
    for (int start = 0; start < 2; ++start) {
      vkn::RecordsFile records(path, layer);
      const vkn::UnbookedRetry starting(records, nullptr);
      QCOMPARE(records.unbookedRounds(), std::size_t(0));
      QCOMPARE(vkn::testing::readFile(path).toHex(' '), booked.toHex(' '));
      QCOMPARE(vkn::testing::entries(dir.path()), QStringList{QStringLiteral("records.dat")});
    }
  }

  // Opening the records window on a long file reads the rows on screen and
  // not the file; scrolling to the end reads the last rows.
  void windowReadsOnlyWhatItShows() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    QByteArray contents;
    for (int i = 0; i < 20000; ++i) {
      contents += record(QByteArray("N") + QByteArray::number(i), i, 0, 0);
    }
    QVERIFY(vkn::testing::writeFile(path, contents));
    FailingFileLayer layer;
    vkn::testing::FakeDesktop desktop;
    const vkn::RecordsFile records(path, layer);
    vkn::TForm1 form(nullptr, desktop, records);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
    QCOMPARE(form.TableofRecords->model()->rowCount(), 20000);
    QVERIFY2(layer.bytesRead < vkn::testing::recordAt(10 * 64),
             qPrintable(QString::number(layer.bytesRead)));

    form.TableofRecords->setFocus();
    QTest::keyClick(form.TableofRecords, Qt::Key_End, Qt::ControlModifier);
    const int first = form.TableofRecords->firstVisibleRow();
    QCOMPARE(first + form.TableofRecords->visibleRows(), 20000);
    QCOMPARE(form.TableofRecords->model()->index(19999, 0).data().toString(),
             QStringLiteral("N19999"));
    QVERIFY(layer.bytesRead < vkn::testing::recordAt(20 * 64));
    QCOMPARE(desktop.messages, QStringList());
  }
};

QTEST_MAIN(RecordsGameTest)
#include "tst_records_game.moc"
