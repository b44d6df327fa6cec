// A records operation that fails, wherever it fails, leaves the file as it
// was and nothing else behind.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <future>
#include <thread>

#include "FailingFileLayer.h"
#include "RecordFixture.h"
#include "RecordsFile.h"
#include "RecordsLock.h"

using fixture::record;

namespace {

const QString kName = QStringLiteral("records.dat");

enum class Operation { Save, Reset };

bool run(Operation operation, const QString& path, vkn::RecordsFileLayer& layer) {
  vkn::RecordsFile file(path, layer);
  return operation == Operation::Save ? file.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"),
                                                  QStringLiteral("Новичок"))
                                      : file.reset();
}

}  // namespace

Q_DECLARE_METATYPE(Operation)

class RecordsFaultsTest : public QObject {
  Q_OBJECT

 private slots:

  void failureAtEveryStep_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("before");  // null: no file
    const QByteArray three =
        record("Игрок 1", 1, 2, 3, 'j') + record("Игрок 2", 4, 5, 6) + record("", 7, 8, 9) + "tail";
    for (const Operation operation : {Operation::Save, Operation::Reset}) {
      const char* name = operation == Operation::Save ? "save" : "reset";
      QTest::addRow("%s, three records", name) << operation << three;
      QTest::addRow("%s, no file", name) << operation << QByteArray();
      QTest::addRow("%s, empty file", name) << operation << QByteArray("");
      QTest::addRow("%s, short file", name) << operation << QByteArray(20, 'x');
    }
  }

  void failureAtEveryStep() {
    QFETCH(Operation, operation);
    QFETCH(QByteArray, before);

    // A clean run tells how many steps there are, and that they succeed.
    layer_.reset();
    QTemporaryDir clean;
    prepare(clean.path(), before);
    QVERIFY(run(operation, clean.filePath(kName), layer_));
    const int steps = layer_.steps;
    QVERIFY(steps >= 4);           // at least lock, open, write, commit
    QCOMPARE(layer_.replaced, 1);  // whole, not in place

    for (int failAt = 1; failAt <= steps; ++failAt) {
      layer_.reset(failAt);
      QTemporaryDir dir;
      prepare(dir.path(), before);
      QVERIFY2(!run(operation, dir.filePath(kName), layer_), qPrintable(QString::number(failAt)));
      if (before.isNull()) {
        QCOMPARE(fixture::entries(dir.path()), QStringList());
      } else {
        QCOMPARE(fixture::entries(dir.path()), QStringList{kName});
        QCOMPARE(fixture::readFile(dir.filePath(kName)).toHex(' '), before.toHex(' '));
      }
    }
  }

  // The new copy is on disk before it takes the old file's place: a crash
  // just after the replace must not leave a file whose blocks never came.
  void copyIsDurableBeforeTheReplace_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("before");  // null: no file
    const QByteArray two = record("Игрок 1", 1, 2, 3) + record("Игрок 2", 4, 5, 6);
    QTest::newRow("save") << Operation::Save << two;
    QTest::newRow("save, no file") << Operation::Save << QByteArray();
    QTest::newRow("reset") << Operation::Reset << two;
  }

  void copyIsDurableBeforeTheReplace() {
    QFETCH(Operation, operation);
    QFETCH(QByteArray, before);
    layer_.reset();
    QTemporaryDir dir;
    prepare(dir.path(), before);
    QVERIFY(run(operation, dir.filePath(kName), layer_));
    const QStringList& calls = layer_.calls;
    const auto replace = calls.indexOf(QStringLiteral("replace records.dat.tmp records.dat"));
    QVERIFY2(replace >= 0, qPrintable(calls.join(QLatin1String(", "))));
    const auto sync = calls.lastIndexOf(QStringLiteral("sync records.dat.tmp"), replace);
    QVERIFY2(sync >= 0, qPrintable(calls.join(QLatin1String(", "))));
    for (qsizetype call = sync + 1; call < calls.size(); ++call) {
      QVERIFY2(!calls[call].startsWith(QLatin1String("write records.dat.tmp")) &&
                   !calls[call].startsWith(QLatin1String("resize records.dat.tmp")),
               qPrintable(calls.join(QLatin1String(", "))));
    }
  }

  void directoryInTheWay_data() {
    QTest::addColumn<Operation>("operation");
    QTest::newRow("save") << Operation::Save;
    QTest::newRow("reset") << Operation::Reset;
  }

  void directoryInTheWay() {
    QFETCH(Operation, operation);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(kName));
    const QString inside = dir.filePath(kName + QStringLiteral("/keep"));
    QVERIFY(fixture::writeFile(inside, "kept"));

    QVERIFY(!run(operation, dir.filePath(kName), layer_));
    QVERIFY(QFileInfo(dir.filePath(kName)).isDir());
    QCOMPARE(fixture::readFile(inside), QByteArray("kept"));
    QCOMPARE(fixture::entries(dir.path()), QStringList{kName});
  }

  void lockHeldByAnotherCopy_data() { directoryInTheWay_data(); }

  void lockHeldByAnotherCopy() {
    QFETCH(Operation, operation);
    QTemporaryDir dir;
    const QByteArray before = record("Игрок 1", 1, 0, 0);
    prepare(dir.path(), before);
    // Held by another opening of the file, as another copy would hold it.
    auto other =
        std::make_unique<vkn::RecordsLock>(dir.filePath(kName), vkn::RecordsFileLayer::plain());
    QVERIFY(other->locked());

    layer_.reset();
    QVERIFY(!run(operation, dir.filePath(kName), layer_));
    QVERIFY(layer_.waits > 0);
    QCOMPARE(fixture::readFile(dir.filePath(kName)), before);

    // Given up while the update waits: it goes on at once.
    layer_.reset();
    layer_.onWait = [&] { other.reset(); };
    QVERIFY(run(operation, dir.filePath(kName), layer_));
    QCOMPARE(layer_.waits, 1);
    layer_.onWait = nullptr;
  }

  // Held by another thread of this process, as a copy of the game would hold
  // it, and given up there while the update waits.
  void lockHeldByAnotherThread_data() { directoryInTheWay_data(); }

  void lockHeldByAnotherThread() {
    QFETCH(Operation, operation);
    QTemporaryDir dir;
    prepare(dir.path(), record("Игрок 1", 1, 0, 0));
    std::promise<bool> locked;
    std::promise<void> release;
    std::thread holder([&, freed = release.get_future()] {
      const vkn::RecordsLock other(dir.filePath(kName), vkn::RecordsFileLayer::plain());
      locked.set_value(other.locked());
      freed.wait_for(std::chrono::seconds(30));  // the watchdog
    });
    std::future<bool> held = locked.get_future();
    const bool heldInTime = held.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    bool released = false;
    auto giveUp = [&] {
      if (!released) {
        released = true;
        release.set_value();
        holder.join();
      }
    };

    layer_.reset();
    layer_.onWait = [&] {
      if (layer_.waits == 2) {
        giveUp();
      }
    };
    const bool saved = heldInTime && held.get() && run(operation, dir.filePath(kName), layer_);
    layer_.onWait = nullptr;
    giveUp();
    QVERIFY(heldInTime);
    QVERIFY(saved);
    QCOMPARE(layer_.waits, 2);
    QCOMPARE(layer_.replaced, 1);
  }

 private:
  static void prepare(const QString& dir, const QByteArray& before) {
    if (!before.isNull()) {
      QVERIFY(fixture::writeFile(QDir(dir).filePath(kName), before));
    }
  }

  FailingFileLayer layer_;
};

QTEST_GUILESS_MAIN(RecordsFaultsTest)
#include "tst_records_faults.moc"
