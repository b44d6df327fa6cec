/*
 * Feeds a view from the raw bytes of a records file. setContents() swaps the bytes and the row
 * count inside one model reset, and data() decodes the record under the asked cell anew, keeping
 * nothing decoded. rows_ must not exceed the whole records in contents_, for data() relies on it
 * to stay within the bytes.
 */
#include "RecordsTableModel.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "RecordEntry.h"
#include "RecordsUpdate.h"

namespace vkn {

// One row, to match the single record recordsAfterReset() returns.
RecordsTableModel::RecordsTableModel(QObject* parent)
    : QAbstractTableModel(parent), contents_(recordsAfterReset()), rows_(1) {}

void RecordsTableModel::setContents(QByteArray contents) {
  beginResetModel();
  contents_ = std::move(contents);
  // Views count rows in int; anything past that cannot be shown anyway.
  const auto records = static_cast<std::size_t>(contents_.size()) / kRecordSize;
  rows_ = static_cast<int>(std::min<std::size_t>(records, std::numeric_limits<int>::max()));
  endResetModel();
}

int RecordsTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: cells have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : rows_;
}

int RecordsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) {
    return {};
  }
  // Row 3 starts at byte 3 * kRecordSize.
  const auto at = static_cast<std::size_t>(index.row()) * kRecordSize;
  const TRecordEntry record = decodeRecord(RecordBytes(contents_.constData() + at, kRecordSize));
  switch (index.column()) {
    case NameColumn:
      return record.name();
    case WinsColumn:
      return QString::number(record.Wins);
    case LossesColumn:
      return QString::number(record.Losses);
    case DrawsColumn:
      return QString::number(record.Draws);
    default:
      return {};
  }
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) {
    return {};
  }
  // Not checked against rows_: section -1 gives "0".
  if (orientation == Qt::Vertical) {
    return QString::number(section + 1);
  }
  static const QStringList titles = {QStringLiteral("Имя"), QStringLiteral("Победы"),
                                     QStringLiteral("Проигрыши"), QStringLiteral("Ничьи")};
  return section >= 0 && section < titles.size() ? QVariant(titles[section]) : QVariant();
}

}  // namespace vkn
