// The records window: what its grid shows after the file has changed.

#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "FailingFileLayer.h"
#include "RecordFixture.h"
#include "RecordingPlatform.h"
#include "RecordsFile.h"
#include "RecordsWindow.h"

using fixture::record;
using Rows = QList<QStringList>;

namespace {

const QString kPlayer1 = QStringLiteral("Игрок 1");
const QString kPlayer2 = QStringLiteral("Игрок 2");
// The first cell is the empty corner above the column of record numbers.
const QStringList kHeader = {QString(), QStringLiteral("Имя"), QStringLiteral("Победы"),
                             QStringLiteral("Проигрыши"), QStringLiteral("Ничьи")};
// The one row expected both when there is no file and after resetRecords(): the first player with
// all counts at zero.
const QStringList kStoredRow = {QStringLiteral("1"), kPlayer1, QStringLiteral("0"),
                                QStringLiteral("0"), QStringLiteral("0")};

// Every row of the grid, the header row first.
Rows rowsOf(const vkn::TForm1& form) {
  Rows rows;
  // The header counts as row 0, so a table of three records has a rowCount() of 4.
  for (int row = 0; row < form.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < 5; ++column) {
      cells << form.cellText(row, column);
    }
    rows << cells;
  }
  return rows;
}

}  // namespace

// Each test puts records.dat into a known state, builds a TForm1, which loads the table as it is
// constructed, and compares the grid's text with the expected rows. Tests of reloading call
// FormCreate() again on the same form. Messages go to platform_, so a test can also check that
// nothing was reported.
class RecordsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The window reads "records.dat" in the working directory, as the game does.
    QVERIFY(dir_.isValid());
    // Must come before the removal below, or that would act on the directory the test was started
    // from.
    QVERIFY(QDir::setCurrent(dir_.path()));
    QFile::remove(vkn::recordsFilePath());
    // platform_ outlives the single test, so messages left by an earlier one would fail the next
    // comparison.
    platform_.messages.clear();
    vkn::setPlatform(&platform_);
  }

  void cleanup() {
    vkn::setPlatform(nullptr);
    // The failing layer is a local of its test, so the pointer to it is dropped here, which also
    // happens when a failed check returns early.
    vkn::setRecordsFileLayer(nullptr);
  }

  void layout() {
    vkn::TForm1 form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Таблица рекордов"));
    QCOMPARE(form.size(), QSize(380, 400));
    // Equal least and greatest sizes mean the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(457, 172));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    auto* grid = form.findChild<QTableView*>(QStringLiteral("TableofRecords"));
    QVERIFY(grid);
    QCOMPARE(grid, form.TableofRecords);
    QCOMPARE(grid->geometry(), QRect(0, 0, 380, 400));
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The number column and four columns of 80 take 35 + 320 = 355 of the grid's 380 pixels.
    QCOMPARE(grid->verticalHeader()->width(), 35);
    for (int column = 0; column < 4; ++column) {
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
    // QByteArray("") is empty but not null, so rows() does write a file here, unlike for the
    // QByteArray() of the first row.
    QTest::newRow("empty file: header only") << QByteArray("") << Rows{kHeader};
    QTest::newRow("short file: header only") << QByteArray(43, 'x') << Rows{kHeader};
    QByteArray overlong = record(QByteArray(30, 'n'), 0, 0, 0, 'j');
    // The first byte now claims 200, yet the name must still come out as the 30 letters n, without
    // the j or any bytes after it.
    overlong[0] = static_cast<char>(200);
    // The second name checks that markup is shown as plain text and that the invalid UTF-8 byte
    // 0xFF becomes U+FFFD.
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
      QVERIFY(fixture::writeFile(vkn::recordsFilePath(), file));
    }
    vkn::TForm1 form;
    QCOMPARE(rowsOf(form), rows);
    QCOMPARE(platform_.messages, QStringList());
  }

  void reloadsFollowTheFile() {
    QVERIFY(
        vkn::saveRecords(vkn::recordsFilePath(), vkn::RoundResult::Player1Won, kPlayer1, kPlayer2));
    QVERIFY(vkn::saveRecords(vkn::recordsFilePath(), vkn::RoundResult::Draw, kPlayer1,
                             QStringLiteral("Третий")));
    vkn::TForm1 form;
    // The header, the two players of the first round and the third name; the first player's
    // existing record is used again.
    QCOMPARE(form.rowCount(), 4);

    QVERIFY(vkn::resetRecords(vkn::recordsFilePath()));
    form.FormCreate();
    // The inner parentheses keep the macro from splitting its arguments at the commas within the
    // braces.
    QCOMPARE(rowsOf(form), (Rows{kHeader, kStoredRow}));

    // A deleted file leaves the table as last loaded, without a word.
    QVERIFY(
        vkn::saveRecords(vkn::recordsFilePath(), vkn::RoundResult::Player2Won, kPlayer1, kPlayer2));
    form.FormCreate();
    const Rows loaded = rowsOf(form);
    QCOMPARE(loaded.size(), 3);
    QVERIFY(QFile::remove(vkn::recordsFilePath()));
    form.FormCreate();
    QCOMPARE(rowsOf(form), loaded);
    QCOMPARE(platform_.messages, QStringList());
  }

  void unreadableFileKeepsTheTable_data() {
    QTest::addColumn<bool>("directory");  // else a read that fails
    QTest::newRow("directory") << true;
    QTest::newRow("failing read") << false;
  }

  void unreadableFileKeepsTheTable() {
    QFETCH(bool, directory);
    QVERIFY(
        vkn::saveRecords(vkn::recordsFilePath(), vkn::RoundResult::Player1Won, kPlayer1, kPlayer2));
    vkn::TForm1 form;
    const Rows loaded = rowsOf(form);
    QCOMPARE(loaded.size(), 3);
    // The file now differs from the loaded table, so a reload that wrongly took effect would show
    // in the last comparison.
    QVERIFY(vkn::resetRecords(vkn::recordsFilePath()));

    FailingFileLayer layer;
    if (directory) {
      QVERIFY(QFile::remove(vkn::recordsFilePath()));
      QVERIFY(QDir().mkdir(vkn::recordsFilePath()));
    } else {
      layer.reset(2);  // open, then the first read
      // Installed only now, so that the save, the first load and the reset above are not hit by
      // the failure.
      vkn::setRecordsFileLayer(&layer);
    }
    form.FormCreate();
    QCOMPARE(platform_.messages, QStringList{QStringLiteral("нет доступа к файлу рекордов!")});
    QCOMPARE(rowsOf(form), loaded);
    // init() removes a file, not a directory, so the directory has to go here. In the other case
    // the path is a file and rmdir() leaves it alone.
    QDir().rmdir(vkn::recordsFilePath());
  }

 private:
  QTemporaryDir dir_;
  RecordingPlatform platform_;
};

QTEST_MAIN(RecordsWindowTest)
#include "tst_records_window.moc"
