// The Windows icon file made from the application icon's PNG pictures: read
// back entry by entry, as Windows reads it, every picture is there at its
// size with its pixels. VKN_ICO names the file, VKN_ICO_PNGS (a CMake list)
// the pictures it was made from.
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QtEndian>

namespace {

// One decoded directory record with its own copy of the picture's bytes; width and height are in
// pixels, 1 to 256.
struct Entry {
  int width = 0;
  int height = 0;
  int planes = 0;
  int bitsPerPixel = 0;
  QByteArray bytes;
};

// ICONDIR, then ICONDIRENTRY records pointing at the pictures' bytes.
QList<Entry> readIcon(const QByteArray& file, QString* error) {
  QList<Entry> entries;
  if (file.size() < 6 || qFromLittleEndian<quint16>(file.constData()) != 0 ||
      qFromLittleEndian<quint16>(file.constData() + 2) != 1) {
    *error = QStringLiteral("no icon header");
    // The list is still empty here. An icon with a count of 0 gives an empty list too, so only the
    // error text tells the two apart.
    return entries;
  }
  const int count = qFromLittleEndian<quint16>(file.constData() + 4);
  for (int i = 0; i < count; ++i) {
    // Records are 16 bytes each after the 6-byte header: the third (i = 2) starts at 38 and ends
    // before 54.
    const qsizetype at = 6 + 16 * qsizetype(i);
    if (at + 16 > file.size()) {
      *error = QStringLiteral("the directory runs past the end");
      return {};
    }
    const auto* d = reinterpret_cast<const uchar*>(file.constData() + at);
    Entry entry;
    // A side is stored in one byte, which ends at 255, so 0 stands for 256.
    entry.width = d[0] == 0 ? 256 : d[0];
    entry.height = d[1] == 0 ? 256 : d[1];
    entry.planes = qFromLittleEndian<quint16>(d + 4);
    entry.bitsPerPixel = qFromLittleEndian<quint16>(d + 6);
    const quint32 size = qFromLittleEndian<quint32>(d + 8);
    const quint32 offset = qFromLittleEndian<quint32>(d + 12);
    // Picture bytes may not overlap the directory: with three entries the lowest valid offset is 6
    // + 48 = 54.
    if (qsizetype(offset) + qsizetype(size) > file.size() || offset < 6 + 16u * count) {
      *error = QStringLiteral("entry %1 points outside the file").arg(i);
      return {};
    }
    entry.bytes = file.mid(offset, size);
    entries.append(entry);
  }
  return entries;
}

}  // namespace

class AppIconIco : public QObject {
  Q_OBJECT

 private slots:
  void holdsEveryPictureAtItsSize() {
    QFile file(QString::fromLocal8Bit(qgetenv("VKN_ICO")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QString error;
    const QList<Entry> entries = readIcon(file.readAll(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Keyed by width, so two source pictures of one width would collapse into one and the count
    // below would no longer match.
    QMap<int, QImage> sources;
    for (const QByteArray& path : qgetenv("VKN_ICO_PNGS").split(';')) {
      const QImage picture(QString::fromLocal8Bit(path));
      QVERIFY2(!picture.isNull(), path.constData());
      sources.insert(picture.width(), picture.convertToFormat(QImage::Format_ARGB32));
    }
    QCOMPARE(entries.size(), sources.size());

    int previous = 0;
    for (const Entry& entry : entries) {
      // Strictly greater, so a repeated width fails as well as a wrong order.
      QVERIFY2(entry.width > previous, "the pictures are not smallest first");
      previous = entry.width;
      QCOMPARE(entry.height, entry.width);
      QCOMPARE(entry.planes, 1);
      QCOMPARE(entry.bitsPerPixel, 32);
      QVERIFY(entry.bytes.startsWith("\x89PNG"));
      const QImage picture = QImage::fromData(entry.bytes, "PNG");
      // Checks the directory against the PNG's own size; bytes that do not decode give a null
      // image of 0 x 0 and fail here.
      QCOMPARE(picture.size(), QSize(entry.width, entry.height));
      QVERIFY2(sources.contains(entry.width), qPrintable(QString::number(entry.width)));
      // Images of different formats compare unequal, so both sides are brought to ARGB32 first.
      QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32), sources.value(entry.width));
    }
  }
};

QTEST_MAIN(AppIconIco)
#include "tst_appicon_ico.moc"
