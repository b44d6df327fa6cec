#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <array>

class QAbstractItemModel;

namespace vkn {

// A string grid over a table model, drawn by itself: a fixed header row with
// the model's column titles, a fixed number column with its row headers, and
// cells with two-pixel grid lines. It keeps nothing per row and asks the
// model only for the rows on screen, so a table of millions of rows opens and
// scrolls at once. Scrolling is by whole rows down and by pixels across;
// both scroll bars always show. A click selects a cell, dragging or a
// Shift-click a range; the arrow, page and Home/End keys move through it,
// and the copy key copies the current cell's text.
class RecordsGrid final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit RecordsGrid(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model);
  QAbstractItemModel* model() const { return model_; }

  // Column 0 is the number column; 1 to 4 show the model's columns 0 to 3.
  int columnWidth(int column) const;
  void setColumnWidth(int column, int width);
  int rowHeight() const;
  // The model row at the top of the grid, and how many rows fit below the
  // header.
  int firstVisibleRow() const;
  int visibleRows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  static constexpr int kColumns = 5;
  static constexpr int kGridLine = 2;

  void modelReset();
  void updateScrollBars();
  int rowCount() const;
  int contentWidth() const;
  int columnLeft(int column) const;  // in the viewport, scrolled
  QPoint cellAt(const QPoint& at) const;
  bool isSelected(int row, int column) const;
  void moveCurrent(QPoint cell, bool extend);
  QColor gridLineColour() const;
  void paintCell(class QPainter& painter, const QRect& rect, const QString& text, bool fixed,
                 bool selected, const QColor& line) const;

  QPointer<QAbstractItemModel> model_;
  std::array<int, kColumns> widths_{80, 80, 80, 80, 80};
  QPoint anchor_{-1, -1};  // x: model column, y: row
  QPoint current_{-1, -1};
};

}  // namespace vkn
