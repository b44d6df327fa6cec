// A copy of the game killed at any point of an update: the next opening of
// the file finds the round whole or not at all, never half of it, on every
// path (a new file put in place, or the file written where it lies).

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "DyingFileLayer.h"
#include "HardLink.h"
#include "LoadRecords.h"
#include "RecordFixture.h"
#include "RecordsFile.h"

using fixture::record;

namespace {

const QString kName = QStringLiteral("records.dat");
const QString kSecond = QStringLiteral("second.dat");

enum class Path { Replace, SecondName, RefusedReplace };
enum class Change { NewName, FarApart, Reset };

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
      return file.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"),
                       QStringLiteral("Игрок 2"));
    case Change::Reset:
      return file.reset();
  }
  return false;
}

}  // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Change)

class RecordsCrashTest : public QObject {
  Q_OBJECT

 private slots:
  void killedAfterEveryChange_data() {
    QTest::addColumn<Path>("path");
    QTest::addColumn<Change>("change");
    const struct {
      const char* name;
      Path path;
    } paths[] = {{"new file put in place", Path::Replace},
                 {"in place, second name", Path::SecondName},
                 {"in place, replace refused", Path::RefusedReplace}};
    const struct {
      const char* name;
      Change change;
    } changes[] = {{"a new name appended", Change::NewName},
                   {"two names far apart", Change::FarApart},
                   {"the reset", Change::Reset}};
    for (const auto& [pathName, path] : paths) {
      for (const auto& [changeName, what] : changes) {
        QTest::addRow("%s, %s", pathName, changeName) << path << what;
      }
    }
  }

  // For every n, a copy that stops dead after its n-th change to the disk,
  // then a fresh opening of the file, as the next start of the game makes.
  void killedAfterEveryChange() {
    QFETCH(Path, path);
    QFETCH(Change, change);
    const QByteArray before = manyRecords();

    QTemporaryDir clean;
    prepare(clean.path(), path);
    layer_.refuseReplace = path == Path::RefusedReplace;
    layer_.revive(-1);
    QVERIFY(::change(change, clean.filePath(kName), layer_));
    const int changes = layer_.changes;
    const QByteArray after = fixture::readFile(clean.filePath(kName));
    QVERIFY(after != before);
    const bool journaled = layer_.calls.contains(QStringLiteral("create records.dat.journal"));
    QCOMPARE(journaled, path != Path::Replace);
    QCOMPARE(layer_.calls.contains(QStringLiteral("replace")), path != Path::SecondName);

    QString table;
    for (int n = 0; n <= changes; ++n) {
      QTemporaryDir dir;
      prepare(dir.path(), path);
      layer_.revive(n);
      const bool done = ::change(change, dir.filePath(kName), layer_);
      QCOMPARE(done, n == changes);

      // The next start: the file is read, and whatever a copy left is finished.
      const fixture::LoadedRecords loaded = fixture::loadRecords(dir.filePath(kName));
      QCOMPARE(loaded.state, vkn::RecordsFileState::Read);
      const QByteArray found = fixture::readFile(dir.filePath(kName));
      QVERIFY2(found == before || found == after,
               qPrintable(QStringLiteral("half a round after change %1 of %2: %3")
                              .arg(n)
                              .arg(changes)
                              .arg(layer_.calls.join(QLatin1String(", ")))));
      if (path == Path::SecondName) {
        QCOMPARE(fixture::readFile(dir.filePath(kSecond)), found);
      }
      QVERIFY(!QFile::exists(dir.filePath(kName + QStringLiteral(".journal"))));
      table += found == after ? QLatin1Char('+') : QLatin1Char('-');

      // And the next round lands once on what is there.
      QVERIFY(vkn::RecordsFile(dir.filePath(kName))
                  .save(vkn::RoundResult::Player2Won, QStringLiteral("Игрок 1"),
                        QStringLiteral("Игрок 2")));
      const fixture::LoadedRecords next = fixture::loadRecords(dir.filePath(kName));
      QCOMPARE(next.records.front().Losses, loaded.records.front().Losses + 1);
    }
    // Before the journal or the copy is complete the round is absent (-),
    // from then on whole (+).
    qInfo("%d changes: %s", changes, qPrintable(table));
    QVERIFY(table.startsWith(QLatin1Char('-')));
    QVERIFY(table.endsWith(QLatin1Char('+')));
  }

 private:
  static void prepare(const QString& dir, Path path) {
    QVERIFY(fixture::writeFile(QDir(dir).filePath(kName), manyRecords()));
    if (path == Path::SecondName &&
        !fixture::hardLink(QDir(dir).filePath(kName), QDir(dir).filePath(kSecond))) {
      QSKIP("no hard links here");
    }
  }

  DyingFileLayer layer_;
};

QTEST_GUILESS_MAIN(RecordsCrashTest)
#include "tst_records_crash.moc"
