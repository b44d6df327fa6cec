// The records window: what its grid shows after the file has changed.

#include <QClipboard>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <algorithm>

#include "FailingFileLayer.h"
#include "FakeDesktop.h"
#include "RecordFixture.h"
#include "RecordsFile.h"
#include "RecordsGrid.h"
#include "RecordsWindow.h"

using vkn::testing::record;
using Rows = QList<QStringList>;

namespace {

const QString kFile = QStringLiteral("records.dat");
const QString kPlayer1 = QStringLiteral("Игрок 1");
const QString kPlayer2 = QStringLiteral("Игрок 2");
const QStringList kHeader = {QString(), QStringLiteral("Имя"), QStringLiteral("Победы"),
                             QStringLiteral("Проигрыши"), QStringLiteral("Ничьи")};
const QStringList kStoredRow = {QStringLiteral("1"), kPlayer1, QStringLiteral("0"),
                                QStringLiteral("0"), QStringLiteral("0")};

// Every row of the grid as the window shows it, the header row first; column
// 0 is the record's number.
Rows rowsOf(const vkn::TForm1& form) {
  const QAbstractItemModel* model = form.TableofRecords->model();
  Rows rows{{QString()}};
  for (int column = 0; column < model->columnCount(); ++column) {
    rows[0] << model->headerData(column, Qt::Horizontal).toString();
  }
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells{model->headerData(row, Qt::Vertical).toString()};
    for (int column = 0; column < model->columnCount(); ++column) {
      cells << model->index(row, column).data().toString();
    }
    rows << cells;
  }
  return rows;
}

// How many of this process's open files are `path`; -1 where that cannot be
// told (only Linux lists them).
int openCount(const QString& path) {
#ifdef Q_OS_LINUX
  const QString target = QFileInfo(path).canonicalFilePath();
  const QFileInfoList links =
      QDir(QStringLiteral("/proc/self/fd"))
          .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  return static_cast<int>(std::count_if(links.begin(), links.end(), [&](const QFileInfo& link) {
    return link.symLinkTarget() == target;
  }));
#else
  Q_UNUSED(path);
  return -1;
#endif
}

// "records.dat" as a sparse file of `count` records of nothing: read only
// where shown, so that millions cost no time.
bool sparseRecords(qint64 count) {
  QFile file(kFile);
  return file.open(QIODevice::WriteOnly) && file.resize(vkn::testing::recordAt(count));
}

// The tooltip a hover at `at` of the grid's viewport brings up; null when
// none shows (the grid leaves the event to others then).
QString tooltipAt(vkn::RecordsGrid* grid, QPoint at) {
  QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &help);
  return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

class RecordsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(dir_.path()));
    QFile::remove(kFile);
    QDir().rmdir(kFile);
    desktop_.clear();
    layer_.reset();
    layer_.blocksReplace = false;
  }

  void cleanupTestCase() {
    // Windows cannot remove a folder that is a process's working directory.
    QVERIFY(QDir::setCurrent(startFolder_));
  }

  void layout() {
    vkn::TForm1 form(nullptr, desktop_, records_);
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Таблица рекордов"));
    QCOMPARE(form.size(), QSize(380, 400));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(457, 172));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    auto* grid = form.findChild<vkn::RecordsGrid*>(QStringLiteral("TableofRecords"));
    QVERIFY(grid);
    QCOMPARE(grid, form.TableofRecords);
    QCOMPARE(grid->geometry(), QRect(0, 0, 380, 400));
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
    QCOMPARE(grid->columnWidth(0), 35);
    for (int column = 1; column <= 4; ++column) {
      QCOMPARE(grid->columnWidth(column), 80);
    }
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
  }

  void rows_data() {
    QTest::addColumn<QByteArray>("file");  // null: no file
    QTest::addColumn<Rows>("rows");
    QTest::newRow("no file: the stored row") << QByteArray() << Rows{kHeader, kStoredRow};
    QTest::newRow("after a first round")
        << record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0)
        << Rows{kHeader, {"1", kPlayer1, "1", "0", "0"}, {"2", kPlayer2, "0", "1", "0"}};
    QTest::newRow("two records of one name")
        << record("Вася", 1, 2, 3) + record("Вася", 4, 5, 6)
        << Rows{kHeader, {"1", "Вася", "1", "2", "3"}, {"2", "Вася", "4", "5", "6"}};
    QTest::newRow("empty file: header only") << QByteArray("") << Rows{kHeader};
    QTest::newRow("short file: header only") << QByteArray(43, 'x') << Rows{kHeader};
    QByteArray overlong = record(QByteArray(30, 'n'), 0, 0, 0, 'j');
    overlong[0] = static_cast<char>(200);
    QTest::newRow("damaged names")
        << overlong + record("<b>a\xff</b>", 1234, -5, 2147483647)
        << Rows{kHeader,
                {"1", QString(30, u'n'), "0", "0", "0"},
                {"2", QStringLiteral("<b>a\uFFFD</b>"), "1234", "-5", "2147483647"}};
  }

  void rows() {
    QFETCH(QByteArray, file);
    QFETCH(Rows, rows);
    if (!file.isNull()) {
      QVERIFY(vkn::testing::writeFile(kFile, file));
    }
    vkn::TForm1 form(nullptr, desktop_, records_);
    QCOMPARE(rowsOf(form), rows);
    QCOMPARE(desktop_.messages, QStringList());
  }

  void reloadsFollowTheFile_data() { addReaderRows(); }

  void reloadsFollowTheFile() {
    QFETCH(bool, blocksReplace);
    layer_.blocksReplace = blocksReplace;
    QVERIFY(records_.save(vkn::RoundResult::Player1Won, kPlayer1, kPlayer2));
    QVERIFY(records_.save(vkn::RoundResult::Draw, kPlayer1, QStringLiteral("Третий")));
    vkn::TForm1 form(nullptr, desktop_, records_);
    QCOMPARE(rowsOf(form).size(), 4);

    QVERIFY(records_.reset());
    form.FormCreate();
    QCOMPARE(rowsOf(form), (Rows{kHeader, kStoredRow}));

    // A deleted file leaves the table as last loaded, without a word.
    QVERIFY(records_.save(vkn::RoundResult::Player2Won, kPlayer1, kPlayer2));
    form.FormCreate();
    const Rows loaded = rowsOf(form);
    QCOMPARE(loaded.size(), 3);
    QVERIFY(QFile::remove(kFile));
    form.FormCreate();
    QCOMPARE(rowsOf(form), loaded);
    QCOMPARE(desktop_.messages, QStringList());
  }

  // The table, loaded and shown, keeps no round from replacing the file
  // whole; where an open file cannot be replaced, it holds none open.
  void saveWithTheTableLoaded_data() { addReaderRows(); }

  void saveWithTheTableLoaded() {
    QFETCH(bool, blocksReplace);
    layer_.blocksReplace = blocksReplace;
    QVERIFY(records_.save(vkn::RoundResult::Player1Won, kPlayer1, kPlayer2));
    vkn::TForm1 form(nullptr, desktop_, records_);
    QCOMPARE(rowsOf(form).size(), 3);
    if (openCount(kFile) >= 0) {
      QCOMPARE(openCount(kFile), blocksReplace ? 0 : 1);
    }

    layer_.reset();
    QVERIFY(records_.save(vkn::RoundResult::Draw, kPlayer1, QStringLiteral("Третий")));
    QCOMPARE(layer_.replaced, 1);
    QCOMPARE(rowsOf(form).size(), 3);  // as loaded until loaded again
    form.FormCreate();
    QCOMPARE(rowsOf(form), (Rows{kHeader,
                                 {"1", kPlayer1, "1", "0", "1"},
                                 {"2", kPlayer2, "0", "1", "0"},
                                 {"3", QStringLiteral("Третий"), "0", "0", "1"}}));
    QCOMPARE(desktop_.messages, QStringList());
  }

  // A long file, read block by block as rows are shown, then deleted: the
  // rows shown stay; those never read show what the open file still holds,
  // or, where the file was not kept open, nothing. The count stays.
  void longFileDeletedWhileShown_data() { addReaderRows(); }

  void longFileDeletedWhileShown() {
    QFETCH(bool, blocksReplace);
    layer_.blocksReplace = blocksReplace;
    QByteArray contents;
    for (int i = 0; i < 1000; ++i) {
      contents += record(QByteArray("N") + QByteArray::number(i), i, 0, 0);
    }
    QVERIFY(vkn::testing::writeFile(kFile, contents));
    vkn::TForm1 form(nullptr, desktop_, records_);
    const QAbstractItemModel* model = form.TableofRecords->model();
    QCOMPARE(model->rowCount(), 1000);
    for (const int row : {0, 70, 500}) {
      QCOMPARE(model->index(row, 0).data().toString(), QStringLiteral("N%1").arg(row));
      QCOMPARE(model->index(row, 1).data().toString(), QString::number(row));
    }

    QVERIFY(QFile::remove(kFile));
    form.FormCreate();
    QCOMPARE(model->rowCount(), 1000);
    for (const int row : {0, 70, 500}) {
      QCOMPARE(model->index(row, 0).data().toString(), QStringLiteral("N%1").arg(row));
    }
    const QString unread = layer_.openFileBlocksReplace() ? QString() : QStringLiteral("N999");
    QCOMPARE(model->index(999, 0).data().toString(), unread);
    QCOMPARE(desktop_.messages, QStringList());
  }

  // The keyboard moves through the cells and copies the one it is on, as a
  // user reads the table without a mouse.
  void keysMoveAndCopyCells() {
    QVERIFY(records_.save(vkn::RoundResult::Player1Won, kPlayer1, kPlayer2));
    vkn::TForm1 form(nullptr, desktop_, records_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
    vkn::RecordsGrid* grid = form.TableofRecords;
    grid->setFocus();
    auto copied = [&](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) {
      for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(grid, key, modifiers);
      }
      QGuiApplication::clipboard()->clear();
      QTest::keySequence(grid, QKeySequence::Copy);
      return QGuiApplication::clipboard()->text();
    };
    QCOMPARE(copied({{Qt::Key_Home, Qt::ControlModifier}}), kPlayer1);
    QCOMPARE(copied({{Qt::Key_Down, {}}, {Qt::Key_Right, {}}, {Qt::Key_Right, {}}}),
             QStringLiteral("1"));
    QCOMPARE(copied({{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Home, {}}}), kPlayer2);
    QCOMPARE(copied({{Qt::Key_Down, {}}}), kPlayer2);  // the last row stays the last
  }

  // Column 0 widens to show the largest row number whole; 35 pixels is its least.
  void numberColumnFitsTheLargestNumber_data() {
    QTest::addColumn<qint64>("records");
    QTest::newRow("one") << qint64(1);
    QTest::newRow("99") << qint64(99);
    QTest::newRow("100,000") << qint64(100000);
    QTest::newRow("10,000,000") << qint64(10000000);
  }

  void numberColumnFitsTheLargestNumber() {
    QFETCH(qint64, records);
    QVERIFY(sparseRecords(records));
    vkn::TForm1 form(nullptr, desktop_, records_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
    vkn::RecordsGrid* grid = form.TableofRecords;
    QCOMPARE(grid->model()->rowCount(), int(records));
    const int needed =
        grid->fontMetrics().horizontalAdvance(QString::number(records)) + 2 + 2;  // pad, line
    QVERIFY2(grid->columnWidth(0) >= needed,
             qPrintable(QStringLiteral("%1 px for %2 px").arg(grid->columnWidth(0)).arg(needed)));
    QVERIFY(grid->columnWidth(0) >= 35);
    if (needed + 2 <= 35) {
      QCOMPARE(grid->columnWidth(0), 35);
    }
    for (int column = 1; column <= 4; ++column) {
      QCOMPARE(grid->columnWidth(column), 80);
    }
    // The last number, scrolled to, has no tooltip: it is not cut.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    const int lastLine = int(records) - grid->firstVisibleRow();  // below the header
    QCOMPARE(tooltipAt(grid, QPoint(5, grid->rowHeight() * lastLine + 3)), QString());
    // A smaller table narrows the column again.
    QVERIFY(records_.reset());
    form.FormCreate();
    QCOMPARE(grid->columnWidth(0), 35);
  }

  // The trophy button reloads the window while it is hidden, and a hidden
  // grid measures nothing until it is shown: shown again, it fits the rows
  // read while hidden, though no resize comes with that showing.
  void reloadedWhileHiddenFitsWhenShown() {
    QVERIFY(sparseRecords(3));
    vkn::TForm1 form(nullptr, desktop_, records_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
    vkn::RecordsGrid* grid = form.TableofRecords;
    QCOMPARE(grid->columnWidth(0), 35);
    QCOMPARE(grid->verticalScrollBar()->maximum(), 0);

    for (const qint64 records : {qint64(10000000), qint64(1)}) {
      form.hide();
      QVERIFY(sparseRecords(records));
      form.FormCreate();
      const int needed =
          grid->fontMetrics().horizontalAdvance(QString::number(records)) + 2 + 2;  // pad, line
      const int widthHidden = grid->columnWidth(0);
      QVERIFY2(widthHidden >= needed, qPrintable(QString::number(widthHidden)));
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
      QCOMPARE(grid->columnWidth(0), widthHidden);
      QCOMPARE(grid->verticalScrollBar()->maximum(),
               std::max(0, int(records) - grid->visibleRows()));
      grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
      const int lastLine = int(records) - grid->firstVisibleRow();  // below the header
      QCOMPARE(tooltipAt(grid, QPoint(5, grid->rowHeight() * lastLine + 3)), QString());
    }
    QCOMPARE(grid->columnWidth(0), 35);
  }

  // No number is shown cut: a column of wins, losses or draws widens for the
  // widest value on screen, also one scrolled to later, and starts again from
  // 80 pixels with other records.
  void valueColumnsFitTheirWidestNumber_data() {
    QTest::addColumn<int>("column");  // of the grid: 2 wins, 3 losses, 4 draws
    QTest::addColumn<qint32>("value");
    QTest::addColumn<int>("row");  // where the value stands, from 0
    QTest::newRow("largest wins, first row") << 2 << qint32(2147483647) << 0;
    QTest::newRow("smallest losses, first row") << 3 << qint32(-2147483647 - 1) << 0;
    QTest::newRow("ten-digit draws, scrolled to") << 4 << qint32(1000000000) << 499;
    QTest::newRow("negative draws, scrolled to") << 4 << qint32(-999999999) << 499;
  }

  void valueColumnsFitTheirWidestNumber() {
    QFETCH(int, column);
    QFETCH(qint32, value);
    QFETCH(int, row);
    QByteArray bytes;
    for (int i = 0; i < 500; ++i) {
      const qint32 at = i == row ? value : 7;
      bytes += record("Ян", column == 2 ? at : 1, column == 3 ? at : 2, column == 4 ? at : 3);
    }
    QVERIFY(vkn::testing::writeFile(kFile, bytes));
    vkn::TForm1 form(nullptr, desktop_, records_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
    vkn::RecordsGrid* grid = form.TableofRecords;
    grid->verticalScrollBar()->setValue(row);
    grid->viewport()->repaint();
    const QString text = QString::number(value);
    const int needed = grid->fontMetrics().horizontalAdvance(text) + 2 + 2 + 2;  // pad, line
    QVERIFY2(
        grid->columnWidth(column) >= needed,
        qPrintable(QStringLiteral("%1 px for %2 px").arg(grid->columnWidth(column)).arg(needed)));
    for (int other = 1; other <= 4; ++other) {
      if (other != column && needed <= 80) {
        QCOMPARE(grid->columnWidth(other), 80);
      }
    }
    // Shown whole: no tooltip on it, and the columns after it still reachable.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    int left = grid->columnWidth(0) - grid->horizontalScrollBar()->value();
    for (int c = 1; c < column; ++c) {
      left += grid->columnWidth(c);
    }
    const int line = 1 + row - grid->firstVisibleRow();  // below the header
    const QPoint at(std::max(left, grid->columnWidth(0)) + 3, grid->rowHeight() * line + 3);
    QCOMPARE(tooltipAt(grid, at), QString());
    QCOMPARE(grid->horizontalScrollBar()->maximum(),
             std::max(0, grid->columnWidth(0) + 3 * 80 + grid->columnWidth(column) -
                             grid->viewport()->width()));
    // Other records: the column starts again from its least.
    QVERIFY(records_.reset());
    form.FormCreate();
    grid->viewport()->repaint();
    QCOMPARE(grid->columnWidth(column), 80);
  }

  // A cell too narrow for its text shows the whole text in its tooltip;
  // a cell that shows its text whole has none.
  void cutCellsShowTheirTextAsTooltip() {
    const QString longName = QStringLiteral("Мама и папа и Ян");  // 28 bytes: kept whole
    QVERIFY(
        vkn::testing::writeFile(kFile, record(longName.toUtf8(), 3, 0, 0) + record("Ян", 1, 2, 3)));
    vkn::TForm1 form(nullptr, desktop_, records_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));
    vkn::RecordsGrid* grid = form.TableofRecords;
    const int row = grid->rowHeight();
    const int nameX = grid->columnWidth(0) + 10;
    QVERIFY(grid->fontMetrics().horizontalAdvance(longName) > 80);
    QCOMPARE(tooltipAt(grid, QPoint(nameX, row + 3)), longName);
    QCOMPARE(tooltipAt(grid, QPoint(nameX, 2 * row + 3)), QString());  // "Ян"
    QCOMPARE(tooltipAt(grid, QPoint(5, row + 3)), QString());          // "1"
    QCOMPARE(tooltipAt(grid, QPoint(nameX, 3 * row + 3)), QString());  // below the rows
    // A header is never cut, whatever the font: its column widens for it
    // (tst_records_header), and it has no tooltip. A name still may be.
    grid->setFont(QFont(grid->font().family(), 40));
    const int headerX = grid->columnWidth(0) + 10;
    QVERIFY(grid->fontMetrics().horizontalAdvance(QStringLiteral("Имя")) > 80 - 2 - 2);
    QCOMPARE(tooltipAt(grid, QPoint(headerX, 3)), QString());
    QCOMPARE(tooltipAt(grid, QPoint(headerX, grid->rowHeight() + 3)), longName);
  }

  // A folder by the file's name is no file, as if there were none: no
  // message. A file that cannot be read brings the message. Either way the
  // table stays as last loaded.
  void unreadableFileKeepsTheTable_data() {
    QTest::addColumn<bool>("directory");  // else a read that fails
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("directory") << true << QStringList();
    QTest::newRow("failing read") << false
                                  << QStringList{QStringLiteral("нет доступа к файлу рекордов!")};
  }

  void unreadableFileKeepsTheTable() {
    QFETCH(bool, directory);
    QFETCH(QStringList, messages);
    QVERIFY(records_.save(vkn::RoundResult::Player1Won, kPlayer1, kPlayer2));
    vkn::TForm1 form(nullptr, desktop_, records_);
    const Rows loaded = rowsOf(form);
    QCOMPARE(loaded.size(), 3);
    QVERIFY(records_.reset());

    if (directory) {
      QVERIFY(QFile::remove(kFile));
#ifdef Q_OS_WIN
      // Without POSIX deletion (Windows before 10 1903, Wine) a deleted file
      // that the table still holds open keeps its name: no folder can take it.
      if (!QDir().mkdir(kFile)) {
        QSKIP("the deleted file's name stays taken while the table holds the file");
      }
#else
      QVERIFY(QDir().mkdir(kFile));
#endif
    } else {
      layer_.reset();
      layer_.failOn = QStringList{QStringLiteral("read")};
    }
    form.FormCreate();
    QCOMPARE(desktop_.messages, messages);
    QCOMPARE(rowsOf(form), loaded);
  }

 private:
  // Each test that takes this table runs as this system reads, and with
  // files kept open no longer than Windows lets them.
  static void addReaderRows() {
    QTest::addColumn<bool>("blocksReplace");
    QTest::newRow("as here") << false;
    QTest::newRow("as on Windows") << true;
  }

  const QString startFolder_ = QDir::currentPath();
  QTemporaryDir dir_;
  vkn::testing::FakeDesktop desktop_;
  FailingFileLayer layer_;
  // The window reads "records.dat" in the working directory, as the game does.
  vkn::RecordsFile records_{kFile, layer_};
};

QTEST_MAIN(RecordsWindowTest)
#include "tst_records_window.moc"
