/*
 * Builds a fixed-size dialog filled by one grid, and loads the records into the model behind it.
 * Loading and showing are separate steps: ShowModal only runs the dialog, so a caller wanting
 * fresh rows calls FormCreate first.
 */
#include "RecordsWindow.h"

#include "Platform.h"
#include "RecordsGrid.h"
#include "RecordsTableModel.h"
#include "StartPlace.h"

namespace vkn {

namespace {

constexpr int kNumberColumnWidth = 35;
const QString kRecordsUnreadableText = QStringLiteral("нет доступа к файлу рекордов!");

}  // namespace

TForm1::TForm1(QWidget* parent, Platform& platform, const RecordsFile& records)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform),
      records_(records),
      model_(new RecordsTableModel(this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Таблица рекордов"));
  setFixedSize(380, 400);
  StartPlace::apply(this, QPoint(457, 172));

  TableofRecords = new RecordsGrid(this);
  TableofRecords->setObjectName(QStringLiteral("TableofRecords"));
  TableofRecords->setGeometry(0, 0, 380, 400);
  TableofRecords->setModel(model_);

  // Comes last because the load uses both the grid and the model made above.
  FormCreate();
}

void TForm1::FormCreate() {
  // Set on every load, before the file is opened, so the width holds whatever the outcome.
  TableofRecords->setColumnWidth(0, kNumberColumnWidth);
  OpenedRecords opened = records_.open();
  switch (opened.state) {
    case RecordsFileState::Missing:
      return;
    case RecordsFileState::Unreadable:
      platform_.showMessage(this, kRecordsUnreadableText);
      return;
    case RecordsFileState::Read:
      // Ownership of the snapshot passes to the model, which frees the one it held before.
      model_->setRecords(std::move(opened.snapshot));
      return;
  }
}

void TForm1::ShowModal() {
  exec();
}

}  // namespace vkn
