// In a real X server, with the real two-second pause and the real message box:
// clicks made on the board during the pause never reach the game, not even
// afterwards. The clicks come from outside the program, through xdotool.
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "Startup.h"

using namespace vkn;

namespace {

QPoint cellCentre(int cell) {
  const Rect area = cellGeometry(cell).hitArea;
  return {(area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2};
}

QPoint cellOnScreen(QWidget* board, int cell) {
  return board->mapToGlobal(cellCentre(cell));
}

bool clickOnScreen(const QPoint& at) {
  return QProcess::execute(
             QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
              QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

}  // namespace

class PauseTest : public QObject {
  Q_OBJECT
 private slots:
  void clicksDuringThePauseAreDropped() {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    GameWindows windows;
    TBase& base = windows.Base;
    base.show();
    QVERIFY(QTest::qWaitForWindowExposed(&base, 60000));
    base.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&base, 60000));
    auto* board = base.findChild<BoardCanvas*>(QStringLiteral("Image3"));

    // A control click first shows that xdotool's clicks do reach the board.
    QVERIFY(clickOnScreen(cellOnScreen(board, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(base.game().state().boardText(), std::string("X--------"), 60000);
    for (int cell : {4, 2, 5}) {
      QTest::mouseClick(board, Qt::LeftButton, {}, cellCentre(cell));
    }
    QCOMPARE(base.game().state().boardText(), std::string("XX-00----"));

    // During the pause: two clicks on free cells, outside the program.
    QStringList seen;
    int clicksSent = 0;
    // A zero timer fires once the pause's own event loop runs.
    QTimer::singleShot(0, [&] {
      clicksSent += clickOnScreen(cellOnScreen(board, 7)) ? 1 : 0;
      clicksSent += clickOnScreen(cellOnScreen(board, 8)) ? 1 : 0;
    });
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen.append(box->text());
        box->accept();
      }
    });
    closer.start(100);

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(board, Qt::LeftButton, {}, cellCentre(3));  // X completes the top row
    QVERIFY(clock.elapsed() >= 2000);
    QCOMPARE(clicksSent, 2);
    QCOMPARE(seen, QStringList{QStringLiteral("Ура победил Игрок 1")});

    // A click made now arrives after anything of the pause's that might still
    // be queued, in the X server's order: it alone reaches the new round.
    QVERIFY(clickOnScreen(cellOnScreen(board, 9)));
    QTRY_VERIFY_WITH_TIMEOUT(base.game().state().boardText() != "---------", 60000);
    QCOMPARE(base.game().state().boardText(), std::string("--------X"));
    QCOMPARE(base.findChild<QLineEdit*>(QStringLiteral("EditScore"))->text(),
             QStringLiteral("1:0"));
  }
};

QTEST_MAIN(PauseTest)
#include "tst_pause_x11.moc"
