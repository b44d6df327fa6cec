// The update after a round and the reset, checked byte for byte on real files,
// on each path an update takes: a new file put in place, the file written
// where it lies under a journal kept with it (it has a second name in
// another folder), or under a journal beside it (the replace refused, and no
// notes kept with files).

#include <QTemporaryDir>
#include <QtTest>
#include <climits>

#include "HardLink.h"
#include "Journals.h"
#include "RecordFixture.h"
#include "RecordsFile.h"

using vkn::RoundResult;
using vkn::testing::record;
using vkn::testing::utf8;

namespace {

// The three ways a save can reach the disk. round() runs its rows over them, choosing the way by
// the setup it gives the file: an ordinary file, a hard link in a subfolder, or the NoNotesLayer
// below.
enum class Path { Replace, SecondName, Beside };

// A file system that keeps no notes with files, where no file may take
// another's place (as another program holding it open on Windows).
class NoNotesLayer final : public vkn::RecordsFileLayer {
 public:
  // The three note calls answer Unsupported, so a journal cannot be kept with the file. Together
  // with the refused replace() this leaves the route where the journal is a file of its own.
  vkn::FileError readNote(const vkn::FileHandle&, const QString&, const QString&,
                          QByteArray&) override {
    return vkn::FileError::Unsupported;
  }
  vkn::FileError writeNote(vkn::FileHandle&, const QString&, const QString&,
                           const QByteArray&) override {
    return vkn::FileError::Unsupported;
  }
  vkn::FileError removeNote(vkn::FileHandle&, const QString&, const QString&) override {
    return vkn::FileError::Unsupported;
  }
  // Denied rather than Unsupported: the refusal looks like one for this file, not a lack in the
  // file system.
  vkn::FileError replace(const QString&, const QString&) override { return vkn::FileError::Denied; }
  // Tells round() that the journal route was really taken, which the resulting bytes alone cannot
  // show.
  bool journalMade = false;
  vkn::FileError createNew(const QString& path, const vkn::FileHandle* like,
                           vkn::FileHandle& out) override {
    // Once set, the flag stays set through later calls for other files. It is set before the base
    // call, so it records the attempt, whatever that call returns.
    journalMade = journalMade || path.endsWith(QLatin1String(".journal"));
    return RecordsFileLayer::createNew(path, like, out);
  }
};

// Each name is 12 bytes in UTF-8: five Cyrillic letters of two bytes, a space and a digit. That is
// the 0c length byte in the spelled-out records below.
const QByteArray kPlayer1 = utf8("Игрок 1");
const QByteArray kPlayer2 = utf8("Игрок 2");

// 20 Cyrillic letters, 40 bytes; its first 30 bytes are 15 whole letters.
const QString kForty = QStringLiteral("абвгдеёжзийклмнопрст");
// One ASCII letter in front moves byte 30 into the middle of a letter.
const QString kFortyOne = QStringLiteral("a") + kForty;

// A default-constructed QByteArray is null, which isNull() tells apart from an empty one; the rows
// need both, for a missing file and for a file of zero length.
QByteArray none() {
  return QByteArray();
}  // stands for "no file"

}  // namespace

// Needed for addColumn and QFETCH to carry a RoundResult through QVariant. It has to stand at
// global scope, ahead of the first use.
Q_DECLARE_METATYPE(vkn::RoundResult)

class RecordsUpdateTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before each test function and each data row. dir_ is shared by them, so the
  // file of the previous one has to go; the result of remove() is ignored because there may be no
  // file.
  void init() {
    QVERIFY(dir_.isValid());
    QFile::remove(path());
  }

  void firstRoundCreatesTheFile() {
    QVERIFY(vkn::RecordsFile(path()).save(RoundResult::Player1Won, QStringLiteral("Игрок 1"),
                                          QStringLiteral("Игрок 2")));
    // Spelled out in full: this is the file other programs see.
    const QByteArray expected = QByteArray::fromHex(
        "0cd098d0b3d180d0bed0ba2031000000000000000000000000000000000000"
        "00"
        "01000000"
        "00000000"
        "00000000"
        "0cd098d0b3d180d0bed0ba2032000000000000000000000000000000000000"
        "00"
        "00000000"
        "01000000"
        "00000000");
    // Two records of 44 bytes: a length byte, 30 name bytes, one padding byte and three 4-byte
    // little-endian counters for wins, losses and draws.
    QCOMPARE(expected.size(), 88);
    QCOMPARE(vkn::testing::readFile(path()), expected);
  }

  // Rows give the file before, the round and the exact file after. Records that match a name are
  // changed where they stand; names not found are appended, player 1 ahead of player 2.
  void round_data() {
    QTest::addColumn<QByteArray>("before");  // null: no file
    QTest::addColumn<RoundResult>("outcome");
    QTest::addColumn<QString>("player1");
    QTest::addColumn<QString>("player2");
    QTest::addColumn<QByteArray>("after");

    const QString p1 = QString::fromUtf8(kPlayer1);
    const QString p2 = QString::fromUtf8(kPlayer2);
    const QByteArray firstRound = record(kPlayer1, 1, 0, 0) + record(kPlayer2, 0, 1, 0);

    QTest::newRow("no file, player 2 wins")
        << none() << RoundResult::Player2Won << p1 << p2
        << record(kPlayer1, 0, 1, 0) + record(kPlayer2, 1, 0, 0);
    QTest::newRow("no file, draw") << none() << RoundResult::Draw << p1 << p2
                                   << record(kPlayer1, 0, 0, 1) + record(kPlayer2, 0, 0, 1);
    QTest::newRow("draw keeps 88 bytes") << firstRound << RoundResult::Draw << p1 << p2
                                         << record(kPlayer1, 1, 0, 1) + record(kPlayer2, 0, 1, 1);
    // Only the loser is known: the first record goes from 1,0,0 to 1,1,0, the record of the player
    // who took no part stays as it is, and the winner is added at the end.
    QTest::newRow("new name appended")
        << firstRound << RoundResult::Player2Won << p1 << QStringLiteral("Вася")
        << record(kPlayer1, 1, 1, 0) + record(kPlayer2, 0, 1, 0) + record(utf8("Вася"), 1, 0, 0);
    QTest::newRow("new names, player 1 first")
        << firstRound << RoundResult::Player1Won << QStringLiteral("Б") << QStringLiteral("А")
        << firstRound + record(utf8("Б"), 1, 0, 0) + record(utf8("А"), 0, 1, 0);
    // Player 1 is the new name here, so the known opponent's record stays first and the appended
    // one follows it.
    QTest::newRow("case matters") << record(kPlayer1, 1, 0, 0) << RoundResult::Player1Won
                                  << QStringLiteral("игрок 1") << p1
                                  << record(kPlayer1, 1, 1, 0) + record(utf8("игрок 1"), 1, 0, 0);
    QTest::newRow("spaces matter")
        << record(utf8("Вася"), 0, 0, 0) << RoundResult::Draw << QStringLiteral("Вася ")
        << QStringLiteral("Вася") << record(utf8("Вася"), 0, 0, 1) + record(utf8("Вася "), 0, 0, 1);
    // Both halves of the round land in the one record: as player 2 the name wins (3 to 4), as
    // player 1 it loses (4 to 5).
    QTest::newRow("same name, one record, player 2 wins")
        << record(kPlayer1, 3, 4, 5) + record(kPlayer2, 0, 0, 0) << RoundResult::Player2Won << p1
        << p1 << record(kPlayer1, 4, 5, 5) + record(kPlayer2, 0, 0, 0);
    // A draw counts once for each side, so the single record gains two draws.
    QTest::newRow("same name, one record, draw")
        << record(kPlayer1, 0, 0, 0) << RoundResult::Draw << p1 << p1 << record(kPlayer1, 0, 0, 2);
    // With no record to match, each side appends its own, so the file ends up with two records of
    // one name. The second side does not find the record just added for the first.
    QTest::newRow("same name, no record yet")
        << record(kPlayer2, 0, 0, 0) << RoundResult::Player1Won << p1 << p1
        << record(kPlayer2, 0, 0, 0) + record(kPlayer1, 1, 0, 0) + record(kPlayer1, 0, 1, 0);
    QTest::newRow("same name, no file") << none() << RoundResult::Draw << p1 << p1
                                        << record(kPlayer1, 0, 0, 1) + record(kPlayer1, 0, 0, 1);
    // Duplicates are updated together, not just the first match: wins go from 1 to 2 and from 7 to
    // 8.
    QTest::newRow("every record of the name")
        << record(kPlayer1, 1, 0, 0) + record(kPlayer2, 0, 0, 0) + record(kPlayer1, 7, 0, 0)
        << RoundResult::Player1Won << p1 << p2
        << record(kPlayer1, 2, 0, 0) + record(kPlayer2, 0, 1, 0) + record(kPlayer1, 8, 0, 0);
    QTest::newRow("40-byte name stored as 30")
        << none() << RoundResult::Player1Won << kForty << p2
        << record(kForty.left(15).toUtf8(), 1, 0, 0) + record(kPlayer2, 0, 1, 0);
    // The name is one byte and then two-byte letters: 1 + 14 × 2 = 29 bytes fit, and the next
    // letter would need bytes 30 and 31. The stored length is therefore 29, not 30.
    QTest::newRow("cut at a whole character")
        << none() << RoundResult::Player1Won << kFortyOne << p2
        << record(kFortyOne.left(15).toUtf8(), 1, 0, 0) + record(kPlayer2, 0, 1, 0);
    // The lookup has to cut the name the same way as the store does; comparing the full 41 bytes
    // with the stored 29 would append a second record for the same player.
    QTest::newRow("long name finds its record")
        << record(kFortyOne.left(15).toUtf8(), 2, 0, 0) << RoundResult::Player1Won << kFortyOne
        << kForty
        << record(kFortyOne.left(15).toUtf8(), 3, 0, 0) + record(kForty.left(15).toUtf8(), 0, 1, 0);
    // A letter across byte 30 is dropped: names that differ only there share
    // one record, with each other and with the 29-byte name before it.
    QTest::newRow("names cut to the same bytes share a record")
        << record(kFortyOne.left(15).toUtf8(), 0, 0, 0) << RoundResult::Player1Won
        << kFortyOne.left(15) + QStringLiteral("я") << kFortyOne.left(15) + QStringLiteral("ж")
        << record(kFortyOne.left(15).toUtf8(), 1, 1, 0);
    // An empty name is a name like others: it gets a record with length 0, and the next row finds
    // such a record again.
    QTest::newRow("empty name appended")
        << record(kPlayer1, 0, 0, 0) << RoundResult::Player2Won << QString() << p1
        << record(kPlayer1, 1, 0, 0) + record(QByteArray(), 0, 1, 0);
    QTest::newRow("empty name matched")
        << record(QByteArray(), 5, 0, 0) << RoundResult::Player1Won << QString() << p1
        << record(QByteArray(), 6, 0, 0) + record(kPlayer1, 0, 1, 0);
    QTest::newRow("empty file holds no records")
        << QByteArray("") << RoundResult::Player1Won << p1 << p2 << firstRound;
    // 43 bytes is one short of a record, so nothing is read from it and the result is the same as
    // for a new file.
    QTest::newRow("short file holds no records")
        << QByteArray(43, '\x55') << RoundResult::Player1Won << p1 << p2 << firstRound;
    // Appending starts at byte 44, the end of the last whole record, and so writes over the four
    // stray bytes; the result is exactly 88 bytes.
    QTest::newRow("append replaces the tail")
        << record(kPlayer1, 0, 0, 0) + "tail" << RoundResult::Player1Won << p1 << p2
        << record(kPlayer1, 1, 0, 0) + record(kPlayer2, 0, 1, 0);
    // Only counters change here, so the file keeps its 92 bytes, the tail included.
    QTest::newRow("tail kept when nothing appended")
        << firstRound + "tail" << RoundResult::Draw << p1 << p2
        << record(kPlayer1, 1, 0, 1) + record(kPlayer2, 0, 1, 1) + "tail";
    // The fill bytes differ from record to record, so a save that rebuilt old records from their
    // names and counters would show up as changed bytes.
    QTest::newRow("meaningless bytes kept")
        << record(kPlayer1, 0, 0, 0, '\x7f') + record(utf8("X"), 9, 9, 9, '\x33')
        << RoundResult::Player1Won << p1 << p2
        << record(kPlayer1, 1, 0, 0, '\x7f') + record(utf8("X"), 9, 9, 9, '\x33') +
               record(kPlayer2, 0, 1, 0);
    QByteArray overlong = record(kForty.left(15).toUtf8(), 0, 0, 0, 'z');
    // The name already fills its 30 bytes; just the length byte is made impossible. The record
    // must still match kForty, and the 200 must remain in the file afterwards.
    overlong[0] = static_cast<char>(200);
    QByteArray overlongAfter = overlong;
    // Byte 32 is the low byte of the wins counter, so this is the expected step from 0 to 1.
    overlongAfter[32] = 1;
    QTest::newRow("length byte above 30 reads as 30")
        << overlong << RoundResult::Player1Won << kForty << p2
        << overlongAfter + record(kPlayer2, 0, 1, 0);
    // INT_MAX plus one is expected to come out as INT_MIN, in the same four bytes.
    QTest::newRow("counter wraps, no overflow")
        << record(kPlayer1, INT_MAX, 0, 0) << RoundResult::Player1Won << p1 << p2
        << record(kPlayer1, INT_MIN, 0, 0) + record(kPlayer2, 0, 1, 0);
  }

  // Each row on each path: the same bytes.
  void round() {
    QFETCH(QByteArray, before);
    QFETCH(RoundResult, outcome);
    QFETCH(QString, player1);
    QFETCH(QString, player2);
    QFETCH(QByteArray, after);
    // Each path gets a folder of its own, so a row starts afresh three times and nothing passes
    // from one path to the next.
    for (const Path path : {Path::Replace, Path::SecondName, Path::Beside}) {
      const char* name = path == Path::Replace      ? "a new file put in place"
                         : path == Path::SecondName ? "in place, a second name elsewhere"
                                                    : "in place, a journal beside";
      QTemporaryDir dir;
      const QString file = dir.filePath(QStringLiteral("records.dat"));
      const QString second = dir.filePath(QStringLiteral("b/records.dat"));
      QStringList entries{QStringLiteral("records.dat")};
      if (!before.isNull()) {
        QVERIFY(vkn::testing::writeFile(file, before));
      }
      // A row with no file has nothing to link, so on this path it runs as an ordinary first save.
      if (path == Path::SecondName && !before.isNull()) {
        if (!QDir(dir.path()).mkdir(QStringLiteral("b")) || !vkn::testing::hardLink(file, second) ||
            !vkn::testing::keepsNotes(dir.path())) {
          qInfo("%s: no hard links or notes with files here", name);
          // Moves on to the next path; QSKIP would leave the function and drop the journal-beside
          // check for this row.
          continue;
        }
        // The list is compared in order, so the folder goes ahead of the file.
        entries.prepend(QStringLiteral("b"));
      }
      // A fresh layer for each path, so journalMade starts false. It is declared before the
      // RecordsFile that uses it and so outlives it.
      NoNotesLayer noNotes;
      vkn::RecordsFile records(file,
                               path == Path::Beside ? noNotes : vkn::RecordsFileLayer::plain());
      QVERIFY2(records.save(outcome, player1, player2), name);
      // A plain comparison instead of QCOMPARE, so that a failure can name the path and print the
      // whole file in hex.
      QVERIFY2(
          vkn::testing::readFile(file) == after,
          qPrintable(QStringLiteral("%1: %2").arg(
              QLatin1String(name), QString::fromLatin1(vkn::testing::readFile(file).toHex(' ')))));
      // An exact listing: a temporary file or a journal left in the folder fails the row.
      QCOMPARE(vkn::testing::entries(dir.path()), entries);
      QVERIFY2(!vkn::testing::journalLeft(file), name);
      // The entry is there only if the link was made. Had the save put a new file in place of the
      // old, this second name would still show the old bytes.
      if (entries.contains(QStringLiteral("b"))) {
        QVERIFY2(vkn::testing::readFile(second) == after, name);
      }
      if (path == Path::Beside) {
        QVERIFY2(noNotes.journalMade, name);
      }
    }
  }

  // A link to a regular file is followed: the file it leads to is updated,
  // next to it, and the link stays a link.
  void linkLeadsToTheFileUpdated() {
#ifndef Q_OS_UNIX
    QSKIP("symbolic links are made here with POSIX calls");
#endif
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("real")));
    const QString real = dir_.filePath(QStringLiteral("real/records.dat"));
    QVERIFY(vkn::testing::writeFile(real, record(kPlayer1, 1, 0, 0) + record(kPlayer2, 0, 1, 0)));
    // The target is relative, so it is resolved from the folder that holds the link, not from the
    // working directory.
    QVERIFY(QFile::link(QStringLiteral("real/records.dat"), path()));

    QVERIFY(vkn::RecordsFile(path()).save(RoundResult::Draw, QString::fromUtf8(kPlayer1),
                                          QString::fromUtf8(kPlayer2)));
    QVERIFY(QFileInfo(path()).isSymLink());
    QCOMPARE(vkn::testing::readFile(real), record(kPlayer1, 1, 0, 1) + record(kPlayer2, 0, 1, 1));
    QCOMPARE(vkn::testing::entries(dir_.filePath(QStringLiteral("real"))),
             QStringList{QStringLiteral("records.dat")});
    // This removes the link, not its target. The folder has to be cleared here as well, since
    // init() deletes just records.dat.
    QVERIFY(QFile::remove(path()));
    QVERIFY(QDir(dir_.filePath(QStringLiteral("real"))).removeRecursively());
  }

  // A round without a result is refused: save() returns false and does not create the file either.
  void noResultWritesNothing() {
    QVERIFY(!vkn::RecordsFile(path()).save(RoundResult::None, QStringLiteral("a"),
                                           QStringLiteral("b")));
    QVERIFY(!QFile::exists(path()));
  }

  void reset_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("no file") << none();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("three records") << record(kPlayer1, 5, 6, 7, 'q') + record(kPlayer2, 1, 2, 3) +
                                          record(utf8("Вася"), 1, 1, 1);
  }

  // Whatever was there before, the file ends as one 44-byte record for "Игрок 1" with zero
  // counters. In the last row the 'q' fill must be gone too, so the old first record cannot simply
  // be kept with its counters cleared.
  void reset() {
    QFETCH(QByteArray, before);
    if (!before.isNull()) {
      QVERIFY(vkn::testing::writeFile(path(), before));
    }
    QVERIFY(vkn::RecordsFile(path()).reset());
    const QByteArray expected = QByteArray::fromHex(
        "0cd098d0b3d180d0bed0ba2031000000000000000000000000000000000000"
        "00"
        "00000000"
        "00000000"
        "00000000");
    QCOMPARE(vkn::testing::readFile(path()).toHex(' '), expected.toHex(' '));
  }

 private:
  QString path() const {
    return dir_.filePath(QStringLiteral("records.dat"));
  }

  QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(RecordsUpdateTest)
#include "tst_records_update.moc"
