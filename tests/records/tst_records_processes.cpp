// Copies of the game sharing one records file.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

    const vkn::LoadedRecords loaded = vkn::RecordsFile(path).load();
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
    QCOMPARE(fixture::entries(dir.path()), QStringList{QStringLiteral("records.dat")});
  }

  void lockOfAKilledCopyIsTakenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    QProcess holder;
    holder.start(kBooker, {path, QStringLiteral("hold")});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));

    QVERIFY(vkn::RecordsFile(path).save(vkn::RoundResult::Draw, QStringLiteral("a"),
                                        QStringLiteral("b")));
    QCOMPARE(vkn::RecordsFile(path).load().records.size(), std::size_t(2));
    // The lock went with the process: no lock file stays behind.
    QCOMPARE(fixture::entries(dir.path()), QStringList{QStringLiteral("records.dat")});
  }
};

QTEST_GUILESS_MAIN(RecordsProcessesTest)
#include "tst_records_processes.moc"
