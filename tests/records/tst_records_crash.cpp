// A copy of the game killed at any point of an update, or the whole system
// going down there: the next start of the game finds the round whole or not
// at all, never half of it, on every path (a new file put in place, or the
// file written where it lies, through a second name in another folder too);
// a round the game called saved is on disk; and rounds another copy kept
// are booked once.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "DyingFileLayer.h"
#include "HardLink.h"
#include "Journals.h"
#include "LoadRecords.h"
#include "RecordFixture.h"
#include "RecordsFile.h"
#include "UnbookedFiles.h"

using vkn::testing::record;

namespace {

const QString kName = QStringLiteral("records.dat");
// A round kept by a copy that ended while another held the lock: "Игрок 1"
// beat "Гость", a name the file does not hold yet.
const QString kKept = QStringLiteral("records.dat.pending-000000000000001-1");

enum class Path {
  Replace,     // a new file put in place
  TwoFolders,  // in place: the file has a second name in another folder
  Mount,       // in place: the file is a mount of its own, and cannot be replaced
  Beside,      // in place, the replace refused, no notes kept with files: a journal beside
  Growing,     // two folders, and room is taken by growing the file
};
enum class Change { NewName, FarApart, Reset, Kept };
using Crash = DyingFileLayer::Crash;

// 3000 records, "Игрок 1" first and "Игрок 2" last, far more than one chunk
// apart.
QByteArray manyRecords() {
  QByteArray bytes = record("Игрок 1", 7, 1, 0);
  for (int i = 1; i < 2999; ++i) {
    bytes += record(QByteArray("N") + QByteArray::number(i), i, 0, 0);
  }
  return bytes + record("Игрок 2", 1, 7, 0);
}

bool change(Change what, const QString& path, vkn::RecordsFileLayer& layer) {
  vkn::RecordsFile file(path, layer);
  switch (what) {
    case Change::NewName:
      return file.save(vkn::RoundResult::Player1Won, QStringLiteral("Игрок 1"),
                       QStringLiteral("Новичок"));
    case Change::FarApart:
    case Change::Kept:
      return file.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"),
                       QStringLiteral("Игрок 2"));
    case Change::Reset:
      return file.reset();
  }
  return false;
}

// How many records bear `name`, and the first one.
std::pair<int, vkn::TRecordEntry> find(const std::vector<vkn::TRecordEntry>& records,
                                       const QString& name) {
  int count = 0;
  vkn::TRecordEntry first;
  for (const vkn::TRecordEntry& entry : records) {
    if (entry.name() == name && count++ == 0) {
      first = entry;
    }
  }
  return {count, first};
}

}  // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Crash)

class RecordsCrashTest : public QObject {
  Q_OBJECT

 private slots:
  void killedAfterEveryChange_data() {
    QTest::addColumn<Path>("path");
    QTest::addColumn<Change>("change");
    QTest::addColumn<Crash>("crash");
    const struct {
      const char* name;
      Path path;
    } paths[] = {{"new file put in place", Path::Replace},
                 {"in place, second name in another folder", Path::TwoFolders},
                 {"in place, a mount of its own", Path::Mount},
                 {"in place, journal beside the file", Path::Beside},
                 {"in place, room taken by growing the file", Path::Growing}};
    const struct {
      const char* name;
      Change change;
    } changes[] = {{"a new name appended", Change::NewName},
                   {"two names far apart", Change::FarApart},
                   {"the reset", Change::Reset},
                   {"a kept round booked first", Change::Kept}};
    const struct {
      const char* name;
      Crash crash;
    } crashes[] = {{"copy killed", Crash::Kill},
                   {"power cut", Crash::PowerCut},
                   {"power cut, a write torn", Crash::TornPower}};
    for (const auto& [pathName, path] : paths) {
      for (const auto& [changeName, what] : changes) {
        for (const auto& [crashName, crash] : crashes) {
          QTest::addRow("%s, %s, %s", pathName, changeName, crashName) << path << what << crash;
        }
      }
    }
  }

