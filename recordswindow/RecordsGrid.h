#pragma once

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QPointer>
#include <array>

namespace vkn {

// A string grid over a table model, drawn by itself: a fixed header row with
// the model's column titles, a fixed number column with its row headers, and
// cells with two-pixel grid lines. It keeps nothing per row and asks the
// model only for the rows on screen, so a table of millions of rows opens and
// scrolls at once. Scrolling is by whole rows down and by pixels across;
// both scroll bars always show. A click selects a cell, dragging or a
// Shift-click a range; the arrow, page and Home/End keys move through it,
// and the copy key copies the current cell's text. No number is ever shown
// cut: the number column is never narrower than the largest row number
// needs, each column is at least as wide as its header's text in the font in
// use, and each column of wins, losses or draws widens, before it is
// painted, for the widest value it has shown since the model was last reset
// (the grid never reads rows it does not show). A name too long for its cell
// shows whole in its tooltip. A hidden grid measures nothing: its columns
// and scroll bars are fitted when it is shown, so that building the hidden
// records window at start loads no font.
class RecordsGrid final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit RecordsGrid(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model);
  QAbstractItemModel* model() const { return model_; }

  // Column 0 is the number column; 1 to 4 show the model's columns 0 to 3.
  // The width set for a column is its least: column 0 widens to show the
  // largest row number present whole, columns 1 to 4 their header's text,
  // columns 2 to 4 the widest value shown.
  int columnWidth(int column) const;
  void setColumnWidth(int column, int width);
  int rowHeight() const;
  // The model row at the top of the grid, and how many rows fit below the
  // header.
  int firstVisibleRow() const;
  int visibleRows() const;
  // The current cell as (model column, row); row -1: none. Screen readers
  // read it as the user moves.
  QPoint currentCell() const { return current_; }

 signals:
  // The current cell moved (by the mouse or the keys).
  void currentCellChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  static constexpr int kColumns = 5;
  static constexpr int kGridLine = 2;

  void modelReset();
  // Fits the number column and the scroll bars to the font and the rows now,
  // or, while the grid is hidden, when it is shown.
  void refit();
  int fittedNumberWidth() const;
  // The width of a cell that shows text whole.
  int neededWidth(const QString& text) const;
  // Widens columns 1 to 4 for their header's text.
  void fitHeaders();
  // Widens the columns of numbers for the values of rows [first, last);
  // true when one widened.
  bool fitValueColumns(int first, int last);
  // The text of the cell under a point of the viewport, header and number
  // column included, and the cell's rectangle; a null text off the cells.
  QString textAt(const QPoint& at, QRect* rect) const;
  // Whether text shows whole in a cell of the given rectangle.
  bool fits(const QString& text, const QRect& rect) const;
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
  std::array<int, kColumns> least_{80, 80, 80, 80, 80};  // the widths set
  QPoint anchor_{-1, -1};                                // x: model column, y: row
  QPoint current_{-1, -1};
  bool refitWhenShown_ = false;
};

}  // namespace vkn
