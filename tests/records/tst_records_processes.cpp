// Copies of the game sharing one records file.

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "FailingFileLayer.h"
#include "HardLink.h"
#include "Journals.h"
#include "LoadRecords.h"
#include "RecordFixture.h"
#include "RecordsFile.h"

namespace {

const QString kBooker = QStringLiteral(VKN_RECORDS_BOOKER);

}  // namespace

class RecordsProcessesTest : public QObject {
  Q_OBJECT

 private slots:
  void twoCopiesLoseNoRound() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    // Both book wins of "Общий"; each against its own opponent, so both also
    // append records.
    QProcess first;
    QProcess second;
    first.start(kBooker, {path, QStringLiteral("book"), QStringLiteral("Общий"),
                          QStringLiteral("Первый"), QStringLiteral("200")});
    second.start(kBooker, {path, QStringLiteral("book"), QStringLiteral("Общий"),
                           QStringLiteral("Второй"), QStringLiteral("200")});
    for (QProcess* child : {&first, &second}) {
      QVERIFY(child->waitForFinished(240000));
      QCOMPARE(child->exitStatus(), QProcess::NormalExit);
      QCOMPARE(child->exitCode(), 0);
    }

    const vkn::testing::LoadedRecords loaded = vkn::testing::loadRecords(path);
    QCOMPARE(loaded.state, vkn::RecordsFileState::Read);
    QCOMPARE(loaded.records.size(), std::size_t(3));
    QMap<QString, vkn::TRecordEntry> byName;
    for (const vkn::TRecordEntry& entry : loaded.records) {
      byName.insert(entry.name(), entry);
    }
    QCOMPARE(loaded.records[0].name(), QStringLiteral("Общий"));
    QCOMPARE(byName[QStringLiteral("Общий")].Wins, 400);
    QCOMPARE(byName[QStringLiteral("Первый")].Losses, 200);
    QCOMPARE(byName[QStringLiteral("Второй")].Losses, 200);
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{QStringLiteral("records.dat")});
  }

  // A copy killed while it holds the lock, even one killed right after it
  // made the file, keeps the next save waiting not at all: the lock went
  // with the process, and nothing is left beside the file.
  void lockOfAKilledCopyIsTakenOver_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("holding the lock")
        << QStringList{QStringLiteral("hold")} << QByteArray("locked");
    QTest::newRow("right after making the file")
        << QStringList{QStringLiteral("stop-at"), QStringLiteral("created"), QStringLiteral("x"),
                       QStringLiteral("y")}
        << QByteArray("created");
  }

  void lockOfAKilledCopyIsTakenOver() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, word);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    killAfter(QStringList{path} + arguments, word);
    if (QTest::currentTestFailed()) {
      return;
    }

    FailingFileLayer layer;
    QVERIFY(vkn::RecordsFile(path, layer)
                .save(vkn::RoundResult::Draw, QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(layer.waits, 0);
    QCOMPARE(vkn::testing::loadRecords(path).records.size(), std::size_t(2));
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{QStringLiteral("records.dat")});
  }

  // A copy killed after writing its temporary file and before putting it in
  // place: the records are as before, and the next save clears the leftover.
  void killedBeforeTheReplace() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    const QByteArray before =
        vkn::testing::record("a", 1, 0, 0) + vkn::testing::record("b", 0, 1, 0);
    QVERIFY(vkn::testing::writeFile(path, before));
    killAfter({path, QStringLiteral("stop-at"), QStringLiteral("copied"), QStringLiteral("a"),
               QStringLiteral("b")},
              "copied");
    if (QTest::currentTestFailed()) {
      return;
    }
    QCOMPARE(vkn::testing::readFile(path), before);
    QVERIFY(QFile::exists(path + QStringLiteral(".tmp")));

    FailingFileLayer layer;
    QVERIFY(vkn::RecordsFile(path, layer)
                .save(vkn::RoundResult::Draw, QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(layer.waits, 0);
    QCOMPARE(vkn::testing::readFile(path),
             vkn::testing::record("a", 1, 0, 1) + vkn::testing::record("b", 0, 1, 1));
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{QStringLiteral("records.dat")});
  }

  // A copy killed in the midst of an update where the file lies (it has a
  // second name), after its first write into the file and before the
  // second, far from the first: the next opening finds the round whole, in
  // both names.
  void killedInTheMidstOfAnUpdateInPlace() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    const QString second = dir.filePath(QStringLiteral("second.dat"));
    QByteArray before = vkn::testing::record("a", 3, 0, 0);
    for (int i = 1; i < 4999; ++i) {
      before += vkn::testing::record("c", 1, 1, 1);
    }
    before += vkn::testing::record("b", 0, 3, 0);
    QVERIFY(vkn::testing::writeFile(path, before));
    if (!vkn::testing::hardLink(path, second)) {
      QSKIP("no hard links here");
    }
    if (!vkn::testing::keepsNotes(dir.path())) {
      QSKIP("this file system keeps no notes with a file: a file of two names is not written");
    }
    killAfter({path, QStringLiteral("stop-at"), QStringLiteral("in-place"), QStringLiteral("a"),
               QStringLiteral("b")},
              "in-place");
    if (QTest::currentTestFailed()) {
      return;
    }
    const vkn::testing::LoadedRecords loaded = vkn::testing::loadRecords(path);
    QCOMPARE(loaded.state, vkn::RecordsFileState::Read);
    QCOMPARE(loaded.records.size(), std::size_t(5000));
    QCOMPARE(loaded.records.front().Wins, 4);
    QCOMPARE(loaded.records.back().Losses, 4);
    QCOMPARE(vkn::testing::readFile(second), vkn::testing::readFile(path));
    QCOMPARE(vkn::testing::entries(dir.path()),
             (QStringList{QStringLiteral("records.dat"), QStringLiteral("second.dat")}));
  }

  // One file reached from two folders (hard links): a copy killed in the
  // midst of its update through one name, right after its journal is on
  // disk or after its first write into the file; then a copy working through
  // the other name books a round, against a name new to the file or one it
  // holds; then the first folder's next start. Both rounds land whole, once.
  void oneFileInTwoFolders_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("bobKnown");
    QTest::newRow("killed after its journal, a new name") << "journaled" << false;
    QTest::newRow("killed after its first write, a new name") << "in-place" << false;
    QTest::newRow("killed after its journal, a name the file holds") << "journaled" << true;
    QTest::newRow("killed after its first write, a name the file holds") << "in-place" << true;
  }

  void oneFileInTwoFolders() {
    QFETCH(QString, step);
    QFETCH(bool, bobKnown);
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a/records.dat"));
    const QString b = dir.filePath(QStringLiteral("b/records.dat"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("b")));
    // The two players far apart, so that the first write is half the round.
    QByteArray before = vkn::testing::record("Игрок 1", 3, 0, 0);
    for (int i = 1; i < 4999; ++i) {
      before += vkn::testing::record("c", 1, 1, 1);
    }
    before += vkn::testing::record("Игрок 2", 0, 3, 0);
    if (bobKnown) {
      before += vkn::testing::record("Bob", 2, 2, 2);
    }
    QVERIFY(vkn::testing::writeFile(a, before));
    if (!vkn::testing::hardLink(a, b)) {
      QSKIP("no hard links here");
    }
    if (!vkn::testing::keepsNotes(dir.path())) {
      QSKIP("this file system keeps no notes with a file: a file of two names is not written");
    }
    killAfter(
        {a, QStringLiteral("stop-at"), step, QStringLiteral("Игрок 1"), QStringLiteral("Игрок 2")},
        step.toUtf8());
    if (QTest::currentTestFailed()) {
      return;
    }
    vkn::RecordsFile second(b);
    QVERIFY(second.save(vkn::RoundResult::Player1Won, QStringLiteral("Игрок 1"),
                        QStringLiteral("Bob")));
    QVERIFY(second.takeProblems().empty());
    vkn::RecordsFile first(a);
    QVERIFY(first.bookUnbooked(vkn::RecordsLock::Wait::No));
    QVERIFY(first.takeProblems().empty());

    const vkn::testing::LoadedRecords loaded = vkn::testing::loadRecords(a);
    QCOMPARE(loaded.records.size(), std::size_t(5001));
    QCOMPARE(loaded.records.front().Wins, 5);
    QCOMPARE(loaded.records[4999].Losses, 4);
    const vkn::TRecordEntry& bob = loaded.records.back();
    QCOMPARE(bob.name(), QStringLiteral("Bob"));
    QCOMPARE(bob.Losses, bobKnown ? 3 : 1);
    QCOMPARE(vkn::testing::readFile(b), vkn::testing::readFile(a));
    QVERIFY(!vkn::testing::journalLeft(a));
    QCOMPARE(vkn::testing::entries(dir.filePath(QStringLiteral("a"))),
             QStringList{QStringLiteral("records.dat")});
    QCOMPARE(vkn::testing::entries(dir.filePath(QStringLiteral("b"))),
             QStringList{QStringLiteral("records.dat")});
  }

 private:
  // Starts a copy, waits for it to say `word` (it then stops for good where
  // the word says) and kills it there.
  static void killAfter(const QStringList& arguments, const QByteArray& word) {
    QProcess copy;
    copy.start(kBooker, arguments);
    QVERIFY(copy.waitForReadyRead(60000));
    QCOMPARE(copy.readAllStandardOutput().trimmed(), word);
    copy.kill();
    QVERIFY(copy.waitForFinished(60000));
  }
};

QTEST_GUILESS_MAIN(RecordsProcessesTest)
#include "tst_records_processes.moc"