  // For every n, a copy that stops dead after its n-th change to the disk,
  // then the crash; then the next start of the game (through the other
  // folder, where the file has one), and the next round.
  void killedAfterEveryChange() {
    QFETCH(Path, path);
    QFETCH(Change, change);
    QFETCH(Crash, crash);
    if (crash != Crash::Kill && !DyingFileLayer::crashesTheSystem()) {
      QSKIP("a crash of the system is played on POSIX file systems only");
    }
    const QByteArray before = manyRecords();

    QTemporaryDir clean;
    if (!prepare(clean.path(), path, change)) {
      QSKIP(qPrintable(skip_));
    }
    QVERIFY(::change(change, dying(clean.path()), layer_));
    const int changes = layer_.changes;
    const QByteArray after = vkn::testing::readFile(dying(clean.path()));
    QVERIFY(after != before);
    const bool inPlace = path != Path::Replace || change == Change::Kept;
    const bool notes = path != Path::Beside && vkn::testing::keepsNotes(clean.path());
    QCOMPARE(layer_.calls.contains(QStringLiteral("write note journal")), inPlace && notes);
    QCOMPARE(layer_.calls.contains(QStringLiteral("create records.dat.journal")),
             inPlace && !notes);
    QVERIFY(!QFile::exists(clean.filePath(QStringLiteral("a/") + kKept)));

    QString table;
    for (int n = 0; n <= changes; ++n) {
      QTemporaryDir dir;
      QVERIFY(prepare(dir.path(), path, change));
      layer_.revive(n);
      // Saved once the round is on disk, if the copy dies before it has
      // cleared up (a journal, a kept file) too.
      const bool done = ::change(change, dying(dir.path()), layer_);
      QVERIFY(done || n < changes);
      const QString calls = layer_.calls.join(QLatin1String(", "));
      layer_.crash(crash);

      // The next start: the file is read, and whatever a copy left is
      // finished, through the other folder where the file has two.
      const vkn::testing::LoadedRecords loaded = vkn::testing::loadRecords(next(dir.path()));
      QCOMPARE(loaded.state, vkn::RecordsFileState::Read);
      const QByteArray found = vkn::testing::readFile(next(dir.path()));
      QVERIFY2(found == before || found == after,
               qPrintable(QStringLiteral("half a round after change %1 of %2: %3")
                              .arg(n)
                              .arg(changes)
                              .arg(calls)));
      // Saved is on disk.
      QVERIFY2(!done || found == after, qPrintable(QStringLiteral("saved, then lost: ") + calls));
      QCOMPARE(vkn::testing::readFile(dying(dir.path())), found);
      QVERIFY(!vkn::testing::journalLeft(next(dir.path())));
      table += found == after ? QLatin1Char('+') : QLatin1Char('-');

      // And the next round lands once on what is there; the dying copy's
      // folder, started again, books what it still keeps.
      QVERIFY(vkn::RecordsFile(next(dir.path()))
                  .save(vkn::RoundResult::Player2Won, QStringLiteral("Игрок 1"),
                        QStringLiteral("Игрок 2")));
      QVERIFY(vkn::RecordsFile(dying(dir.path())).bookUnbooked(vkn::RecordsLock::Wait::No));
      const vkn::testing::LoadedRecords last = vkn::testing::loadRecords(dying(dir.path()));
      const auto [players1, player1] = find(last.records, QStringLiteral("Игрок 1"));
      QCOMPARE(players1, 1);
      QCOMPARE(player1.Losses, loaded.records.front().Losses + 1);
      if (change == Change::Kept) {
        // The kept round counted once, whatever the crash.
        const auto [guests, guest] = find(last.records, QStringLiteral("Гость"));
        QCOMPARE(guests, 1);
        QCOMPARE(guest.Losses, 1);
        QCOMPARE(player1.Wins, 8);
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("a/") + kKept)));
      }
      QVERIFY(!vkn::testing::journalLeft(dying(dir.path())));
    }
    // Before the journal or the copy is complete the round is absent (-),
    // from then on whole (+).
    qInfo("%d changes: %s", changes, qPrintable(table));
    QVERIFY(table.startsWith(QLatin1Char('-')));
    QVERIFY(table.endsWith(QLatin1Char('+')));
  }

  // Rounds kept as the game ends, while another copy holds the lock: once
  // keepUnbooked() says they are kept, a crash of the system leaves them
  // there; a copy that dies while keeping them leaves them whole or not at
  // all.
  void keptRoundsSurviveACrash() {
    if (!DyingFileLayer::crashesTheSystem()) {
      QSKIP("a crash of the system is played on POSIX file systems only");
    }
    for (int n = 0;; ++n) {
      QTemporaryDir dir;
      const QString path = dir.filePath(kName);
      QVERIFY(vkn::testing::writeFile(path, manyRecords()));
      const vkn::RecordsLock other(path, vkn::RecordsFileLayer::plain());
      QVERIFY(other.locked());
      layer_.refuseReplace = layer_.noNotes = layer_.reserveGrows = false;
      layer_.revive(-1);
      vkn::RecordsFile records(path, layer_);
      QVERIFY(!records.save(vkn::RoundResult::Player1Won, QStringLiteral("Игрок 1"),
                            QStringLiteral("Гость")));
      layer_.revive(n);
      const bool kept = records.keepUnbooked();
      const int changes = layer_.changes;
      layer_.crash(Crash::PowerCut);
      const std::vector<vkn::UnbookedFile> found =
          vkn::readUnbookedFiles(path, vkn::RecordsFileLayer::plain(), 10);
      QVERIFY(!kept || found.size() == 1);
      if (!found.empty()) {
        QCOMPARE(found.front().rounds.size(), std::size_t(1));
        QCOMPARE(found.front().rounds.front().name2, QByteArray("Гость"));
      }
      if (!layer_.dead) {
        QVERIFY(kept);
        qInfo("%d changes", changes);
        break;
      }
    }
  }

 private:
  // The dying copy's records file, in folder "a"; the next start's, in "b"
  // where the file has a second name there.
  static QString dying(const QString& dir) { return dir + QStringLiteral("/a/") + kName; }
  QString next(const QString& dir) const {
    return dir + (twoFolders_ ? QStringLiteral("/b/") : QStringLiteral("/a/")) + kName;
  }

  // False when the case cannot be made here (why: in skip_) or its files
  // could not be written.
  bool prepare(const QString& dir, Path path, Change change) {
    skip_.clear();
    twoFolders_ = path == Path::TwoFolders || path == Path::Growing;
    if (!QDir(dir).mkpath(QStringLiteral("a")) || !QDir(dir).mkpath(QStringLiteral("b")) ||
        !vkn::testing::writeFile(dying(dir), manyRecords())) {
      return false;
    }
    if (twoFolders_ && !vkn::testing::hardLink(dying(dir), next(dir))) {
      skip_ = QStringLiteral("no hard links here");
      return false;
    }
    if (path != Path::Beside && path != Path::Replace && !vkn::testing::keepsNotes(dir)) {
      skip_ = QStringLiteral(
          "this file system keeps no notes with a file (extended attributes), which an "
          "update of a file with two names needs: there the update is refused");
      return false;
    }
    if (change == Change::Kept) {
      const QByteArray kept =
          vkn::encodeUnbookedFile({{vkn::RoundResult::Player1Won, "Игрок 1", QByteArray("Гость")}});
      if (!vkn::testing::writeFile(QDir(dir).filePath(QStringLiteral("a/") + kKept), kept)) {
        return false;
      }
    }
    layer_.refuseReplace = path == Path::Mount || path == Path::Beside;
    layer_.refusal = path == Path::Mount ? vkn::FileError::Busy : vkn::FileError::Denied;
    layer_.noNotes = path == Path::Beside;
    layer_.reserveGrows = path == Path::Growing;
    layer_.revive(-1);
    return true;
  }

  DyingFileLayer layer_;
  bool twoFolders_ = false;
  QString skip_;
};

QTEST_GUILESS_MAIN(RecordsCrashTest)
#include "tst_records_crash.moc"
