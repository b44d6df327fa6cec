/*
 * Gives a screen reader the drawn records grid as a table whose cells are made when first asked
 * for. A child index, a point or a row and column leads to cellInterface, which registers a cell
 * and keeps its id in cells_. The cell stores only its place and reads text, position and state
 * from the grid at each request. Row -1 is the header row and column 0 the number column, so table
 * column n is model column n - 1. A model reset drops the cells; a move of the grid's current cell
 * is announced as focus.
 */
#include "RecordsGridAccessible.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QWindow>

#include "Accessibility.h"
#include "RecordsGrid.h"
#include "Spoken.h"

namespace vkn {

namespace {

constexpr int kColumns = RecordsGridAccessible::kColumns;

// Adding 1 to the row keeps the header row's keys from being negative: row -1 gives 0 to 4, and
// row 0, column 2 gives 7. The row is widened first so that the product cannot overflow an int.
qint64 key(int row, int column) {
  return (static_cast<qint64>(row) + 1) * kColumns + column;
}

// The text of a cell as the grid would draw it, whole. Row -1 is the header
// row, column 0 the number column.
QString cellText(const RecordsGrid* grid, int row, int column) {
  const QAbstractItemModel* model = grid->model();
  if (!model) {
    return {};
  }
  if (row < 0) {
    // The corner is blank on screen; a listener is told what the column holds.
    return column == 0 ? spoken::recordNumberName()
                       : model->headerData(column - 1, Qt::Horizontal).toString();
  }
  return column == 0 ? model->headerData(row, Qt::Vertical).toString()
                     : model->index(row, column - 1).data().toString();
}

// Where the grid draws a cell, in its viewport; empty when the row is
// scrolled out of view.
QRect cellRect(const RecordsGrid* grid, int row, int column) {
  const int height = grid->rowHeight();
  int top = 0;
  if (row >= 0) {
    const int shown = row - grid->firstVisibleRow();
    if (shown < 0 || shown > grid->visibleRows()) {
      return {};
    }
    top = height * (1 + shown);
  }
  int left = 0;
  // Only the columns after the number column move with the sideways scroll; column 0 stays at the
  // left edge.
  if (column > 0) {
    for (int c = 0; c < column; ++c) {
      left += grid->columnWidth(c);
    }
    left -= grid->horizontalScrollBar()->value();
  }
  return QRect(left, top, grid->columnWidth(column), height) & grid->viewport()->rect();
}

// Out of view and invalid are different things here: a cell scrolled away has an empty rect but
// still gives its text, while one whose grid, model or row is gone gives neither.
class RecordCellAccessible final : public CellOf<RecordsGrid> {
 public:
  RecordCellAccessible(RecordsGrid* grid, int row, int column)
      : CellOf(grid), row_(row), column_(column) {}

