#pragma once

#include <QAbstractTableModel>
#include <QByteArray>

namespace vkn {

// The records as a table: columns name, wins, losses, draws; the vertical
// header carries each record's number, counted from 1. The model keeps the
// file's bytes and decodes a record only when the view asks for one of its
// cells, so a table of any length loads at once.
class RecordsTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { NameColumn, WinsColumn, LossesColumn, DrawsColumn, ColumnCount };

  // Starts with the one row "Игрок 1", 0, 0, 0, shown until a file is read.
  explicit RecordsTableModel(QObject* parent = nullptr);

  // The contents of a records file; an incomplete tail is not shown.
  void setContents(QByteArray contents);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QByteArray contents_;
  int rows_ = 0;
};

}  // namespace vkn
