/*
 * Paints a model as a grid with a fixed header row and a fixed number column, and handles its
 * scrolling, selection and copying. Grid column 0 is the model's vertical header and grid column n
 * is model column n - 1, while the anchor and current cell are kept in model coordinates. Vertical
 * scrolling counts rows and horizontal scrolling counts pixels. Model, font and size changes lead
 * to refit(), which sets widths and then scroll ranges; painting may widen columns further for the
 * rows on screen.
 */
#include "RecordsGrid.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>
#include <numeric>

namespace vkn {

RecordsGrid::RecordsGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  // Bars that came and went would change the viewport's size, and each resize runs refit() again.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  horizontalScrollBar()->setSingleStep(20);
}

void RecordsGrid::setModel(QAbstractItemModel* model) {
  if (model_) {
    // Without this, signals from the former model would still reset this grid.
    disconnect(model_, nullptr, this, nullptr);
  }
  model_ = model;
  if (model_) {
    connect(model_, &QAbstractItemModel::modelReset, this, &RecordsGrid::modelReset);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &RecordsGrid::modelReset);
    connect(model_, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
  }
  modelReset();
}

int RecordsGrid::columnWidth(int column) const {
  // While a refit is pending, the stored number width may be out of date, so it is measured on
  // request.
  if (column == 0 && refitWhenShown_) {
    return fittedNumberWidth();
  }
  return column >= 0 && column < kColumns ? widths_[static_cast<std::size_t>(column)] : 0;
}

void RecordsGrid::setColumnWidth(int column, int width) {
  if (column >= 0 && column < kColumns) {
    const auto at = static_cast<std::size_t>(column);
    // least_ keeps the width asked for as a floor, and widths_ holds the one in use, which fitting
    // may make larger.
    widths_[at] = least_[at] = std::max(width, kGridLine);
    refit();
  }
}

int RecordsGrid::rowHeight() const {
  return fontMetrics().height() + 8 + kGridLine;
}

int RecordsGrid::firstVisibleRow() const {
  return verticalScrollBar()->value();
}

int RecordsGrid::visibleRows() const {
  // One row height goes to the header: a viewport 200 high with rows of 20 shows 9. The minimum of
  // 1 keeps Page Up and Page Down moving in a very low window.
  return std::max(1, (viewport()->height() - rowHeight()) / rowHeight());
}

int RecordsGrid::rowCount() const {
  return model_ ? model_->rowCount() : 0;
}

int RecordsGrid::contentWidth() const {
  return std::accumulate(widths_.begin(), widths_.end(), 0);
}

// Column 0 never scrolls. The others are shifted by the scroll value, so a left edge may be
// negative or lie beneath the number column.
int RecordsGrid::columnLeft(int column) const {
  if (column == 0) {
    return 0;
  }
  return std::accumulate(widths_.begin(), widths_.begin() + column, 0) -
         horizontalScrollBar()->value();
}

void RecordsGrid::modelReset() {
  // A negative row stands for no cell, and isSelected() and moveCurrent() test for it.
  anchor_ = current_ = QPoint(-1, -1);
  // Other records: the columns start again from their widths set.
  std::copy(least_.begin() + 1, least_.end(), widths_.begin() + 1);
  verticalScrollBar()->setValue(0);
  refit();
}

// A hidden grid only notes that work is due, and showEvent() does it. The order matters when
// visible: the scroll ranges are computed from the widths set just before.
void RecordsGrid::refit() {
  if (!isVisible()) {
    refitWhenShown_ = true;
    return;
  }
  refitWhenShown_ = false;
  widths_[0] = fittedNumberWidth();
  fitHeaders();
  updateScrollBars();
  viewport()->update();
}

int RecordsGrid::fittedNumberWidth() const {
  // Rows are numbered from 1, so the last row's number is the widest one
  // present.
  const QString largest =
      model_ ? model_->headerData(rowCount() - 1, Qt::Vertical).toString() : QString();
  return std::max(least_[0], neededWidth(largest));
}

