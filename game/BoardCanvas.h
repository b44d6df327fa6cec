#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "BoardGeometry.h"

namespace vkn {

// The 300 × 300 picture the board is drawn on. Whatever is drawn stays until
// drawn over; the widget only shows the picture, it never redraws the game.
// Coordinates are board pixels; on a high-density screen the picture is kept at
// device resolution so it stays crisp.
class BoardCanvas final : public QWidget {
  Q_OBJECT
 public:
  using MouseDownHandler =
      std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

  explicit BoardCanvas(QWidget* parent = nullptr);

  void setMouseDownHandler(MouseDownHandler handler) { mouseDown_ = std::move(handler); }

  void setPenWidth(int width) { penWidth_ = width; }
  // The font of the text: the size whose text cell (ascent plus descent) is
  // the given height in pixels, so a mark drawn at a cell's text origin stays
  // in its row. The size is chosen when the first text is drawn.
  void setTextFont(const QString& family, int cellHeight);

  // Outlines the rectangle with the pen and fills its inside with the brush.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Line(int x1, int y1, int x2, int y2);
  // Fills x1 ≤ x < x2, y1 ≤ y < y2 with the brush, no outline.
  void FillRect(int x1, int y1, int x2, int y2);
  void FillRect(const Rect& rect) { FillRect(rect.x1, rect.y1, rect.x2, rect.y2); }
  // Draws the text with the top-left corner of its text cell at (x, y).
  void TextOut(int x, int y, const QString& text);

  // The picture as drawn, at device resolution.
  const QImage& picture() const { return picture_; }
  // The picture scaled to board pixels: one pixel per board coordinate.
  QImage boardPixels() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  const QFont& textFont();

  QImage picture_;
  int penWidth_ = 1;
  QString fontFamily_;
  int fontCellHeight_ = 0;
  std::optional<QFont> font_;  // chosen for fontFamily_ and fontCellHeight_
  MouseDownHandler mouseDown_;
};

}  // namespace vkn
