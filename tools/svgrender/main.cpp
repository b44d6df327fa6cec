// vkn_svgrender: renders one SVG file into a PNG of an exact size.
//
//   vkn_svgrender INPUT.svg OUTPUT.png|OUTPUT.bmp WIDTH [HEIGHT]
//
// The whole view box of the drawing is stretched onto WIDTH x HEIGHT pixels
// (HEIGHT defaults to WIDTH) of a transparent 32-bit image with alpha; a
// .bmp output (for the Windows installer, whose pictures are bitmaps without
// alpha) is an opaque 24-bit picture on white. Runs
// headless: it paints into a QImage and needs no windowing system. Any warning
// that Qt prints while reading or painting the drawing (an unsupported
// element, a broken reference) fails the run, so a picture never builds
// silently different from how it was drawn. Text is refused: fonts differ
// from one machine to the next, so letters are drawn as shapes instead.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <QtGlobal>
#include <cstdio>

namespace {

int warningCount = 0;

void countingMessageHandler(QtMsgType type, const QMessageLogContext& /*context*/,
                            const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) {
    ++warningCount;
  }
  std::fprintf(stderr, "vkn_svgrender: %s\n", qPrintable(message));
}

bool parseSize(const char* text, int* value) {
  bool ok = false;
  const int parsed = QByteArray(text).toInt(&ok);
  if (!ok || parsed < 1 || parsed > 4096) {
    return false;
  }
  *value = parsed;
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  int width = 0;
  int height = 0;
  if ((argc != 4 && argc != 5) || !parseSize(argv[3], &width) ||
      !parseSize(argv[argc == 5 ? 4 : 3], &height)) {
    std::fprintf(stderr, "usage: vkn_svgrender INPUT.svg OUTPUT.png WIDTH [HEIGHT]\n");
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);

  qInstallMessageHandler(countingMessageHandler);
  // Only the core application: SVG painting into a QImage is pure raster work.
  QCoreApplication application(argc, argv);

  QFile file(input);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "vkn_svgrender: cannot open %s\n", qPrintable(input));
    return 1;
  }
  if (file.readAll().contains("<text")) {
    std::fprintf(stderr, "vkn_svgrender: %s: text is not supported, draw the letters as shapes\n",
                 qPrintable(input));
    return 1;
  }
  file.close();

  QSvgRenderer renderer(input);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "vkn_svgrender: cannot read %s\n", qPrintable(input));
    return 1;
  }
  renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);

  const bool bitmap = output.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
  QImage image(width, height, bitmap ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  image.fill(bitmap ? Qt::white : Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    renderer.render(&painter, QRectF(0, 0, width, height));
  }

  if (warningCount > 0) {
    std::fprintf(stderr, "vkn_svgrender: %s: %d warning(s), no picture written\n",
                 qPrintable(input), warningCount);
    return 1;
  }
  const bool saved = bitmap ? image.convertToFormat(QImage::Format_RGB888).save(output, "BMP")
                            : image.convertToFormat(QImage::Format_ARGB32).save(output, "PNG");
  if (!saved) {
    std::fprintf(stderr, "vkn_svgrender: cannot write %s\n", qPrintable(output));
    return 1;
  }
  return 0;
}
