#pragma once

#include <QDialog>
#include <QString>

#include "RecordsFile.h"

namespace vkn {

class Desktop;
class RecordsGrid;
class RecordsTableModel;

// The records window "Form1": the table of records, read from the records
// file each time it is loaded. It only displays; it never writes the file.
class TForm1 final : public QDialog {
  Q_OBJECT
 public:
  // Loads the table once (FormCreate), as the window's creation does; the
  // window stays hidden. The desktop shows its messages; both it and the
  // records file must outlive the window.
  TForm1(QWidget* parent, Desktop& desktop, const RecordsFile& records);

  // Loads the table from the file: once when the window is made, and again on
  // every click of the trophy button, before the window is shown. A missing
  // file leaves the rows as they are, silently; an unreadable one too, after
  // the message "нет доступа к файлу рекордов!".
  void FormCreate();

  // Shows the window modally; returns when the user closes it.
  void ShowModal();

  RecordsGrid* TableofRecords = nullptr;

 private:
  Desktop& desktop_;
  const RecordsFile& records_;
  RecordsTableModel* model_ = nullptr;
};

}  // namespace vkn
