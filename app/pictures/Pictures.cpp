#include "Pictures.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerPictureResources() {
  Q_INIT_RESOURCE(vkn_pictures);
}

namespace vkn::pictures {

namespace {

void ensureResources() {
  static const bool registered = [] {
    registerPictureResources();
    return true;
  }();
  (void)registered;
}

QString resourcePath(const char* name) {
  return QStringLiteral(":/vkn/pictures/%1.png").arg(QLatin1String(name));
}

// Keeps the alpha channel even where a picture happens to be fully opaque.
QPixmap loadPixmap(const char* name) {
  ensureResources();
  return QPixmap::fromImage(QImage(resourcePath(name)), Qt::NoOpaqueDetection);
}

// Each size is named, so nothing is decoded until a size is asked for.
QIcon loadIcon(std::initializer_list<std::pair<const char*, int>> files) {
  ensureResources();
  QIcon icon;
  for (const auto& [name, side] : files) {
    icon.addFile(resourcePath(name), QSize(side, side));
  }
  return icon;
}

}  // namespace

QPixmap imageListPicture(int index) {
  static constexpr std::array<const char*, kImageListCount> kNames = {"pukhtik", "tigresha",
                                                                      "lyova", "lyalya", "user"};
  if (index < 0 || index >= kImageListCount) {
    return QPixmap();
  }
  return loadPixmap(kNames[static_cast<std::size_t>(index)]);
}

QPixmap trophyGlyph() {
  return loadPixmap("trophy");
}

QIcon exitIcon() {
  return loadIcon({{"exit-16", 16}, {"exit-32", 32}});
}

QIcon infoIcon() {
  return loadIcon({{"info-16", 16}, {"info-32", 32}});
}

QIcon applicationIcon() {
  // Window managers ask for 64 pixels at most; the large picture is for the
  // desktop's icon theme and is installed from the file instead.
  return loadIcon({{"appicon-16", 16}, {"appicon-32", 32}, {"appicon-48", 48}, {"appicon-64", 64}});
}

}  // namespace vkn::pictures
