#include "Pictures.h"

#include <QImage>
#include <QSize>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace vkn::pictures {

namespace {

// The pixels as the build rendered them (vkn_svgrender's .inc output, the
// same pixels as its PNG files): made into pictures here without decoding.
constexpr std::uint32_t kPukhtik[] = {
#include "pukhtik.inc"
};
constexpr std::uint32_t kTigresha[] = {
#include "tigresha.inc"
};
constexpr std::uint32_t kLyova[] = {
#include "lyova.inc"
};
constexpr std::uint32_t kLyalya[] = {
#include "lyalya.inc"
};
constexpr std::uint32_t kUser[] = {
#include "user.inc"
};
constexpr std::uint32_t kTrophy[] = {
#include "trophy.inc"
};
constexpr std::uint32_t kExit16[] = {
#include "exit-16.inc"
};
constexpr std::uint32_t kExit32[] = {
#include "exit-32.inc"
};
constexpr std::uint32_t kInfo16[] = {
#include "info-16.inc"
};
constexpr std::uint32_t kInfo32[] = {
#include "info-32.inc"
};
constexpr std::uint32_t kAppIcon16[] = {
#include "appicon-16.inc"
};
constexpr std::uint32_t kAppIcon32[] = {
#include "appicon-32.inc"
};
constexpr std::uint32_t kAppIcon48[] = {
#include "appicon-48.inc"
};
constexpr std::uint32_t kAppIcon64[] = {
#include "appicon-64.inc"
};

// A square picture: its side and its pixels, row by row.
struct Square {
  int side;
  const std::uint32_t* pixels;
};

template <int Side, std::size_t N>
constexpr Square square(const std::uint32_t (&pixels)[N]) {
  static_assert(N == static_cast<std::size_t>(Side) * Side, "the picture has another size");
  return {Side, pixels};
}

// The image shares the compiled pixels; whatever is made from it copies them.
QImage image(const Square& picture) {
  return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.side, picture.side,
                picture.side * static_cast<int>(sizeof(std::uint32_t)), QImage::Format_ARGB32);
}

// Keeps the alpha channel even where a picture happens to be fully opaque.
QPixmap pixmap(const Square& picture) {
  return QPixmap::fromImage(image(picture), Qt::NoOpaqueDetection);
}

QIcon icon(std::initializer_list<Square> sizes) {
  QIcon result;
  for (const Square& size : sizes) {
    result.addPixmap(QPixmap::fromImage(image(size)));
  }
  return result;
}

}  // namespace

QPixmap imageListPicture(int index) {
  static constexpr std::array<Square, kImageListCount> kPictures = {
      square<100>(kPukhtik), square<100>(kTigresha), square<100>(kLyova), square<100>(kLyalya),
      square<100>(kUser)};
  if (index < 0 || index >= kImageListCount) {
    return QPixmap();
  }
  return pixmap(kPictures[static_cast<std::size_t>(index)]);
}

QPixmap trophyGlyph() {
  return pixmap(square<50>(kTrophy));
}

QIcon exitIcon() {
  return icon({square<16>(kExit16), square<32>(kExit32)});
}

QIcon infoIcon() {
  return icon({square<16>(kInfo16), square<32>(kInfo32)});
}

QIcon applicationIcon() {
  // Window managers ask for 64 pixels at most; the large picture is for the
  // desktop's icon theme and is installed from the file instead.
  return icon({square<16>(kAppIcon16), square<32>(kAppIcon32), square<48>(kAppIcon48),
               square<64>(kAppIcon64)});
}

}  // namespace vkn::pictures
