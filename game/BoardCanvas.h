#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "BoardGeometry.h"
#include "Canvas.h"

namespace vkn {

// The 300 × 300 picture the board is drawn on, the round's Canvas on the
// screen. Whatever is drawn stays until drawn over; the widget only shows the
// picture, it never redraws the game.
// Coordinates are board pixels; on a high-density screen the picture is kept at
// device resolution so it stays crisp.
class BoardCanvas final : public QWidget, public Canvas {
  Q_OBJECT
 public:
  using MouseDownHandler =
      std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

  explicit BoardCanvas(QWidget* parent = nullptr);

  void setMouseDownHandler(MouseDownHandler handler) { mouseDown_ = std::move(handler); }

  // Canvas
  void setPenWidth(int width) override { penWidth_ = width; }
  // The size is chosen when the first text is drawn.
  void setTextFont(const QString& family, int cellHeight) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void FillRect(int x1, int y1, int x2, int y2) override;
  using Canvas::FillRect;
  void TextOut(int x, int y, const QString& text) override;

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