// Text 30 pixels wide needs 34 plus the grid line.
int RecordsGrid::neededWidth(const QString& text) const {
  // A cell's text starts 2 pixels in and ends 2 pixels before its grid line.
  return fontMetrics().horizontalAdvance(text) + 2 + kGridLine + 2;
}

// Only widens, so a width that was set or fitted earlier is not reduced by a short title.
void RecordsGrid::fitHeaders() {
  for (int column = 1; column < kColumns && model_; ++column) {
    int& width = widths_[static_cast<std::size_t>(column)];
    width = std::max(width, neededWidth(model_->headerData(column - 1, Qt::Horizontal).toString()));
  }
}

void RecordsGrid::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  if (refitWhenShown_) {
    refit();
  }
}

// Widens columns for rows `first` up to but not including `last`, and tells whether the scroll
// range must be recomputed. It starts at column 2, so long text in the model's first column is cut
// and shown in a tooltip instead. Columns do not shrink as other rows scroll in.
bool RecordsGrid::fitValueColumns(int first, int last) {
  bool widened = false;
  for (int column = 2; column < kColumns; ++column) {
    int& width = widths_[static_cast<std::size_t>(column)];
    for (int row = first; row < last; ++row) {
      const int needed = neededWidth(model_->index(row, column - 1).data().toString());
      if (needed > width) {
        width = needed;
        widened = true;
      }
    }
  }
  return widened;
}

void RecordsGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Widths measured in the old font: measured again as rows are painted.
    std::copy(least_.begin() + 1, least_.end(), widths_.begin() + 1);
    refit();
  }
}

// The same room that paintCell() gives elidedText(), so a tooltip appears just where the text was
// cut; the two must change together.
bool RecordsGrid::fits(const QString& text, const QRect& rect) const {
  return fontMetrics().horizontalAdvance(text) <= rect.width() - kGridLine - 2;
}

// Finds the text under a viewport point, headers included. `rect` is written only when a cell is
// hit, so it means nothing beside an empty result.
QString RecordsGrid::textAt(const QPoint& at, QRect* rect) const {
  const int height = rowHeight();
  const int line = at.y() / height;  // 0: the header row
  const int row = firstVisibleRow() + line - 1;
  if (at.x() < 0 || at.y() < 0 || (line > 0 && row >= rowCount()) || model_ == nullptr) {
    return {};
  }
  const int top = line * height;
  // The number column is tested first because it covers whatever has scrolled beneath it.
  if (at.x() < widths_[0]) {
    *rect = QRect(0, top, widths_[0], height);
    return line == 0 ? QString() : model_->headerData(row, Qt::Vertical).toString();
  }
  for (int column = 1; column < kColumns; ++column) {
    const int left = columnLeft(column);
    const int width = widths_[static_cast<std::size_t>(column)];
    if (at.x() >= left && at.x() < left + width) {
      *rect = QRect(left, top, width, height);
      return line == 0 ? model_->headerData(column - 1, Qt::Horizontal).toString()
                       : model_->index(row, column - 1).data().toString();
    }
  }
  return {};
}

bool RecordsGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // A cut cell shows its whole text on hovering; a whole one shows none.
    const auto* help = static_cast<QHelpEvent*>(event);
    QRect rect;
    const QString text = textAt(help->pos(), &rect);
    if (!text.isEmpty() && !fits(text, rect)) {
      QToolTip::showText(help->globalPos(), text, viewport(), rect);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    // Reported as handled in both cases, so the base class does not process the tooltip event too.
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void RecordsGrid::updateScrollBars() {
  const int rows = visibleRows();
  verticalScrollBar()->setPageStep(rows);
  // The last value still fills the page: 100 rows with 9 visible scroll to 91 at most.
  verticalScrollBar()->setRange(0, std::max(0, rowCount() - rows));
  // A horizontal page leaves out the number column, which stays in place.
  const int across = std::max(0, viewport()->width() - widths_[0]);
  horizontalScrollBar()->setPageStep(across);
  horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - viewport()->width()));
}

void RecordsGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  refit();
}

// Repaints everything rather than shifting pixels, since the header row and number column must not
// move with the cells.
void RecordsGrid::scrollContentsBy(int, int) {
  viewport()->update();
}

// Gives a model cell as x = column, y = row, or (-1, -1) over the headers, past the last column or
// below the last row.
QPoint RecordsGrid::cellAt(const QPoint& at) const {
  if (at.y() < rowHeight() || at.x() < widths_[0]) {
    return {-1, -1};
  }
  const int row = firstVisibleRow() + (at.y() - rowHeight()) / rowHeight();
  for (int column = 1; column < kColumns; ++column) {
    const int left = columnLeft(column);
    if (at.x() >= left && at.x() < left + widths_[static_cast<std::size_t>(column)]) {
      return row < rowCount() ? QPoint(column - 1, row) : QPoint(-1, -1);
    }
  }
  return {-1, -1};
}

// The selection is the rectangle between the two corners in either direction: anchor (0, 5) and
// current (2, 3) cover rows 3 to 5 and columns 0 to 2.
bool RecordsGrid::isSelected(int row, int column) const {
  if (anchor_.y() < 0) {
    return false;
  }
  return row >= std::min(anchor_.y(), current_.y()) && row <= std::max(anchor_.y(), current_.y()) &&
         column >= std::min(anchor_.x(), current_.x()) &&
         column <= std::max(anchor_.x(), current_.x());
}

// Every selection move ends here. Cells out of range are clamped, which lets the key handler step
// past an edge without checks of its own.
void RecordsGrid::moveCurrent(QPoint cell, bool extend) {
  const int rows = rowCount();
  if (rows == 0) {
    return;
  }
  cell.setY(std::clamp(cell.y(), 0, rows - 1));
  // The model has one column fewer than the grid, so its last index is kColumns - 2.
  cell.setX(std::clamp(cell.x(), 0, kColumns - 2));
  current_ = cell;
  // Without `extend`, or with no anchor yet, the selection shrinks to this one cell.
  if (!extend || anchor_.y() < 0) {
    anchor_ = cell;
  }
  // Keep the current row on screen.
  QScrollBar* bar = verticalScrollBar();
  if (cell.y() < bar->value()) {
    bar->setValue(cell.y());
  } else if (cell.y() >= bar->value() + visibleRows()) {
    // Makes the row the last whole one shown: moving to row 20 with 9 visible scrolls to 12, which
    // shows rows 12 to 20.
    bar->setValue(cell.y() - visibleRows() + 1);
  }
  // Needed even when the bar stays put, because the highlight has changed.
  viewport()->update();
  emit currentCellChanged();
}

void RecordsGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint cell = cellAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && cell.y() >= 0) {
    moveCurrent(cell, event->modifiers() & Qt::ShiftModifier);
  }
}

void RecordsGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint cell = cellAt(event->position().toPoint());
  // A drag over the headers or outside the cells leaves the selection as it was.
  if ((event->buttons() & Qt::LeftButton) && cell.y() >= 0) {
    moveCurrent(cell, true);
  }
}

void RecordsGrid::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    // The current cell's text, as a user copies one cell.
    if (model_ && current_.y() >= 0) {
      QGuiApplication::clipboard()->setText(
          model_->index(current_.y(), current_.x()).data().toString());
    }
    return;
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  // With no current cell, movement starts from the first one, so a first Down lands on row 1, not
  // row 0.
  QPoint cell = current_.y() < 0 ? QPoint(0, 0) : current_;
  switch (event->key()) {
    case Qt::Key_Up:
      cell.ry() -= 1;
      break;
    case Qt::Key_Down:
      cell.ry() += 1;
      break;
    case Qt::Key_Left:
      cell.rx() -= 1;
      break;
    case Qt::Key_Right:
      cell.rx() += 1;
      break;
    case Qt::Key_PageUp:
      cell.ry() -= visibleRows();
      break;
    case Qt::Key_PageDown:
      cell.ry() += visibleRows();
      break;
    case Qt::Key_Home:
      cell = event->modifiers() & Qt::ControlModifier ? QPoint(0, 0) : QPoint(0, cell.y());
      break;
    case Qt::Key_End:
      cell = event->modifiers() & Qt::ControlModifier ? QPoint(kColumns - 2, rowCount() - 1)
                                                      : QPoint(kColumns - 2, cell.y());
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      // Returns before moveCurrent(), so keys not handled here neither select nor scroll through
      // it.
      return;
  }
  moveCurrent(cell, extend);
}

