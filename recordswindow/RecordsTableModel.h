#pragma once

#include <QAbstractTableModel>
#include <memory>

#include "RecordsSnapshot.h"

namespace vkn {

// The records as a table: columns name, wins, losses, draws; the vertical
// header carries each record's number, counted from 1. The model reads a
// record from the open file only when a view asks for one of its cells, so
// a table of any length loads at once and in the same memory.
class RecordsTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { NameColumn, WinsColumn, LossesColumn, DrawsColumn, ColumnCount };

  // Starts with the one row "Игрок 1", 0, 0, 0, shown until a file is read.
  explicit RecordsTableModel(QObject* parent = nullptr);
  ~RecordsTableModel() override;

  // The records of an open file; an incomplete tail is not shown. A record
  // that cannot be read shows empty cells.
  void setRecords(std::unique_ptr<RecordsSnapshot> records);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::unique_ptr<RecordsSnapshot> records_;
  int rows_ = 1;
};

}  // namespace vkn
