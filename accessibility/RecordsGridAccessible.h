#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>
#include <QPointer>

#include "TableParts.h"

namespace vkn {

class RecordsGrid;

// The records grid as a table for assistive technology: the header row, then
// one row per record, five columns (the record's number, then name, wins,
// losses and draws). Cells give their whole text, however narrow the column
// draws it, and any row can be read, also one not scrolled into view: rows
// are read from the file as the grid reads the rows on screen.
class RecordsGridAccessible final : public QAccessibleWidget, public UnselectableTable {
 public:
  static constexpr int kColumns = 5;

  explicit RecordsGridAccessible(RecordsGrid* grid);
  ~RecordsGridAccessible() override;

  RecordsGrid* grid() const;
  // A cell's interface, made and registered on first use. Row -1 is the
  // header row; column 0 the number column.
  QAccessibleInterface* cellInterface(int row, int column) const;
  // Forgets every cell: after the table was loaded afresh.
  void dropCells();

  // QAccessibleInterface
  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTableInterface (selection: none)
  QAccessibleInterface* cellAt(int row, int column) const override;
  int columnCount() const override { return kColumns; }
  int rowCount() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

 private:
  mutable QHash<qint64, QAccessible::Id> cells_;  // by row * kColumns + column
  mutable QAccessible::Id outside_ = 0;
  QPointer<QObject> watcher_;
};

}  // namespace vkn