QColor RecordsGrid::gridLineColour() const {
  QStyleOption option;
  option.initFrom(this);
  // The style hint is an int that carries a packed colour, hence the cast before unpacking.
  return QColor::fromRgba(
      static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
}

// `rect` includes the grid line at its right and bottom, and the background and text stay inside
// it. A fixed cell keeps its button colours even if `selected` is set.
void RecordsGrid::paintCell(QPainter& painter, const QRect& rect, const QString& text, bool fixed,
                            bool selected, const QColor& line) const {
  const QPalette& colours = palette();
  const QRect inner = rect.adjusted(0, 0, -kGridLine, -kGridLine);
  if (fixed || selected) {
    painter.fillRect(inner, fixed ? colours.button() : colours.highlight());
  }
  painter.setPen(fixed      ? colours.buttonText().color()
                 : selected ? colours.highlightedText().color()
                            : colours.text().color());
  painter.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text, Qt::ElideRight, inner.width() - 2));
  // The grid line along the cell's right and bottom edges.
  painter.fillRect(QRect(rect.right() - kGridLine + 1, rect.top(), kGridLine, rect.height()), line);
  painter.fillRect(QRect(rect.left(), rect.bottom() - kGridLine + 1, rect.width(), kGridLine),
                   line);
}

void RecordsGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int height = rowHeight();
  const int first = firstVisibleRow();
  // One row more than fits whole, so the strip at the bottom shows the part of the next row.
  const int last = std::min(rowCount(), first + visibleRows() + 1);
  // Must come before any width is used below, so that a column widened for these rows is painted
  // at its new width at once.
  if (model_ && fitValueColumns(first, last)) {
    updateScrollBars();
  }
  const int numberWidth = widths_[0];
  const QColor line = gridLineColour();  // asked of the style once per paint
  const QRect cells(numberWidth, height, viewport()->width() - numberWidth,
                    viewport()->height() - height);

  // The data cells first, clipped to their area, then the fixed row and
  // column over their edges.
  painter.save();
  painter.setClipRect(cells);
  for (int row = first; row < last; ++row) {
    const int top = height * (1 + row - first);
    for (int column = 1; column < kColumns; ++column) {
      const QRect rect(columnLeft(column), top, widths_[static_cast<std::size_t>(column)], height);
      paintCell(painter, rect, model_->index(row, column - 1).data().toString(), false,
                isSelected(row, column - 1), line);
    }
  }
  painter.restore();

  painter.save();
  // Keeps titles scrolled to the left from painting over the corner.
  painter.setClipRect(QRect(numberWidth, 0, viewport()->width() - numberWidth, height));
  for (int column = 1; column < kColumns; ++column) {
    const QString title =
        model_ ? model_->headerData(column - 1, Qt::Horizontal).toString() : QString();
    paintCell(painter,
              QRect(columnLeft(column), 0, widths_[static_cast<std::size_t>(column)], height),
              title, true, false, line);
  }
  painter.restore();
  // Without a model rowCount() is 0, so `last` is 0 and the loop does not reach the null pointer.
  for (int row = first; row < last; ++row) {
    paintCell(painter, QRect(0, height * (1 + row - first), numberWidth, height),
              model_->headerData(row, Qt::Vertical).toString(), true, false, line);
  }
  // The corner cell belongs to both fixed parts and has no text.
  paintCell(painter, QRect(0, 0, numberWidth, height), QString(), true, false, line);
}

}  // namespace vkn
