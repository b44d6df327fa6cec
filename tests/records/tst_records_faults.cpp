// A records operation that fails, wherever it fails, leaves the file as it
// was and nothing else behind.

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <future>
#include <thread>

#include "FailingFileLayer.h"
#include "HardLink.h"
#include "Journals.h"
#include "LoadRecords.h"
#include "RecordFixture.h"
#include "RecordsFile.h"
#include "RecordsLock.h"
#include "UnbookedFiles.h"

using vkn::testing::record;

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
Q_DECLARE_METATYPE(vkn::FileError)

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
    const int replaceStep = layer_.replaceStep;
    const QByteArray after = vkn::testing::readFile(clean.filePath(kName));
    QVERIFY(steps >= 4);           // at least lock, open, write, commit
    QCOMPARE(layer_.replaced, 1);  // whole, not in place

    for (int failAt = 1; failAt <= steps; ++failAt) {
      layer_.reset(failAt);
      QTemporaryDir dir;
      prepare(dir.path(), before);
      const bool done = run(operation, dir.filePath(kName), layer_);
      if (failAt == replaceStep) {
        // A refused replace leaves the old file as it was: written in place.
        QVERIFY(done);
        QCOMPARE(layer_.replaced, 0);
        QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
        QCOMPARE(vkn::testing::readFile(dir.filePath(kName)).toHex(' '), after.toHex(' '));
        continue;
      }
      if (failAt == replaceStep + 1) {
        // The new file is in place, but its name may not be on disk: not
        // saved, and not tried again either (it would count twice).
        QCOMPARE(layer_.calls.last(), QStringLiteral("sync folder of records.dat"));
        QVERIFY(!done);
        QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
        QCOMPARE(vkn::testing::readFile(dir.filePath(kName)).toHex(' '), after.toHex(' '));
        continue;
      }
      QVERIFY2(!done, qPrintable(QString::number(failAt)));
      if (before.isNull()) {
        QCOMPARE(vkn::testing::entries(dir.path()), QStringList());
      } else {
        QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
        QCOMPARE(vkn::testing::readFile(dir.filePath(kName)).toHex(' '), before.toHex(' '));
      }
    }
  }

  // The new copy is on disk before it takes the old file's place: a crash
  // just after the replace must not leave a file whose blocks never came;
  // and the replace is, before the save returns.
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
    // And the new name is on disk before the save returns.
    QCOMPARE(calls.last(), QStringLiteral("sync folder of records.dat"));
  }

  // A round that waited in vain for another copy's lock stays pending and
  // lands once, in order, by a retry that does not wait or with the next
  // round; a reset forgets what is pending.
  void pendingRoundLandsOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(kName);
    const QByteArray before = record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0);
    prepare(dir.path(), before);
    auto other = std::make_unique<vkn::RecordsLock>(path, vkn::RecordsFileLayer::plain());
    QVERIFY(other->locked());

    layer_.reset();
    vkn::RecordsFile file(path, layer_);
    QVERIFY(!file.save(vkn::RoundResult::Player1Won, QStringLiteral("Игрок 1"),
                       QStringLiteral("Игрок 2")));
    QVERIFY(layer_.waits > 0);
    QCOMPARE(file.unbookedRounds(), std::size_t(1));
    QCOMPARE(vkn::testing::readFile(path), before);

    layer_.waits = 0;
    QVERIFY(!file.bookUnbooked(vkn::RecordsLock::Wait::No));
    QCOMPARE(layer_.waits, 0);
    QCOMPARE(file.unbookedRounds(), std::size_t(1));

    other.reset();
    // The next round books the pending one first.
    QVERIFY(file.save(vkn::RoundResult::Player2Won, QStringLiteral("Игрок 1"),
                      QStringLiteral("Новичок")));
    QCOMPARE(file.unbookedRounds(), std::size_t(0));
    const QByteArray booked =
        record("Игрок 1", 2, 1, 0) + record("Игрок 2", 0, 2, 0) + record("Новичок", 1, 0, 0);
    QCOMPARE(vkn::testing::readFile(path).toHex(' '), booked.toHex(' '));
    QVERIFY(file.bookUnbooked(vkn::RecordsLock::Wait::No));
    QCOMPARE(vkn::testing::readFile(path), booked);

    // Pending, then reset: the reset's one record, and nothing lands after.
    other = std::make_unique<vkn::RecordsLock>(path, vkn::RecordsFileLayer::plain());
    QVERIFY(!file.save(vkn::RoundResult::Draw, QStringLiteral("a"), QStringLiteral("b")));
    QVERIFY(!file.reset());
    QCOMPARE(file.unbookedRounds(), std::size_t(1));
    other.reset();
    QVERIFY(file.reset());
    QCOMPARE(file.unbookedRounds(), std::size_t(0));
    QVERIFY(file.bookUnbooked(vkn::RecordsLock::Wait::No));
    QCOMPARE(vkn::testing::readFile(path), record("Игрок 1", 0, 0, 0));
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
  }

  // Wherever the new copy cannot take the file's place (a bind-mounted file
  // gives EBUSY, another file system EXDEV, a file open on Windows a
  // sharing violation), the old file is still there: written in place. So
  // it is where no copy can be made for lack of rights: one that cannot be
  // given the file's owner (a file of another user in a folder of one's
  // own), or a folder that takes no new file at all, where the journal is
  // kept with the file, or where that cannot be either, there is none.
  void refusedReplaceWritesInPlace_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<vkn::FileError>("error");
    QTest::addColumn<bool>("journaled");
    QTest::newRow("replace busy") << "replace" << vkn::FileError::Busy << true;
    QTest::newRow("replace denied") << "replace" << vkn::FileError::Denied << true;
    QTest::newRow("replace, other error") << "replace" << vkn::FileError::Failed << true;
    QTest::newRow("replace, no room") << "replace" << vkn::FileError::NoRoom << true;
    QTest::newRow("copy denied its owner") << "copy" << vkn::FileError::Denied << true;
    QTest::newRow("folder takes no new file") << "create" << vkn::FileError::Denied << true;
    QTest::newRow("folder takes no new file, no notes kept")
        << "create,note" << vkn::FileError::Denied << false;
  }

  void refusedReplaceWritesInPlace() {
    QFETCH(QString, call);
    QFETCH(vkn::FileError, error);
    QFETCH(bool, journaled);
    {
      const QTemporaryDir probe;
      const bool notes = vkn::testing::keepsNotes(probe.path());
      if (error == vkn::FileError::Busy && !notes) {
        QSKIP(
            "a mount of its own is not written where no notes are kept with a file (see "
            "otherNameWithoutNotesIsNotWritten)");
      }
      journaled = journaled && notes;
    }
    for (const Operation operation : {Operation::Save, Operation::Reset}) {
      QTemporaryDir dir;
      prepare(dir.path(), record("Игрок 1", 1, 0, 0));
      layer_.reset(0, error);
      layer_.failOn = call.split(QLatin1Char(','));
      QVERIFY(run(operation, dir.filePath(kName), layer_));
      QCOMPARE(layer_.replaced, 0);
      QCOMPARE(
          vkn::testing::readFile(dir.filePath(kName)).toHex(' '),
          (operation == Operation::Save ? record("Игрок 1", 1, 0, 1) + record("Новичок", 0, 0, 1)
                                        : record("Игрок 1", 0, 0, 0))
              .toHex(' '));
      QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
      QCOMPARE(layer_.calls.contains(QStringLiteral("write note journal of records.dat")),
               journaled);
    }
  }

  // A file with a second name is written in place, so both names keep
  // showing the same records.
  void secondNameSeesTheRound() {
    QTemporaryDir dir;
    prepare(dir.path(), record("Игрок 1", 1, 0, 0));
    const QString second = dir.filePath(QStringLiteral("second.dat"));
    if (!vkn::testing::hardLink(dir.filePath(kName), second)) {
      QSKIP("no hard links here");
    }
    if (!vkn::testing::keepsNotes(dir.path())) {
      QSKIP(
          "a file of two names is not written where no notes are kept with a file (see "
          "otherNameWithoutNotesIsNotWritten)");
    }
    layer_.reset();
    QVERIFY(run(Operation::Save, dir.filePath(kName), layer_));
    QCOMPARE(layer_.replaced, 0);
    const QByteArray after = record("Игрок 1", 1, 0, 1) + record("Новичок", 0, 0, 1);
    QCOMPARE(vkn::testing::readFile(dir.filePath(kName)).toHex(' '), after.toHex(' '));
    QCOMPARE(vkn::testing::readFile(second).toHex(' '), after.toHex(' '));
    QVERIFY(run(Operation::Reset, dir.filePath(kName), layer_));
    QCOMPARE(vkn::testing::readFile(second), record("Игрок 1", 0, 0, 0));
  }

  // A file reached through another name or mount, where the file system
  // keeps no notes with a file: a journal beside this name would not be
  // found through the other, so nothing is written at all; the player is
  // told why, once, and the round stays pending.
  void otherNameWithoutNotesIsNotWritten_data() {
    QTest::addColumn<bool>("mount");
    QTest::newRow("a second name") << false;
    QTest::newRow("a mount of its own") << true;
  }

  void otherNameWithoutNotesIsNotWritten() {
    QFETCH(bool, mount);
    QTemporaryDir dir;
    const QByteArray before = record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0);
    prepare(dir.path(), before);
    QStringList entries{kName};
    if (!mount) {
      if (!vkn::testing::hardLink(dir.filePath(kName),
                                  dir.filePath(QStringLiteral("second.dat")))) {
        QSKIP("no hard links here");
      }
      entries.append(QStringLiteral("second.dat"));
    }
    layer_.reset(0, vkn::FileError::Busy);
    layer_.failOn = mount ? QStringList{QStringLiteral("note"), QStringLiteral("replace")}
                          : QStringList{QStringLiteral("note")};
    vkn::RecordsFile file(dir.filePath(kName), layer_);
    for (int round = 0; round < 2; ++round) {
      QVERIFY(
          !file.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"), QStringLiteral("Игрок 2")));
      QCOMPARE(vkn::testing::readFile(dir.filePath(kName)), before);
      QCOMPARE(vkn::testing::entries(dir.path()), entries);
      const std::vector<vkn::RecordsProblem> said = file.takeProblems();
      if (round == 0) {
        QVERIFY(vkn::testing::sameProblems(
            said, {{vkn::RecordsProblemKind::SharedNoJournal, dir.filePath(kName), false}}));
      } else {
        QVERIFY(said.empty());
      }
    }
    QCOMPARE(file.unbookedRounds(), std::size_t(2));
  }

  // In place, the journal is on disk before the file changes, and goes only
  // once the file is synced: a crash between can never leave part of the
  // round with no journal to finish it.
  void journalSpansTheWritesInPlace_data() {
    QTest::addColumn<bool>("notes");
    QTest::newRow("journal kept with the file") << true;
    QTest::newRow("journal beside the file") << false;
  }

  void journalSpansTheWritesInPlace() {
    QFETCH(bool, notes);
    QTemporaryDir dir;
    prepare(dir.path(), record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0));
    if (notes && !vkn::testing::keepsNotes(dir.path())) {
      QSKIP("this file system keeps no notes with a file");
    }
    layer_.reset();
    layer_.failOn = notes ? QStringList{QStringLiteral("replace")}
                          : QStringList{QStringLiteral("replace"), QStringLiteral("note")};
    QVERIFY(run(Operation::Save, dir.filePath(kName), layer_));
    const QStringList& calls = layer_.calls;
    const QString all = calls.join(QLatin1String(", "));
    const QString made = notes ? QStringLiteral("write note journal of records.dat")
                               : QStringLiteral("sync folder of records.dat.journal");
    const QString gone = notes ? QStringLiteral("remove note journal of records.dat")
                               : QStringLiteral("remove records.dat.journal");
    const qsizetype journal = calls.indexOf(made);
    const qsizetype firstWrite = calls.indexOf(QStringLiteral("write records.dat"));
    const qsizetype synced = calls.lastIndexOf(QStringLiteral("sync records.dat"));
    const qsizetype removed = calls.indexOf(gone);
    QVERIFY2(journal >= 0 && firstWrite > journal, qPrintable(all));
    QVERIFY2(calls.lastIndexOf(QStringLiteral("write records.dat")) < synced, qPrintable(all));
    QVERIFY2(synced >= 0 && removed > synced, qPrintable(all));
    QCOMPARE(vkn::testing::readFile(dir.filePath(kName)),
             record("Игрок 1", 1, 0, 1) + record("Игрок 2", 0, 1, 0) + record("Новичок", 0, 0, 1));
    QVERIFY(!vkn::testing::journalLeft(dir.filePath(kName)));
  }

  // Rounds other copies kept as they ended are booked in the order they were
  // kept (their names' order, whatever order the system lists them in), ahead
  // of this copy's own, all in one update; a file of a thousand rounds too.
  void keptRoundsInOrderInOneUpdate() {
    QTemporaryDir dir;
    const QString path = dir.filePath(kName);
    prepare(dir.path(), record("Игрок 1", 0, 0, 0));
    std::vector<vkn::UnbookedRound> draws(
        1000, vkn::UnbookedRound{vkn::RoundResult::Draw, "Игрок 1", "Игрок 2"});
    for (int kept = 1; kept <= 5; ++kept) {
      std::vector<vkn::UnbookedRound> rounds{
          {vkn::RoundResult::Player1Won, "Игрок 1", "Гость " + QByteArray::number(kept)}};
      if (kept == 1) {
        rounds.insert(rounds.end(), draws.begin(), draws.end());
      }
      QVERIFY(vkn::testing::writeFile(
          path + QStringLiteral(".pending-00000000000000%1-%2").arg(kept).arg(100 - kept),
          vkn::encodeUnbookedFile(rounds)));
    }
    // A round of this copy's own, pending: the lock was held at its end.
    auto other = std::make_unique<vkn::RecordsLock>(path, vkn::RecordsFileLayer::plain());
    layer_.reset();
    layer_.reverseListing = true;
    vkn::RecordsFile file(path, layer_);
    QVERIFY(!file.save(vkn::RoundResult::Player2Won, QStringLiteral("Игрок 1"),
                       QStringLiteral("Свой")));
    other.reset();
    layer_.reset();
    QVERIFY(file.save(vkn::RoundResult::Draw, QStringLiteral("Свой"), QStringLiteral("Игрок 2")));
    layer_.reverseListing = false;

    QStringList rows;
    for (const vkn::TRecordEntry& entry : vkn::testing::loadRecords(path).records) {
      rows << QStringLiteral("%1 %2/%3/%4")
                  .arg(entry.name())
                  .arg(entry.Wins)
                  .arg(entry.Losses)
                  .arg(entry.Draws);
    }
    QCOMPARE(rows, (QStringList{QStringLiteral("Игрок 1 5/1/1000"), QStringLiteral("Гость 1 0/1/0"),
                                QStringLiteral("Игрок 2 0/0/1001"), QStringLiteral("Гость 2 0/1/0"),
                                QStringLiteral("Гость 3 0/1/0"), QStringLiteral("Гость 4 0/1/0"),
                                QStringLiteral("Гость 5 0/1/0"), QStringLiteral("Свой 1/0/1")}));
    QCOMPARE(layer_.calls.filter(QStringLiteral("write note journal")).size(), 1);
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
  }

  // In place, room for the whole round is made before anything is written:
  // with none left, the round is not booked at all, and stays pending.
  void fullDiskBooksNothing_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("player2");
    QTest::addColumn<QByteArray>("after");
    const QByteArray players = record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0);
    const QByteArray withNew =
        record("Игрок 1", 2, 0, 0) + record("Игрок 2", 0, 1, 0) + record("Новичок", 0, 1, 0);
    QTest::newRow("a new name") << players << QStringLiteral("Новичок") << withNew;
    QTest::newRow("a new name after a tail")
        << players + "tail" << QStringLiteral("Новичок") << withNew;
    QTest::newRow("both known") << players << QStringLiteral("Игрок 2")
                                << record("Игрок 1", 2, 0, 0) + record("Игрок 2", 0, 2, 0);
    QTest::newRow("empty file") << QByteArray("") << QStringLiteral("Игрок 2") << players;
  }

  // So with a journal kept with the file, and with none (no notes kept),
  // and where room taken past the end grows the file with zeros.
  void fullDiskBooksNothing() {
    QFETCH(QByteArray, before);
    QFETCH(QString, player2);
    QFETCH(QByteArray, after);
    for (const bool notes : {true, false}) {
      for (const bool grows : {false, true}) {
        QTemporaryDir dir;
        prepare(dir.path(), before);
        if (notes && !vkn::testing::keepsNotes(dir.path())) {
          continue;  // none kept here: the second pass covers it
        }
        layer_.reset(0, vkn::FileError::NoRoom);
        layer_.reserveGrows = grows;
        const QStringList closed =
            notes ? QStringList{QStringLiteral("create")}
                  : QStringList{QStringLiteral("create"), QStringLiteral("note")};
        layer_.failOn = closed + QStringList{QStringLiteral("reserve")};
        vkn::RecordsFile file(dir.filePath(kName), layer_);
        QVERIFY(!file.save(vkn::RoundResult::Player1Won, QStringLiteral("Игрок 1"), player2));
        QVERIFY(!layer_.calls.filter(QStringLiteral("reserve")).isEmpty());
        QCOMPARE(layer_.calls.contains(QStringLiteral("write note journal of records.dat")), notes);
        QCOMPARE(file.unbookedRounds(), std::size_t(1));
        QCOMPARE(vkn::testing::readFile(dir.filePath(kName)).toHex(' '), before.toHex(' '));
        QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
        QVERIFY(!vkn::testing::journalLeft(dir.filePath(kName)));

        // Room again: the pending round lands whole.
        layer_.failOn = closed;
        QVERIFY(file.bookUnbooked(vkn::RecordsLock::Wait::No));
        QCOMPARE(vkn::testing::readFile(dir.filePath(kName)).toHex(' '), after.toHex(' '));
        layer_.reserveGrows = false;
      }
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
    QVERIFY(vkn::testing::writeFile(inside, "kept"));

    QVERIFY(!run(operation, dir.filePath(kName), layer_));
    QVERIFY(QFileInfo(dir.filePath(kName)).isDir());
    QCOMPARE(vkn::testing::readFile(inside), QByteArray("kept"));
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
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
    QCOMPARE(vkn::testing::readFile(dir.filePath(kName)), before);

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
      freed.wait_for(std::chrono::seconds(60));  // the watchdog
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
      QVERIFY(vkn::testing::writeFile(QDir(dir).filePath(kName), before));
    }
  }

  FailingFileLayer layer_;
};

QTEST_GUILESS_MAIN(RecordsFaultsTest)
#include "tst_records_faults.moc"
