#include "BoardCanvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace vkn {

namespace {

const QColor PenColor = Qt::black;
const QColor BrushColor = Qt::white;
// A picture has no colour scheme of its own: its text is black, so the marks
// stay black on the white board whatever palette the desktop gives the window.
const QColor MarkColor = Qt::black;

QPen boardPen(int width) {
  QPen pen(PenColor, width);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

BoardCanvas::BoardCanvas(QWidget* parent) : QWidget(parent) {
  setFixedSize(BoardSize, BoardSize);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const qreal ratio = screen ? std::max<qreal>(1.0, std::ceil(screen->devicePixelRatio())) : 1.0;
  const int side = static_cast<int>(BoardSize * ratio);
  picture_ = QImage(side, side, QImage::Format_RGB32);
  picture_.setDevicePixelRatio(ratio);
  picture_.fill(BrushColor);
}

void BoardCanvas::setTextFont(const QString& family, int cellHeight) {
  fontFamily_ = family;
  fontCellHeight_ = cellHeight;
  font_.reset();
}

const QFont& BoardCanvas::textFont() {
  if (font_) {
    return *font_;
  }
  // Text cells grow in proportion to the size: the cell of a 16 pixel probe
  // gives an estimate, and sizes are tried downward from it. Every size
  // tried loads a font of its own, the probe too (anti-aliasing makes it
  // another font than the window's 16 pixels), which is why this waits for
  // the first text instead of slowing start-up.
  QFont font(fontFamily_);
  font.setStyleStrategy(QFont::PreferAntialias);
  constexpr int probeSize = 16;
  font.setPixelSize(probeSize);
  const qreal probeCell = QFontMetricsF(font).height();
  const int cellHeight = fontCellHeight_;
  int size = probeCell > 0 ? static_cast<int>(cellHeight * probeSize / probeCell) + 1 : cellHeight;
  for (; size > 1; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).height() <= cellHeight) {
      break;
    }
  }
  font_ = font;
  return *font_;
}

void BoardCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  QPainter painter(&picture_);
  painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), BrushColor);
  // The outline runs along the rectangle's outermost pixels, inside
  // (x1, y1)-(x2, y2), so a wide pen shows at least one pixel on every side
  // instead of being cut off at the picture's edge.
  painter.setPen(boardPen(penWidth_));
  painter.drawRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
  update();
}

void BoardCanvas::Line(int x1, int y1, int x2, int y2) {
  QPainter painter(&picture_);
  QPen pen = boardPen(penWidth_);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  // Diagonal strokes look ragged without smoothing; straight ones stay crisp.
  painter.setRenderHint(QPainter::Antialiasing, x1 != x2 && y1 != y2);
  painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
  update();
}

void BoardCanvas::FillRect(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) {
    return;
  }
  QPainter painter(&picture_);
  painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), BrushColor);
  update();
}

void BoardCanvas::TextOut(int x, int y, const QString& text) {
  QPainter painter(&picture_);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QFont& font = textFont();
  painter.setFont(font);
  painter.setPen(MarkColor);
  const QFontMetrics metrics(font);
  painter.drawText(QPoint(x, y + metrics.ascent()), text);
  update();
}

QImage BoardCanvas::boardPixels() const {
  if (picture_.devicePixelRatio() == 1.0) {
    return picture_;
  }
  QImage scaled = picture_.scaled(BoardSize, BoardSize);
  scaled.setDevicePixelRatio(1.0);
  return scaled;
}

void BoardCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture_);
}

void BoardCanvas::mousePressEvent(QMouseEvent* event) {
  if (mouseDown_) {
    const QPoint at = event->position().toPoint();
    mouseDown_(event->button(), event->modifiers(), at.x(), at.y());
  }
}

}  // namespace vkn
