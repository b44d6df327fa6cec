// Files of random bytes and lengths, as another program or a broken disk might
// leave them: reading never fails on them, and an update touches nothing but
// the counters it books.

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "LoadRecords.h"
#include "RecordFixture.h"
#include "RecordsFile.h"

namespace {

// Fuzzes loading and saving with 300 generated files. For each one the test loads the records,
// books a win of player 1 over player 2, and compares the file with a result worked out here from
// the old bytes alone. The generator plants both players' names often enough that known, repeated
// and absent names all come up.
const QByteArray kName1 = "P1";
const QByteArray kName2(30, 'Q');

// Makes 0 to 699 random bytes, so up to 15 whole records and usually an incomplete tail.
QByteArray randomFile(QRandomGenerator& random) {
  QByteArray bytes(random.bounded(700), '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random.bounded(256));
  }
  // Some records carry the players' names, with junk after the name; player
  // 2's name is 30 bytes long so that a length byte above 30 still spells it.
  for (qsizetype record = 0; record < vkn::testing::recordCount(bytes); ++record) {
    // Of six equally likely rolls, 0 plants player 1's name, 1 plants player 2's, and the other
    // four leave the record random.
    const int roll = random.bounded(6);
    if (roll < 2) {
      const QByteArray& name = roll == 0 ? kName1 : kName2;
      const qsizetype at = vkn::testing::recordAt(record);
      bytes[at] = static_cast<char>(name.size());
      if (roll == 1 && random.bounded(2) == 1) {
        // Gives a length byte of 31 to 255.
        bytes[at] = static_cast<char>(31 + random.bounded(225));
      }
      // Swaps equal lengths, so the file keeps its size and the random bytes after a short name
      // stay.
      bytes.replace(at + 1, name.size(), name);
    }
  }
  return bytes;
}

}  // namespace

class RecordsDamagedTest : public QObject {
  Q_OBJECT

 private slots:
  void randomFiles() {
    QRandomGenerator random(4401);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    for (int round = 0; round < 300; ++round) {
      const QByteArray before = randomFile(random);
      QVERIFY(vkn::testing::writeFile(path, before));
      const auto count = static_cast<int>(vkn::testing::recordCount(before));

      const vkn::testing::LoadedRecords loaded = vkn::testing::loadRecords(path);
      QCOMPARE(loaded.state, vkn::RecordsFileState::Read);
      QCOMPARE(loaded.records.size(), std::size_t(count));
      for (const vkn::TRecordEntry& entry : loaded.records) {
        // 30 stored bytes decode to at most 30 UTF-16 units, even when bad bytes turn into
        // replacement characters.
        QVERIFY(entry.name().size() <= 30);
      }

      QVERIFY(vkn::RecordsFile(path).save(vkn::RoundResult::Player1Won, QString::fromUtf8(kName1),
                                          QString::fromUtf8(kName2)));
      const QByteArray after = vkn::testing::readFile(path);
      bool found1 = false;
      bool found2 = false;
      // A name may stand in several records, and the round is expected in each of them, not just
      // the first.
      for (int record = 0; record < count; ++record) {
        const QByteArray name = vkn::testing::nameAt(before, record);
        QByteArray expected =
            before.mid(vkn::testing::recordAt(record), vkn::testing::kRecordLength);
        // Adds through unsigned so that a random counter at INT_MAX wraps to INT_MIN instead of
        // overflowing a signed int, which is undefined.
        const auto countOne = [&](int at) {
          vkn::testing::putInt32(
              expected, at,
              static_cast<std::int32_t>(
                  static_cast<std::uint32_t>(vkn::testing::int32At(expected, at)) + 1));
        };
        if (name == kName1) {
          countOne(vkn::testing::kWinsAt);
          found1 = true;
        } else if (name == kName2) {
          countOne(vkn::testing::kLossesAt);
          found2 = true;
        }
        QCOMPARE(after.mid(vkn::testing::recordAt(record), vkn::testing::kRecordLength).toHex(),
                 expected.toHex());
      }
      QByteArray rest;
      if (found1 && found2) {
        rest = before.mid(vkn::testing::recordAt(count));  // the tail, untouched
      } else {
        // New records start where the tail began and replace it, player 1's first. With 100 bytes
        // before, two records and a 12-byte tail, one missing name gives 88 + 44 = 132 bytes.
        rest = (found1 ? QByteArray() : vkn::testing::record(kName1, 1, 0, 0)) +
               (found2 ? QByteArray() : vkn::testing::record(kName2, 0, 1, 0));
      }
      QCOMPARE(after.mid(vkn::testing::recordAt(count)).toHex(), rest.toHex());
    }
  }
};

QTEST_GUILESS_MAIN(RecordsDamagedTest)
#include "tst_records_damaged.moc"
