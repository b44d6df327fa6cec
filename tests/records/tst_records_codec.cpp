// The record layout: where every field lies, and the stored form of names.

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>

#include "RecordEntry.h"
#include "RecordFixture.h"
#include "RecordsFile.h"

// Runs table-driven checks on the step between the raw bytes of a record and the entry the game
// works with. Rows from a _data slot feed the slot of the same name, which builds raw bytes,
// decodes them and compares fields or the shown name. One test goes back the other way over random
// bytes, and the last goes through a real file to see how its length becomes a record count. The
// tests share no state, so each can run alone.
class RecordCodecTest : public QObject {
  Q_OBJECT

 private slots:
  void countersAreLittleEndian_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("value");
    QTest::newRow("one") << QByteArray::fromHex("01000000") << 1;
    QTest::newRow("byte order") << QByteArray::fromHex("78563412") << 0x12345678;
    QTest::newRow("minus one") << QByteArray::fromHex("ffffffff") << -1;
    // The sign bit sits in the last of the four bytes: 00 00 00 80 reads as 0x80000000, which is
    // INT_MIN as a signed int.
    QTest::newRow("most negative") << QByteArray::fromHex("00000080") << INT_MIN;
  }

  void countersAreLittleEndian() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, value);
    // The same value in each of the three counters, the others zero.
    using namespace vkn::testing;
    // Checking the two zero counters as well catches a field read from the wrong offset or one
    // that overlaps its neighbour.
    for (const int offset : {kWinsAt, kLossesAt, kDrawsAt}) {
      QByteArray raw(kRecordLength, '\0');
      raw.replace(offset, 4, bytes);
      const vkn::TRecordEntry entry =
          vkn::decodeRecord(vkn::RecordBytes(raw.constData(), vkn::kRecordSize));
      QCOMPARE(entry.Wins, offset == kWinsAt ? value : 0);
      QCOMPARE(entry.Losses, offset == kLossesAt ? value : 0);
      QCOMPARE(entry.Draws, offset == kDrawsAt ? value : 0);
    }
  }

  void everyByteSurvivesDecodeAndEncode() {
    // The fixed seed gives the same 1000 records on each run, so a failure can be repeated.
    QRandomGenerator random(44);
    for (int round = 0; round < 1000; ++round) {
      QByteArray raw(vkn::testing::kRecordLength, '\0');
      for (char& byte : raw) {
        byte = static_cast<char>(random.bounded(256));
      }
      const vkn::TRecordEntry entry =
          vkn::decodeRecord(vkn::RecordBytes(raw.constData(), vkn::kRecordSize));
      // The target starts as 0x5a rather than zero, so a byte that encodeRecord leaves unwritten
      // shows up as a difference. An entry must therefore carry even the junk after a name and an
      // impossible length byte.
      QByteArray again(vkn::testing::kRecordLength, '\x5a');
      vkn::encodeRecord(entry, vkn::MutableRecordBytes(again.data(), vkn::kRecordSize));
      QCOMPARE(again.toHex(), raw.toHex());
    }
  }

  void storedName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");
    const QString cyrillic40 = QStringLiteral("абвгдеёжзийклмнопрст");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("30 ASCII bytes") << QString(30, u'x') << QByteArray(30, 'x');
    QTest::newRow("31 ASCII bytes") << QString(31, u'x') << QByteArray(30, 'x');
    // 20 letters of two bytes each: the limit of 30 bytes falls after the 15th letter.
    QTest::newRow("40 bytes, cut between letters") << cyrillic40 << cyrillic40.left(15).toUtf8();
    // One byte plus 14 letters makes 29 bytes; the 15th letter would need bytes 30 and 31, so it
    // is dropped whole and the result stays one byte short of the limit.
    QTest::newRow("41 bytes, cut inside a letter")
        << (QStringLiteral("a") + cyrillic40)
        << (QStringLiteral("a") + cyrillic40.left(14)).toUtf8();
    // A four-byte character at bytes 28..31 cannot stay.
    QTest::newRow("four-byte character")
        << (QString(28, u'x') + QStringLiteral("😀")) << QByteArray(28, 'x');
  }

  void storedName() {
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    const QByteArray actual = vkn::storedName(name);
    QCOMPARE(actual, stored);
    QVERIFY(actual.size() <= 30);
    QVERIFY(QUtf8StringView(actual).isValidUtf8());
  }

  void damagedNames_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    QByteArray overlong = vkn::testing::record(QByteArray(30, 'n'), 0, 0, 0, 'j');
    // The length byte says 255, but the name field holds 30 bytes, so reading must stop there and
    // not run on into the counters.
    overlong[0] = static_cast<char>(255);
    QTest::newRow("length byte above 30") << overlong << QString(30, u'n');
    // The literal is split because "\xffb" would be read as one longer hex escape.
    QTest::newRow("not UTF-8") << vkn::testing::record(QByteArray("a\xff"
                                                                  "b"),
                                                       0, 0, 0)
                               << QStringLiteral("a\uFFFDb");
    // A name cut inside a letter by another writer.
    QTest::newRow("cut letter") << vkn::testing::record(QByteArray("\xd0\x98\xd0"), 0, 0, 0)
                                << QStringLiteral("И\uFFFD");
  }

  void damagedNames() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    QCOMPARE(vkn::decodeRecord(vkn::RecordBytes(raw.constData(), vkn::kRecordSize)).name(), shown);
  }

  void incompleteTailIsNoRecord_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("records");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("43") << 43 << 0;
    QTest::newRow("44") << 44 << 1;
    // 131 is 2 * 44 + 43: two whole records and a tail one byte short of a third.
    QTest::newRow("131") << 131 << 2;
  }

  void incompleteTailIsNoRecord() {
    QFETCH(int, size);
    QFETCH(int, records);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    QVERIFY(vkn::testing::writeFile(path, QByteArray(size, '\x01')));
    const vkn::OpenedRecords opened = vkn::RecordsFile(path).open();
    // A file with no whole record, even an empty one, still counts as read, with zero records.
    QCOMPARE(opened.state, vkn::RecordsFileState::Read);
    QCOMPARE(opened.snapshot->count(), qint64{records});
  }
};

QTEST_GUILESS_MAIN(RecordCodecTest)
#include "tst_records_codec.moc"
