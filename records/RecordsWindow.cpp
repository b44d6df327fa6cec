/*
 * Builds a fixed-size dialog around a read-only table view and fills it from the records file. The
 * constructor sets up the model, the view and its headers and only then calls FormCreate(), which
 * needs them; FormCreate() hands the bytes to the model when the read succeeded. ShowModal() loads
 * nothing itself, so it shows what the last FormCreate() left in the model.
 */
#include "RecordsWindow.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include "Platform.h"
#include "RecordsTableModel.h"

namespace vkn {

namespace {

constexpr int kNumberColumnWidth = 35;
constexpr int kColumnWidth = 80;

// The view draws grid lines one pixel wide; a second line inside each cell's
// right and bottom edge gives the table its two-pixel grid.
class WideGridDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The cell is painted first, as its background would cover the extra line.
    QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : nullptr;
    // Without a widget there is no style to ask for the line's colour, so the cell keeps the
    // view's single line.
    if (!style) {
      return;
    }
    const auto rgb =
        static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget));
    // The painter is shared with the cells painted next, so the pen must not stay changed.
    painter->save();
    painter->setPen(QColor::fromRgba(rgb));
    // QRect's right and bottom are the last pixels inside it: a cell 79 wide starting at 0 gets
    // its line at x = 78.
    const QRect& r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }
};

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
  move(457, 172);

  TableofRecords = new QTableView(this);
  TableofRecords->setObjectName(QStringLiteral("TableofRecords"));
  TableofRecords->setGeometry(0, 0, 380, 400);
  TableofRecords->setModel(model_);
  // The view does not take over a delegate, so the parent given here is what frees it.
  TableofRecords->setItemDelegate(new WideGridDelegate(TableofRecords));
  TableofRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableofRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TableofRecords->setTabKeyNavigation(false);  // Tab leaves the grid
  TableofRecords->setCornerButtonEnabled(false);
  TableofRecords->setWordWrap(false);
  TableofRecords->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TableofRecords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TableofRecords->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  TableofRecords->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

  // The header row and the number column stay put while the rest scrolls.
  QHeaderView* header = TableofRecords->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setDefaultSectionSize(kColumnWidth);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);

  QHeaderView* numbers = TableofRecords->verticalHeader();
  numbers->setSectionResizeMode(QHeaderView::Fixed);
  numbers->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  numbers->setSectionsClickable(false);
  numbers->setHighlightSections(false);

  FormCreate();
}

void TForm1::FormCreate() {
  TableofRecords->verticalHeader()->setFixedWidth(kNumberColumnWidth);
  RecordsFileContents loaded = records_.read();
  switch (loaded.state) {
    // The model keeps its rows; on the first load that is its one starting row.
    case RecordsFileState::Missing:
      return;
    case RecordsFileState::Unreadable:
      platform_.showMessage(this, kRecordsUnreadableText.toString());
      return;
    case RecordsFileState::Read:
      // The model reset this causes makes the view drop its old rows and selection.
      model_->setContents(std::move(loaded.bytes));
      return;
  }
}

void TForm1::ShowModal() {
  // The dialog's result is dropped, as the window only displays.
  exec();
}

}  // namespace vkn
