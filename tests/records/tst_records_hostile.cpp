// Journals and kept files beside the records that the game did not write,
// or that no longer fit the file: never played or booked, said once where it
// matters, and never in the way of the next save.

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "FailingFileLayer.h"
#include "HardLink.h"
#include "Journals.h"
#include "LoadRecords.h"
#include "RecordFixture.h"
#include "RecordsFile.h"
#include "RecordsJournal.h"
#include "UnbookedFiles.h"

using vkn::testing::record;
using Kind = vkn::RecordsProblemKind;

namespace {

const QString kName = QStringLiteral("records.dat");

// The records, and the same after a journal that fits them: "Игрок 1" beat
// "Другой", the two records side by side; `draws` of "Игрок 1" and "Игрок 2".
QByteArray contents(int wins1, int losses2, int draws = 0) {
  return record("Игрок 1", wins1, 0, draws) + record("Другой", 1, losses2, 1) +
         record("Игрок 2", 0, 3, draws);
}
const QByteArray kBefore = contents(3, 1);
const QByteArray kPlayed = contents(4, 2);

vkn::Journal fitting() {
  vkn::Journal journal;
  journal.oldSize = kBefore.size();
  journal.newSize = kBefore.size();
  journal.rounds = 1;
  journal.runs = {{0, kBefore.left(88), kPlayed.left(88)}};
  return journal;
}

QByteArray encoded(const std::function<void(vkn::Journal&)>& change) {
  vkn::Journal journal = fitting();
  change(journal);
  return vkn::encodeJournal(journal);
}

enum class Place { Beside, WithTheFile, WithTheFileTwoNames };
enum class Thing { Bytes, LinkElsewhere, LinkToOther, Fifo, Folder, SecondName, OtherOwner };

struct Case {
  const char* name;
  Thing thing;
  QByteArray bytes;  // the journal's (for a thing elsewhere, the file it leads to)
  std::optional<Kind> said;
  bool played;
};

std::vector<Case> journalCases() {
  const QByteArray fits = vkn::encodeJournal(fitting());
  // A counter of the first record the journal writes: bytes that still
  // decode, but not what was sealed.
  QByteArray flipped = fits;
  const qsizetype counter = 8 + 8 + 8 + 4 + 4 + 8 + 4 + 88 + 32;
  flipped[counter] = static_cast<char>(flipped[counter] ^ 1);
  const QByteArray offName =
      record("Игрок 1", 4, 0, 0).replace(0, 1, QByteArray(1, static_cast<char>(200)));
  return {
      {"a journal that fits", Thing::Bytes, fits, std::nullopt, true},
      {"an offset past the end", Thing::Bytes,
       encoded([](vkn::Journal& j) { j.runs[0].at = vkn::testing::recordAt(10); }),
       Kind::JournalUnfit, false},
      {"an offset inside a record", Thing::Bytes,
       encoded([](vkn::Journal& j) { j.runs[0].at = 10; }), Kind::JournalUnfit, false},
      {"a run of part of a record", Thing::Bytes, encoded([](vkn::Journal& j) {
         j.runs[0].before.truncate(20);
         j.runs[0].after.truncate(20);
       }),
       Kind::JournalUnfit, false},
      {"a new length of 16 GiB", Thing::Bytes,
       encoded([](vkn::Journal& j) { j.newSize = qint64{16} << 30; }), Kind::JournalUnfit, false},
      {"227,271 records appended for one round", Thing::Bytes, encoded([](vkn::Journal& j) {
         const qsizetype added = vkn::testing::recordAt(227271);
         j.runs.push_back({j.oldSize, {}, QByteArray(added, '\x01').replace(0, 1, "\x05")});
         j.newSize = j.oldSize + added;
       }),
       Kind::JournalUnfit, false},
      {"a record appended with a name of 200 bytes", Thing::Bytes, encoded([&](vkn::Journal& j) {
         j.runs.push_back({j.oldSize, {}, offName});
         j.newSize = j.oldSize + vkn::testing::kRecordLength;
       }),
       Kind::JournalUnfit, false},
      {"an old length not the file's", Thing::Bytes,
       encoded([](vkn::Journal& j) { j.oldSize = j.newSize = 176; }), Kind::JournalUnfit, false},
      {"replacing bytes the file does not hold", Thing::Bytes,
       encoded([](vkn::Journal& j) { j.runs[0].before = QByteArray(88, 'x'); }), Kind::JournalUnfit,
       false},
      {"the checksum wrong", Thing::Bytes, flipped, std::nullopt, false},
      {"cut short", Thing::Bytes, fits.left(fits.size() - 10), std::nullopt, false},
      {"a link to a journal that fits, elsewhere", Thing::LinkElsewhere, fits, Kind::JournalNotOurs,
       false},
      {"a link to another file", Thing::LinkToOther, "secret", Kind::JournalNotOurs, false},
      {"a FIFO", Thing::Fifo, {}, Kind::JournalNotOurs, false},
      {"a folder", Thing::Folder, {}, Kind::JournalNotOurs, false},
      {"a second name of a journal that fits", Thing::SecondName, fits, Kind::JournalNotOurs,
       false},
      {"another user's journal that fits", Thing::OtherOwner, fits, Kind::JournalNotOurs, false},
  };
}

// Makes `thing` at `path` (links lead into `elsewhere`); why not, if it
// cannot be made here.
QString make(Thing thing, const QString& path, const QByteArray& bytes, const QString& elsewhere) {
  const QString target = QDir(elsewhere).filePath(QStringLiteral("target"));
  switch (thing) {
    case Thing::Bytes:
      return vkn::testing::writeFile(path, bytes) ? QString() : QStringLiteral("cannot write");
    case Thing::Folder:
      return QDir().mkdir(path) ? QString() : QStringLiteral("cannot make a folder");
    case Thing::SecondName:
      return vkn::testing::writeFile(target, bytes) && vkn::testing::hardLink(target, path)
                 ? QString()
                 : QStringLiteral("no hard links here");
    case Thing::LinkElsewhere:
    case Thing::LinkToOther:
    case Thing::Fifo:
    case Thing::OtherOwner:
      break;
  }
#ifdef _WIN32
  return QStringLiteral("made with POSIX calls");
#else
  const QByteArray name = QFile::encodeName(path);
  switch (thing) {
    case Thing::LinkElsewhere:
    case Thing::LinkToOther:
      return vkn::testing::writeFile(target, bytes) && QFile::link(target, path)
                 ? QString()
                 : QStringLiteral("no symbolic links here");
    case Thing::Fifo:
      return ::mkfifo(name.constData(), 0600) == 0 ? QString() : QStringLiteral("no FIFO here");
    case Thing::OtherOwner:
      if (::geteuid() != 0) {
        return QStringLiteral("only root can give a file to another user");
      }
      return vkn::testing::writeFile(path, bytes) && ::chown(name.constData(), 65533, 65533) == 0
                 ? QString()
                 : QStringLiteral("cannot give the file away");
    default:
      return QStringLiteral("?");
  }
#endif
}

// What the records file holds as the table shows it.
QByteArray shown(const QString& path) {
  QByteArray bytes;
  for (const vkn::TRecordEntry& entry : vkn::testing::loadRecords(path).records) {
    bytes += vkn::encodedRecord(entry);
  }
  return bytes;
}

}  // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Thing)
Q_DECLARE_METATYPE(std::optional<Kind>)

