#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn as SVG in this folder and compiled in as
// pixels at their exact sizes (nothing to decode). Every function needs a
// QGuiApplication.
namespace vkn::pictures {

// The player pictures, 100 x 100 with alpha, in the order the characters'
// table numbers them: a plush toy wearing glasses (Пухтик), a plush tiger cub
// lying on banknotes (Тигрёша), a seated brown-and-white plush puppy (Лёва),
// an orange plush lion holding a rattle (Ляля), then the human player: a
// figure with a white shirt and a red tie.
inline constexpr int kImageListCount = 5;

// Picture `index` (0..4) of the image list; a null pixmap for any other index.
QPixmap imageListPicture(int index);

// The glyph of the trophy button, 50 x 50: a golden cup on a dark base.
QPixmap trophyGlyph();

// Menu icons, 16 x 16 (with a 32 x 32 copy for high-density screens).
QIcon exitIcon();  // a green arrow leaving through an open door
QIcon infoIcon();  // a blue round sign with a white "i"

// The application icon: 240 x 240, with 16, 32, 48 and 64 pixel versions.
QIcon applicationIcon();

}  // namespace vkn::pictures
