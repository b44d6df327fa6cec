#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>
#include <QPointer>

namespace vkn {

class RecordsGrid;

// The records grid as a table for assistive technology: the header row, then
// one row per record, five columns (the record's number, then name, wins,
// losses and draws). Cells give their whole text, however narrow the column
// draws it, and any row can be read, also one not scrolled into view: rows
// are read from the file as the grid reads the rows on screen.
class RecordsGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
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

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int columnCount() const override { return kColumns; }
  int rowCount() const override;
  int selectedCellCount() const override { return 0; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

 private:
  mutable QHash<qint64, QAccessible::Id> cells_;  // by row * kColumns + column
  QPointer<QObject> watcher_;
};

}  // namespace vkn
