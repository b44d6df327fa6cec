// The pictures compiled into the program are the build's PNG files pixel for
// pixel, and the icons made of them give every size, at scale 1 and 2, as
// icons read from those files do.
#include <QtTest>

#include "Pictures.h"

namespace {

QString pngPath(const QString& name) {
  return QStringLiteral(VKN_PICTURES_PNG_DIR "/%1.png").arg(name);
}

// Pixels compared premultiplied, as a pixmap holds them; -1 for another size.
long long differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    return -1;
  }
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  long long count = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int column = 0; column < x.width(); ++column) {
      count += x.pixel(column, row) != y.pixel(column, row) ? 1 : 0;
    }
  }
  return count;
}

// What an icon of these files gives for a request of `device` pixels a side:
// the smallest file at least that large, scaled down to the request, never a
// smaller one blown up; beyond the largest file, the largest as it is.
QPixmap pictureFromFiles(const QString& name, const QList<int>& sides, int device) {
  int chosen = sides.last();
  for (int side : sides) {
    if (side >= device) {
      chosen = side;
      break;
    }
  }
  // Scaled as a pixmap, premultiplied, as an icon scales its pictures.
  const QPixmap file(pngPath(QStringLiteral("%1-%2").arg(name).arg(chosen)));
  return chosen > device
             ? file.scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
             : file;
}

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT
 private slots:
  void picturesAreTheirFiles_data() {
    QTest::addColumn<QPixmap>("picture");
    QTest::addColumn<QString>("file");
    const char* const players[] = {"pukhtik", "tigresha", "lyova", "lyalya", "user"};
    for (int index = 0; index < vkn::pictures::kImageListCount; ++index) {
      QTest::newRow(players[index])
          << vkn::pictures::imageListPicture(index) << QString::fromLatin1(players[index]);
    }
    QTest::newRow("trophy") << vkn::pictures::trophyGlyph() << QStringLiteral("trophy");
  }
  void picturesAreTheirFiles() {
    QFETCH(QPixmap, picture);
    QFETCH(QString, file);
    const QImage expected(pngPath(file));
    QVERIFY2(!expected.isNull(), qPrintable(pngPath(file)));
    QVERIFY(picture.hasAlphaChannel());
    QCOMPARE(differingPixels(picture.toImage(), expected), 0);
  }

  void playerPicturesOutsideTheListAreNull() {
    QVERIFY(vkn::pictures::imageListPicture(-1).isNull());
    QVERIFY(vkn::pictures::imageListPicture(vkn::pictures::kImageListCount).isNull());
  }

  // Every size a desktop or a menu may ask for, also those drawn from a
  // larger picture and those larger than any, at scale 1 and 2.
  void iconsAsFromTheirFiles_data() {
    QTest::addColumn<QIcon>("icon");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("files");
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("scale");
    const std::tuple<const char*, QIcon, QString, QList<int>> icons[] = {
        {"exit", vkn::pictures::exitIcon(), QStringLiteral("exit"), {16, 32}},
        {"info", vkn::pictures::infoIcon(), QStringLiteral("info"), {16, 32}},
        {"application", vkn::pictures::applicationIcon(), QStringLiteral("appicon"),
         {16, 32, 48, 64}}};
    for (const auto& [row, icon, name, files] : icons) {
      for (int side : {8, 16, 22, 24, 32, 40, 48, 64, 128}) {
        for (qreal scale : {1.0, 2.0}) {
          QTest::addRow("%s %d@%g", row, side, scale) << icon << name << files << side << scale;
        }
      }
    }
  }
  void iconsAsFromTheirFiles() {
    QFETCH(QIcon, icon);
    QFETCH(QString, name);
    QFETCH(QList<int>, files);
    QFETCH(int, side);
    QFETCH(qreal, scale);
    QList<QSize> sizes;
    for (int file : files) {
      sizes << QSize(file, file);
    }
    QCOMPARE(icon.availableSizes(), sizes);

    const int device = qRound(side * scale);
    const QPixmap expected = pictureFromFiles(name, files, device);
    QVERIFY(!expected.isNull());
    const QPixmap shown = icon.pixmap(QSize(side, side), scale);
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(differingPixels(shown.toImage(), expected.toImage()), 0);
    // The disabled and selected looks are the style's of that same picture.
    const QIcon single(expected);
    for (QIcon::Mode mode : {QIcon::Disabled, QIcon::Selected}) {
      QCOMPARE(differingPixels(icon.pixmap(QSize(side, side), scale, mode).toImage(),
                               single.pixmap(expected.size(), 1.0, mode).toImage()),
               0);
    }
  }
};

QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