class RecordsHostileTest : public QObject {
  Q_OBJECT

 private slots:
  void journals_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<Thing>("thing");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Kind>>("said");
    QTest::addColumn<bool>("played");
    for (const Case& one : journalCases()) {
      QTest::addRow("beside the file: %s", one.name)
          << Place::Beside << one.thing << one.bytes << one.said << one.played;
      // With the file only what the file system keeps as a note.
      if (one.thing == Thing::Bytes && one.bytes.size() <= 4000) {
        QTest::addRow("with the file: %s", one.name)
            << Place::WithTheFile << one.thing << one.bytes << one.said << one.played;
        QTest::addRow("with a file of two names: %s", one.name)
            << Place::WithTheFileTwoNames << one.thing << one.bytes << one.said << one.played;
      }
    }
  }

  // The journal found as the table is read (which finishes what it can),
  // then the next round, which must be saved whatever the journal was.
  void journals() {
    QFETCH(Place, place);
    QFETCH(Thing, thing);
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Kind>, said);
    QFETCH(bool, played);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath(kName);
    const QString journal = path + QStringLiteral(".journal");
    QVERIFY(vkn::testing::writeFile(path, kBefore));
    if (place == Place::Beside) {
      if (const QString why = make(thing, journal, bytes, elsewhere.path()); !why.isEmpty()) {
        QSKIP(qPrintable(why));
      }
    } else {
      if (!vkn::testing::keepsNotes(dir.path())) {
        QSKIP("this file system keeps no notes with a file");
      }
      if (place == Place::WithTheFileTwoNames &&
          !vkn::testing::hardLink(path, elsewhere.filePath(kName))) {
        QSKIP("no hard links here");
      }
      vkn::FileHandle file;
      QCOMPARE(vkn::RecordsFileLayer::plain().openExisting(path, true, file), vkn::FileError::None);
      QCOMPARE(
          vkn::RecordsFileLayer::plain().writeNote(file, path, QStringLiteral("journal"), bytes),
          vkn::FileError::None);
    }
    const QStringList entries = vkn::testing::entries(dir.path());

    FailingFileLayer layer;
    vkn::RecordsFile records(path, layer);
    const vkn::OpenedRecords opened = records.open();
    QCOMPARE(opened.state, vkn::RecordsFileState::Read);
    QCOMPARE(QFileInfo(path).size(), kBefore.size());  // before reading what may be huge
    QCOMPARE(vkn::testing::readFile(path), played ? kPlayed : kBefore);
    std::vector<vkn::RecordsProblem> expected;
    if (said) {
      const bool withTheFile = place != Place::Beside;
      expected.push_back({*said, withTheFile ? path : journal, withTheFile});
    }
    const std::vector<vkn::RecordsProblem> met = records.takeProblems();
    QVERIFY2(vkn::testing::sameProblems(met, expected),
             qPrintable(met.empty() ? QStringLiteral("none") : met.front().path));

    layer.reset();
    QVERIFY(
        records.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"), QStringLiteral("Игрок 2")));
    QCOMPARE(vkn::testing::readFile(path).toHex(' '),
             (played ? contents(4, 2, 1) : contents(3, 1, 1)).toHex(' '));
    QCOMPARE(shown(path), vkn::testing::readFile(path));
    QCOMPARE(records.takeProblems(), std::vector<vkn::RecordsProblem>());
    QVERIFY(!vkn::testing::journalLeft(path) || said == Kind::JournalNotOurs);
    if (said == Kind::JournalNotOurs) {
      // Not the game's: left where it is, as it was.
      QCOMPARE(vkn::testing::entries(dir.path()), entries);
    } else {
      QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
    }
  }

  // An incomplete journal (cut short as by a crash while it was written)
  // changes nothing, whatever its head says: not the two empty records at
  // the file's end either, which an old length in it leaves out.
  void incompleteJournalChangesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(kName);
    const QByteArray before = kBefore + QByteArray(88, '\0');
    QVERIFY(vkn::testing::writeFile(path, before));
    const QByteArray journal = vkn::encodeJournal(fitting());
    QVERIFY(vkn::testing::writeFile(path + QStringLiteral(".journal"),
                                    journal.left(journal.size() / 2)));
    vkn::RecordsFile records(path);
    QCOMPARE(records.open().state, vkn::RecordsFileState::Read);
    QCOMPARE(vkn::testing::readFile(path), before);
    QCOMPARE(vkn::testing::entries(dir.path()), QStringList{kName});
    QCOMPARE(records.takeProblems(), std::vector<vkn::RecordsProblem>());
  }

  // A journal that fits, in a folder where it cannot be removed (another's
  // sticky folder): played once, said once, and never again, though every
  // round meets it.
  void unremovableJournalIsPlayedOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(kName);
    const QString journal = path + QStringLiteral(".journal");
    QVERIFY(vkn::testing::writeFile(path, kBefore));
    QVERIFY(vkn::testing::writeFile(journal, vkn::encodeJournal(fitting())));
    FailingFileLayer layer;
    layer.unremovable = QStringList{kName + QStringLiteral(".journal")};
    vkn::RecordsFile records(path, layer);
    QVERIFY(
        records.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"), QStringLiteral("Игрок 2")));
    QCOMPARE(vkn::testing::readFile(path), contents(4, 2, 1));
    QVERIFY(
        vkn::testing::sameProblems(records.takeProblems(), {{Kind::JournalStuck, journal, false}}));
    for (int round = 0; round < 3; ++round) {
      layer.reset();
      QVERIFY(records.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"),
                           QStringLiteral("Игрок 2")));
      QCOMPARE(layer.calls.count(QStringLiteral("write records.dat")), 0);
    }
    QCOMPARE(vkn::testing::readFile(path), contents(4, 2, 4));
    QVERIFY(records.takeProblems().empty());
  }

  // Kept rounds only from a plain file of this user's in the records'
  // folder, whole: never through a link, nor a second name, nor another
  // user's file. Anything else by such a name is left as it is.
  void keptFiles_data() {
    QTest::addColumn<Thing>("thing");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("booked");
    const QByteArray kept =
        vkn::encodeUnbookedFile({{vkn::RoundResult::Player1Won, "Игрок 1", QByteArray("Гость")}});
    QByteArray flipped = kept;
    flipped[14] = static_cast<char>(flipped[14] ^ 1);
    QTest::newRow("rounds kept by a copy") << Thing::Bytes << kept << true;
    QTest::newRow("the checksum wrong") << Thing::Bytes << flipped << false;
    QTest::newRow("larger than any kept file")
        << Thing::Bytes << kept + QByteArray(vkn::kMaxUnbookedFileSize, 'x') << false;
    QTest::newRow("a link to kept rounds elsewhere") << Thing::LinkElsewhere << kept << false;
    QTest::newRow("a second name of kept rounds elsewhere") << Thing::SecondName << kept << false;
    QTest::newRow("another user's kept rounds") << Thing::OtherOwner << kept << false;
    QTest::newRow("a FIFO") << Thing::Fifo << QByteArray() << false;
    QTest::newRow("a folder") << Thing::Folder << QByteArray() << false;
  }

  void keptFiles() {
    QFETCH(Thing, thing);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, booked);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath(kName);
    QVERIFY(vkn::testing::writeFile(path, kBefore));
    const QString kept = path + QStringLiteral(".pending-000000000000001-1");
    if (const QString why = make(thing, kept, bytes, elsewhere.path()); !why.isEmpty()) {
      QSKIP(qPrintable(why));
    }
    const QStringList entries = vkn::testing::entries(dir.path());
    const QStringList away = vkn::testing::entries(elsewhere.path());
    vkn::RecordsFile records(path);
    QVERIFY(
        records.save(vkn::RoundResult::Draw, QStringLiteral("Игрок 1"), QStringLiteral("Игрок 2")));
    QCOMPARE(
        vkn::testing::readFile(path).toHex(' '),
        (booked ? contents(4, 1, 1) + record("Гость", 0, 1, 0) : contents(3, 1, 1)).toHex(' '));
    QCOMPARE(vkn::testing::entries(dir.path()), booked ? QStringList{kName} : entries);
    QCOMPARE(vkn::testing::entries(elsewhere.path()), away);
    if (!away.isEmpty()) {
      QCOMPARE(vkn::testing::readFile(elsewhere.filePath(away.front())), bytes);
    }
  }
};

QTEST_GUILESS_MAIN(RecordsHostileTest)
#include "tst_records_hostile.moc"
