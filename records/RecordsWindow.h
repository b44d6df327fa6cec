#pragma once

#include <QDialog>
#include <QString>

#include "RecordsFile.h"

class QTableView;

namespace vkn {

class RecordsTableModel;

// The records window "Form1": the table of records, read from the records
// file each time it is loaded. It only displays; it never writes the file.
class TForm1 final : public QDialog {
  Q_OBJECT
 public:
  // Loads the table once (FormCreate), as the window's creation does; the
  // window stays hidden.
  explicit TForm1(QWidget* parent = nullptr, QString path = recordsFilePath());

  // Reloads the table. A missing file leaves the rows as they are, silently;
  // an unreadable one too, after the message "нет доступа к файлу рекордов!".
  void FormCreate();

  // Shows the window modally; returns when the user closes it.
  void ShowModal();

  // The grid's text as a string grid addresses it: row 0 the header row,
  // column 0 the record's number; rowCount() counts the header row.
  int rowCount() const;
  QString cellText(int row, int column) const;

  QTableView* TableofRecords = nullptr;

 private:
  QString path_;
  RecordsTableModel* model_ = nullptr;
};

}  // namespace vkn