  // Row -1 passes this test with an empty model too, so the headers can be read when there are no
  // records.
  bool isValid() const override {
    return owner_ && owner_->model() && row_ < owner_->model()->rowCount();
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && isValid()) {
      return cellText(owner_, row_, column_);
    }
    return {};
  }
  QRect rect() const override {
    if (!isValid()) {
      return {};
    }
    const QRect inViewport = cellRect(owner_, row_, column_);
    if (inViewport.isEmpty()) {
      return {};
    }
    return {owner_->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
  }
  QAccessible::Role role() const override {
    if (row_ < 0) {
      return QAccessible::ColumnHeader;
    }
    return column_ == 0 ? QAccessible::RowHeader : QAccessible::Cell;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    if (!isValid() || cellRect(owner_, row_, column_).isEmpty()) {
      state.invisible = true;
      state.offscreen = true;
    }
    // Only record cells can take the focus. The grid's current cell is a point with the model
    // column as x and the row as y, hence column_ - 1.
    if (row_ >= 0 && column_ > 0) {
      state.focusable = true;
      state.focused =
          owner_ && owner_->hasFocus() && owner_->currentCell() == QPoint(column_ - 1, row_);
    }
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    if (row_ < 0 || !table()) {
      return {};
    }
    // Asking the table, not making a new cell, gives the client the one registered object for that
    // header. The cast relies on the grid's registered interface being a RecordsGridAccessible.
    return {static_cast<RecordsGridAccessible*>(table())->cellInterface(-1, column_)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override {
    if (row_ < 0 || column_ == 0 || !table()) {
      return {};
    }
    return {static_cast<RecordsGridAccessible*>(table())->cellInterface(row_, 0)};
  }
  int columnIndex() const override { return column_; }
  // The header row is not one of the table's rows: its cells are headers.
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  int row_;
  int column_;
};

}  // namespace

RecordsGridAccessible::RecordsGridAccessible(RecordsGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {
  // The watcher is the context of both connections, so deleting it ends them. It is also the
  // grid's child: if the grid deletes it first, watcher_ turns null and the destructor's delete
  // does nothing.
  auto* watcher = new QObject(grid);
  watcher->setObjectName(QStringLiteral("recordsAccessibility"));
  watcher_ = watcher;
  if (QAbstractItemModel* model = grid->model()) {
    // A new load can have any rows: the cells read so far go, and a screen
    // reader is told to read the table again.
    QObject::connect(model, &QAbstractItemModel::modelReset, watcher, [grid] {
      if (auto* table =
              static_cast<RecordsGridAccessible*>(QAccessible::queryAccessibleInterface(grid))) {
        // The cells go before the event is sent, so a client that reads the table in answer to it
        // gets new ones.
        table->dropCells();
      }
      QAccessibleTableModelChangeEvent reset(grid, QAccessibleTableModelChangeEvent::ModelReset);
      accessibility::announce(reset);
    });
  }
  // The keys move through the cells: a screen reader reads the one reached.
  QObject::connect(grid, &RecordsGrid::currentCellChanged, watcher, [grid] {
    auto* table = static_cast<RecordsGridAccessible*>(QAccessible::queryAccessibleInterface(grid));
    // focusChild() is null while the grid lacks the focus, so a change of the current cell is then
    // not announced.
    if (QAccessibleInterface* cell = table ? table->focusChild() : nullptr) {
      QAccessibleEvent focus(cell, QAccessible::Focus);
      accessibility::announce(focus);
    }
  });
}

RecordsGridAccessible::~RecordsGridAccessible() {
  dropCells();
  // The outside cell is not in cells_, so dropCells() leaves it; it holds a plain pointer to this
  // table and must go with it.
  if (outside_ != 0) {
    QAccessible::deleteAccessibleInterface(outside_);
  }
  delete watcher_.data();
}

RecordsGrid* RecordsGridAccessible::grid() const {
  return static_cast<RecordsGrid*>(widget());
}

// Deletes the cells themselves, not just the ids: a cell pointer obtained earlier must not be used
// after this.
void RecordsGridAccessible::dropCells() {
  for (QAccessible::Id id : std::as_const(cells_)) {
    QAccessible::deleteAccessibleInterface(id);
  }
  cells_.clear();
}

QAccessibleInterface* RecordsGridAccessible::cellInterface(int row, int column) const {
  if (row < -1 || row >= rowCount() || column < 0 || column >= kColumns) {
    return nullptr;
  }
  // A new entry starts as 0, which means no cell is registered yet. The range check comes first so
  // that a bad place adds no entry, and nothing may insert into cells_ while this reference is in
  // use.
  QAccessible::Id& id = cells_[key(row, column)];
  if (id == 0) {
    id = QAccessible::registerAccessibleInterface(new RecordCellAccessible(grid(), row, column));
  }
  return QAccessible::accessibleInterface(id);
}

QString RecordsGridAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? spoken::recordsTableName() : name;
  }
  return QAccessibleWidget::text(t);
}

int RecordsGridAccessible::rowCount() const {
  return grid()->model() ? grid()->model()->rowCount() : 0;
}

int RecordsGridAccessible::childCount() const {
  // The header's five cells count even with no records: 0 rows give 5 children, 3 rows give 20.
  return (rowCount() + 1) * kColumns;
}

QAccessibleInterface* RecordsGridAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) {
    return nullptr;
  }
  // Undoes the numbering of indexOfChild(): index 7 gives 7 / 5 - 1 = row 0 and 7 % 5 = column 2.
  return cellInterface(index / kColumns - 1, index % kColumns);
}

int RecordsGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (const auto* cell =
          child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr) {
    // A cell of another table is no child of this one. The outside cell does name this table, but
    // its row and column of -1 come out as -1 as well.
    if (cell->table() == this) {
      return (cell->rowIndex() + 1) * kColumns + cell->columnIndex();
    }
  }
  return -1;
}

QAccessibleInterface* RecordsGridAccessible::childAt(int x, int y) const {
  const QPoint at = grid()->viewport()->mapFromGlobal(QPoint(x, y));
  const int first = grid()->firstVisibleRow();
  for (int row = -1; row <= first + grid()->visibleRows() && row < rowCount(); ++row) {
    if (row >= 0 && row < first) {
      // Jumps from the header over the rows scrolled past: with first = 40 the walk goes -1, 40,
      // 41 and on, however long the table is.
      row = first;
    }
    // Going from the left lets the number column win where a column scrolled sideways reaches
    // under it.
    for (int column = 0; column < kColumns; ++column) {
      if (cellRect(grid(), row, column).contains(at)) {
        return cellInterface(row, column);
      }
    }
  }
  return nullptr;
}

QAccessibleInterface* RecordsGridAccessible::focusChild() const {
  const QPoint current = grid()->currentCell();
  if (!grid()->hasFocus() || current.y() < 0) {
    return nullptr;
  }
  return cellInterface(current.y(), current.x() + 1);
}

void* RecordsGridAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) {
    return static_cast<QAccessibleTableInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* RecordsGridAccessible::cellAt(int row, int column) const {
  // The header row is no table row, so row -1 gets the outside cell like any other place beyond
  // the table, and the caller is not handed a null for it.
  QAccessibleInterface* cell = row >= 0 ? cellInterface(row, column) : nullptr;
  return cell ? cell : OutsideCell::of(const_cast<RecordsGridAccessible*>(this), outside_);
}

QString RecordsGridAccessible::columnDescription(int column) const {
  return column >= 0 && column < kColumns ? cellText(grid(), -1, column) : QString();
}

QString RecordsGridAccessible::rowDescription(int row) const {
  return row >= 0 && row < rowCount() ? cellText(grid(), row, 0) : QString();
}

// Nothing to update: the reset handler has dropped the cells before it announces the change.
void RecordsGridAccessible::modelChange(QAccessibleTableModelChangeEvent*) {}

}  // namespace vkn
