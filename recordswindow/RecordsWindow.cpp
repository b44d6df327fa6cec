/*
 * Builds a fixed-size dialog around one grid and fills the grid's model from the records file. The
 * constructor wires grid and model together and loads once; later loads reuse both and replace
 * just the model's snapshot.
 */
#include "RecordsWindow.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "Desktop.h"
#include "RecordsGrid.h"
#include "RecordsTableModel.h"
#include "Shown.h"
#include "StartPlace.h"

namespace vkn {

namespace {

constexpr int kNumberColumnWidth = 35;

}  // namespace

TForm1::TForm1(QWidget* parent, Desktop& desktop, const RecordsFile& records)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      desktop_(desktop),
      records_(records),
      model_(new RecordsTableModel(this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(shown::RecordsTitle));
  setFixedSize(380, 400);

  // On a screen too small for the window the client area scrolls, the grid
  // keeping its place and size.
  auto* client = new QWidget;
  client->setObjectName(QStringLiteral("client"));
  QScrollArea* scroller = scrollingClient(client, QSize(380, 400), this);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scroller);
  StartPlace::apply(this, QPoint(457, 172), scroller);

  TableofRecords = new RecordsGrid(client);
  TableofRecords->setObjectName(QStringLiteral("TableofRecords"));
  TableofRecords->setGeometry(0, 0, 380, 400);
  TableofRecords->setModel(model_);

  // Comes last because the load uses TableofRecords, which is null until the lines above have run.
  FormCreate();
}

void TForm1::FormCreate() {
  TableofRecords->setColumnWidth(0, kNumberColumnWidth);
  OpenedRecords opened = records_.open();
  switch (opened.state) {
    case RecordsFileState::Missing:
      // On the first load the model's starting row stays; on a later one, the rows of the last
      // successful read.
      return;
    case RecordsFileState::Unreadable:
      desktop_.showMessage(this, QString::fromUtf8(shown::RecordsUnreadable));
      return;
    case RecordsFileState::Read:
      // The model takes ownership of the snapshot and resets, so the grid needs no call here.
      model_->setRecords(std::move(opened.snapshot));
      return;
  }
}

void TForm1::ShowModal() {
  // Blocks in the dialog's own event loop and reads no file, so fresh rows need FormCreate first.
  exec();
}

}  // namespace vkn
