// The records window's header under the desktop's theme and font: every
// column at least as wide as its header's text, so that none is cut.
// Run under the default theme and under Qt's GTK 3 theme, light and dark
// (QT_QPA_PLATFORMTHEME=gtk3, GTK_THEME), on an X server.

#include <QApplication>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "FakeDesktop.h"
#include "RecordsFile.h"
#include "RecordsGrid.h"
#include "RecordsWindow.h"

class RecordsHeaderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QByteArray theme = qgetenv("QT_QPA_PLATFORMTHEME");
    if (theme.isEmpty()) {
      return;
    }
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platformthemes/libq") + QString::fromLatin1(theme) +
                           QStringLiteral(".so");
    if (!QFile::exists(plugin)) {
      QSKIP(qPrintable(QStringLiteral("Qt's %1 theme is not installed (%2; package "
                                      "qt6-gtk-platformtheme)")
                           .arg(QString::fromLatin1(theme), plugin)));
    }
    if (qgetenv("GTK_THEME").endsWith(":dark")) {
      // The theme is in force: its dark palette.
      QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
    }
  }

  void headersShowWhole_data() {
    QTest::addColumn<int>("pixels");  // the font's size; 0: the desktop's
    QTest::newRow("the desktop's font") << 0;
    QTest::newRow("a large font") << 20;
  }

  void headersShowWhole() {
    QFETCH(int, pixels);
    const QFont desktop = QApplication::font();
    if (pixels > 0) {
      QFont large = desktop;
      large.setPixelSize(pixels);
      QApplication::setFont(large);
    }
    QTemporaryDir dir;
    vkn::RecordsFile records(dir.filePath(QStringLiteral("records.dat")));
    vkn::testing::FakeDesktop services;
    vkn::TForm1 form(nullptr, services, records);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const vkn::RecordsGrid* grid = form.TableofRecords;
    for (int column = 1; column < 5; ++column) {
      const QString title = grid->model()->headerData(column - 1, Qt::Horizontal).toString();
      const int text = grid->fontMetrics().horizontalAdvance(title);
      // The text starts 2 pixels in and ends 2 pixels before the grid line.
      QVERIFY2(text + 2 + 2 + 2 <= grid->columnWidth(column),
               qPrintable(QStringLiteral("%1: %2 pixels of text in a column of %3 (%4)")
                              .arg(title)
                              .arg(text)
                              .arg(grid->columnWidth(column))
                              .arg(grid->font().toString())));
    }
    // The widths set stay the least.
    QVERIFY(grid->columnWidth(1) >= 80);
    QApplication::setFont(desktop);
  }
};

QTEST_MAIN(RecordsHeaderTest)
#include "tst_records_header.moc"
