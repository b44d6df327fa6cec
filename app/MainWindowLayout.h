#pragma once

#include <QRect>
#include <QString>

class QFont;
class QFrame;
class QLabel;
class QWidget;

// The main window's stored layout: places and sizes in pixels of the client
// area, and the few steps that build its plain controls.
namespace vkn::layout {

inline constexpr int WindowLeft = 452;
inline constexpr int WindowTop = 72;
inline constexpr int ClientWidth = 400;
inline constexpr int ClientHeight = 581;

inline constexpr QRect Panel1Bounds{0, 340, 400, 5};
inline constexpr QRect Label1Bounds{50, 365, 100, 25};
inline constexpr QRect Label2Bounds{250, 365, 100, 25};
inline constexpr QRect EditScoreBounds{160, 410, 80, 25};
inline constexpr QRect Player1Bounds{50, 410, 100, 25};
inline constexpr QRect Player2Bounds{250, 410, 100, 25};
inline constexpr QRect Image1Bounds{50, 455, 100, 100};
inline constexpr QRect Image2Bounds{250, 455, 100, 100};
inline constexpr QRect BitBtn10Bounds{175, 480, 50, 50};
inline constexpr QRect Image3Bounds{50, 20, 300, 300};
inline constexpr int TrophyIconSide = 40;

// "Verdana" at the given character height in pixels, named by the family Qt
// really draws for it: Verdana where it is installed, else the stand-in the
// system gives (fontconfig's DejaVu Sans on Debian), found once. Fonts naming
// a missing family have Qt search for its stand-in more than once (twice for
// this window's three sizes): 3 % of the work to the first frame, for the
// same glyphs.
QFont verdana(int characterHeight);
QFont windowFont();

// Gives the control its name, its fixed place and size, and its own font
// height when one is given.
void place(QWidget* control, const QString& name, const QRect& bounds, int fontHeight = 0);

QFrame* makePanel(QWidget* parent);
QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& bounds,
                  const QString& caption);
QLabel* makePicture(QWidget* parent, const QString& name, const QRect& bounds);

}  // namespace vkn::layout
