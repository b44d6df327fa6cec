// A program starts, shows its main window with the application's icon, and
// ends with exit code 0 when the window is closed from its title bar. Run on
// the built program and, by the package test, on the installed one.
//
// Environment: VKN_E2E_PROGRAM the program; VKN_E2E_ICON_PATTERN the icon
// files to compare the window's icon with, "%1" standing for the size
// (".../hicolor/%1x%1/apps/velmokrestikinoliki.png").
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "BoardPicture.h"
#include "GameUnderTest.h"
#include "XDesktop.h"

using namespace vkn::testing;

namespace {

QString environmentPath(const char* name) {
  return QString::fromLocal8Bit(qgetenv(name));
}

// Where the two pictures differ by more than rounding, over the pixels that
// show (a fully transparent pixel has no colour to compare).
int differingPixels(const QImage& shown, const QImage& file) {
  const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
  const QImage b = file.convertToFormat(QImage::Format_ARGB32);
  if (a.size() != b.size()) {
    return a.width() * a.height();
  }
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int alpha = std::abs(qAlpha(p) - qAlpha(q));
      const bool shows = qAlpha(p) > 0 || qAlpha(q) > 0;
      const int colour = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))});
      if (alpha > 2 || (shows && qMin(qAlpha(p), qAlpha(q)) > 16 && colour > 4)) {
        ++differing;
      }
    }
  }
  return differing;
}

}  // namespace

class StartAndClose : public QObject {
  Q_OBJECT

 private slots:
  void windowWithIconClosesWithExitCodeZero() {
    const QString program = environmentPath("VKN_E2E_PROGRAM");
    const QString iconPattern = environmentPath("VKN_E2E_ICON_PATTERN");
    QVERIFY2(QFileInfo(program).isExecutable(),
             qPrintable(QStringLiteral("no program at \"%1\"").arg(program)));
    QVERIFY2(iconPattern.contains(QStringLiteral("%1")), "VKN_E2E_ICON_PATTERN has no %1");
    XDesktop desktop;
    QVERIFY2(desktop.connected(), "no X display: run this under xvfb-run");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    GameUnderTest game(desktop);
    QVERIFY2(game.start(program, folder.path()), qPrintable(game.why()));
    const TopWindow& window = game.mainWindow();
    QCOMPARE(window.title, QStringLiteral("ВельмоКрестикиНолики"));
    QString why;
    QVERIFY2(game.placedAt(window, GameUnderTest::kStartPlace, &why), qPrintable(why));
    QCOMPARE(window.geometry.width(), GameUnderTest::kClientSize.width());
    MarkShapes shapes;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   const BoardPicture board(game.grabBoard(), shapes);
                   return board.gridDrawn() && board.text() == QStringLiteral("---------");
                 },
                 60000),
             "no empty board at (50, 20) of the client area");

    // The window's icon is the application's icon, picture for picture, in
    // the small sizes a desktop shows it at.
    const QList<QImage> icons = desktop.windowIcons(window.id);
    QStringList sizes;
    for (const QImage& icon : icons) {
      sizes << QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height());
      const QString file = iconPattern.arg(icon.width());
      if (icon.width() != icon.height() || !QFileInfo::exists(file)) {
        continue;
      }
      QCOMPARE(differingPixels(icon, QImage(file)), 0);
    }
    for (const char* size : {"16x16", "32x32"}) {
      QVERIFY2(sizes.contains(QLatin1String(size)),
               qPrintable(QStringLiteral("the window icon has no %1 picture; it has %2")
                              .arg(QLatin1String(size), sizes.join(u' '))));
    }

    QVERIFY(desktop.askToClose(window.id));
    const std::optional<int> exitCode = game.waitForExit();
    QVERIFY2(exitCode, qPrintable(game.why()));
    QCOMPARE(*exitCode, 0);
    // Nothing played, nothing written.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
  }
};

QTEST_MAIN(StartAndClose)
#include "tst_e2e_window.moc"
