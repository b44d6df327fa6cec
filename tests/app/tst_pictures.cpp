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

// The icon as read from the PNG files, one file for each size.
QIcon iconFromFiles(const QString& name, const QList<int>& sides) {
  QIcon icon;
  for (int side : sides) {
    icon.addFile(pngPath(QStringLiteral("%1-%2").arg(name).arg(side)), QSize(side, side));
  }
  return icon;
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
    QTest::addColumn<QIcon>("fromFiles");
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("scale");
    const QIcon exitFiles = iconFromFiles(QStringLiteral("exit"), {16, 32});
    const QIcon infoFiles = iconFromFiles(QStringLiteral("info"), {16, 32});
    const QIcon appFiles = iconFromFiles(QStringLiteral("appicon"), {16, 32, 48, 64});
    const std::tuple<const char*, QIcon, QIcon> icons[] = {
        {"exit", vkn::pictures::exitIcon(), exitFiles},
        {"info", vkn::pictures::infoIcon(), infoFiles},
        {"application", vkn::pictures::applicationIcon(), appFiles}};
    for (const auto& [name, icon, fromFiles] : icons) {
      for (int side : {16, 22, 24, 32, 48, 64, 128}) {
        for (qreal scale : {1.0, 2.0}) {
          QTest::addRow("%s %d@%g", name, side, scale) << icon << fromFiles << side << scale;
        }
      }
    }
  }
  void iconsAsFromTheirFiles() {
    QFETCH(QIcon, icon);
    QFETCH(QIcon, fromFiles);
    QFETCH(int, side);
    QFETCH(qreal, scale);
    QCOMPARE(icon.availableSizes(), fromFiles.availableSizes());
    const QPixmap shown = icon.pixmap(QSize(side, side), scale);
    const QPixmap expected = fromFiles.pixmap(QSize(side, side), scale);
    QVERIFY(!expected.isNull());
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(shown.devicePixelRatio(), expected.devicePixelRatio());
    QCOMPARE(differingPixels(shown.toImage(), expected.toImage()), 0);
    for (QIcon::Mode mode : {QIcon::Disabled, QIcon::Selected}) {
      QCOMPARE(differingPixels(icon.pixmap(QSize(side, side), scale, mode).toImage(),
                               fromFiles.pixmap(QSize(side, side), scale, mode).toImage()),
               0);
    }
  }
};

QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
