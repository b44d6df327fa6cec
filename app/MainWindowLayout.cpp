/*
 * Builds the main window's fonts and its plain controls at fixed pixel places. The fonts handed
 * out come from verdana(), which names the family that drawnVerdanaFamily() has looked up once.
 * The make functions create a child of the given parent, have place() name, fix and size it, and
 * then set only what is particular to that control.
 */
#include "MainWindowLayout.h"

#include <QFont>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace vkn::layout {

namespace {

constexpr int WindowFontHeight = 16;

QFont verdanaAsked(int characterHeight) {
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(characterHeight);
  return font;
}

// Asked at the window's own size, so the font engine this loads is the one
// the window draws with anyway.
const QString& drawnVerdanaFamily() {
  // The first call does the lookup and later calls reuse it, so the application object must exist
  // before any font is asked for here.
  static const QString family = QFontInfo(verdanaAsked(WindowFontHeight)).family();
  return family;
}

}  // namespace

QFont verdana(int characterHeight) {
  QFont font(drawnVerdanaFamily());
  font.setPixelSize(characterHeight);
  return font;
}

QFont windowFont() {
  return verdana(WindowFontHeight);
}

void place(QWidget* control, const QString& name, const QRect& bounds, int fontHeight) {
  control->setObjectName(name);
  control->setGeometry(bounds);
  control->setFixedSize(bounds.size());
  // Height 0, the default, leaves the control with the font it inherits from its parent.
  if (fontHeight > 0) {
    control->setFont(verdana(fontHeight));
  }
}

QFrame* makePanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  place(panel, QStringLiteral("Panel1"), Panel1Bounds);
  panel->setFrameShape(QFrame::NoFrame);
  // A plain child widget does not fill its own background, so without this the yellow would not
  // show.
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, Qt::yellow);
  panel->setPalette(palette);
  panel->setFocusPolicy(Qt::NoFocus);
  return panel;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& bounds,
                  const QString& caption) {
  auto* label = new QLabel(caption, parent);
  place(label, name, bounds, 21);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* makePicture(QWidget* parent, const QString& name, const QRect& bounds) {
  auto* picture = new QLabel(parent);
  place(picture, name, bounds);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setScaledContents(false);
  return picture;
}

}  // namespace vkn::layout
