// vkn_pngs2ico OUT.ico IN.png...: packs square PNG pictures, up to 256 pixels
// a side, into one Windows icon file, each picture kept as its PNG bytes
// (the form Windows reads since Vista). Runs on the build machine; it needs
// nothing but Qt Core, so it builds wherever the game builds.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTextStream>
#include <QtEndian>
#include <algorithm>
#include <cstdint>

namespace {

struct Picture {
  QString path;
  QByteArray png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A PNG starts with its 8-byte signature and the IHDR chunk, whose first
// fields are the width and the height, big-endian.
bool readPng(Picture& picture, QString* error) {
  QFile file(picture.path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1: %2").arg(picture.path, file.errorString());
    return false;
  }
  picture.png = file.readAll();
  static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
  if (picture.png.size() < 24 || !picture.png.startsWith(signature) ||
      picture.png.mid(12, 4) != "IHDR") {
    *error = QStringLiteral("%1 is not a PNG file").arg(picture.path);
    return false;
  }
  picture.width = qFromBigEndian<std::uint32_t>(picture.png.constData() + 16);
  picture.height = qFromBigEndian<std::uint32_t>(picture.png.constData() + 20);
  if (picture.width == 0 || picture.width > 256 || picture.height == 0 || picture.height > 256) {
    *error = QStringLiteral("%1 is %2 x %3 pixels; an icon holds 1 to 256")
                 .arg(picture.path)
                 .arg(picture.width)
                 .arg(picture.height);
    return false;
  }
  return true;
}

template <typename T>
void append(QByteArray& bytes, T value) {
  char little[sizeof(T)];
  qToLittleEndian(value, little);
  bytes.append(little, sizeof(T));
}

// ICONDIR (6 bytes), one ICONDIRENTRY (16 bytes) per picture, then the
// pictures' bytes in the same order. A side of 256 is written as 0.
QByteArray iconFile(const QList<Picture>& pictures) {
  QByteArray bytes;
  append<std::uint16_t>(bytes, 0);  // reserved
  append<std::uint16_t>(bytes, 1);  // an icon, not a cursor
  append<std::uint16_t>(bytes, static_cast<std::uint16_t>(pictures.size()));
  auto offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
  for (const Picture& picture : pictures) {
    append<std::uint8_t>(bytes, static_cast<std::uint8_t>(picture.width % 256));
    append<std::uint8_t>(bytes, static_cast<std::uint8_t>(picture.height % 256));
    append<std::uint8_t>(bytes, 0);    // no palette
    append<std::uint8_t>(bytes, 0);    // reserved
    append<std::uint16_t>(bytes, 1);   // colour planes
    append<std::uint16_t>(bytes, 32);  // bits per pixel
    append<std::uint32_t>(bytes, static_cast<std::uint32_t>(picture.png.size()));
    append<std::uint32_t>(bytes, offset);
    offset += static_cast<std::uint32_t>(picture.png.size());
  }
  for (const Picture& picture : pictures) {
    bytes += picture.png;
  }
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  QTextStream err(stderr);
  if (argc < 3) {
    err << "usage: vkn_pngs2ico OUT.ico IN.png...\n";
    return 2;
  }
  QList<Picture> pictures;
  for (int i = 2; i < argc; ++i) {
    Picture picture;
    picture.path = QString::fromLocal8Bit(argv[i]);
    QString error;
    if (!readPng(picture, &error)) {
      err << "vkn_pngs2ico: " << error << '\n';
      return 1;
    }
    pictures.append(picture);
  }
  // Smallest first, as icon editors write them.
  std::stable_sort(pictures.begin(), pictures.end(),
                   [](const Picture& a, const Picture& b) { return a.width < b.width; });

  const QString out = QString::fromLocal8Bit(argv[1]);
  QFile file(out);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(iconFile(pictures)) < 0 || !file.flush()) {
    err << "vkn_pngs2ico: cannot write " << out << ": " << file.errorString() << '\n';
    return 1;
  }
  return 0;
}
