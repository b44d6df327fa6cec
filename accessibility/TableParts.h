#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace vkn {

// A table whose cells are read, never selected: what it says of selection.
class UnselectableTable : public QAccessibleTableInterface {
 public:
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  int selectedCellCount() const override { return 0; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
};

// A cell of a table that the widget `Owner` draws: it has no object or
// children of its own, belongs to the owner's window and takes no text.
template <class Owner>
class CellOf : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  explicit CellOf(Owner* owner) : owner_(owner) {}

  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QPointer<Owner> owner_;
};

// What a table gives for a row and column outside it: a cell of no place and
// no extent. Qt 6.4's AT-SPI bridge asks the cell at any row and column a
// client sends for its extent without checking that there is one, and a
// missing cell crashed the game.
class OutsideCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  explicit OutsideCell(QAccessibleInterface* table) : table_(table) {}

  bool isValid() const override { return true; }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return table_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text) const override { return {}; }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = true;
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return -1; }
  int rowIndex() const override { return -1; }
  int columnExtent() const override { return 0; }
  int rowExtent() const override { return 0; }
  QAccessibleInterface* table() const override { return table_; }

  // The table's outside cell, made and registered in id on first use; the
  // table deletes it with its other cells.
  static QAccessibleInterface* of(QAccessibleInterface* table, QAccessible::Id& id) {
    if (id == 0) {
      id = QAccessible::registerAccessibleInterface(new OutsideCell(table));
    }
    return QAccessible::accessibleInterface(id);
  }

 private:
  QAccessibleInterface* table_;
};

}  // namespace vkn
