#include "Pictures.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstddef>
#include <initializer_list>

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

QIcon loadIcon(std::initializer_list<const char*> names) {
  ensureResources();
  QIcon icon;
  for (const char* name : names) {
    icon.addFile(resourcePath(name));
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
  return loadIcon({"exit-16", "exit-32"});
}

QIcon infoIcon() {
  return loadIcon({"info-16", "info-32"});
}

QIcon applicationIcon() {
  return loadIcon({"appicon-16", "appicon-32", "appicon-48", "appicon-64", "appicon-240"});
}

}  // namespace vkn::pictures
