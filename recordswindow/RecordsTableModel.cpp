/*
 * Serves table cells as text from the snapshot it owns, or from a single reset record while it has
 * none. setRecords changes the snapshot and the row count together inside one model reset, and
 * data fetches the record afresh for each cell, keeping nothing between calls.
 */
#include "RecordsTableModel.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "RecordEntry.h"
#include "RecordsUpdate.h"
#include "Shown.h"

namespace vkn {

RecordsTableModel::RecordsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordsTableModel::~RecordsTableModel() = default;

void RecordsTableModel::setRecords(std::unique_ptr<RecordsSnapshot> records) {
  beginResetModel();
  records_ = std::move(records);
  // Views count rows in int; anything past that cannot be shown anyway.
  rows_ =
      records_
          ? static_cast<int>(std::min<qint64>(records_->count(), std::numeric_limits<int>::max()))
          : 1;
  endResetModel();
}

int RecordsTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and a table's cells have no children.
  return parent.isValid() ? 0 : rows_;
}

int RecordsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const {
  // The row bound turns away an index beyond the present count before the snapshot is asked for
  // it.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) {
    return {};
  }
  const std::optional<TRecordEntry> record =
      records_ ? records_->record(index.row()) : std::optional(resetRecord());
  if (!record) {
    return {};
  }
  switch (index.column()) {
    case NameColumn:
      return record->name();
    case WinsColumn:
      return QString::number(record->Wins);
    case LossesColumn:
      return QString::number(record->Losses);
    case DrawsColumn:
      return QString::number(record->Draws);
    default:
      return {};
  }
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) {
    return {};
  }
  if (orientation == Qt::Vertical) {
    return QString::number(section + 1);
  }
  // ColumnCount is 4, so sections 0 to 3 have titles and section 4 gives a null variant.
  return section >= 0 && section < ColumnCount
             ? QVariant(QString::fromUtf8(shown::RecordsHeaders[section]))
             : QVariant();
}

}  // namespace vkn
