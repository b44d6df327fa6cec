// The real pause: the window stays painted, input made meanwhile is dropped
// rather than played later, and a request to close the window waits until the
// pause is over.
#include <QLineEdit>
#include <QtTest>

#include "BoardCanvas.h"
#include "FakeDesktop.h"
#include "QtDesktop.h"
#include "RecordsFile.h"
#include "RecordsWindow.h"
#include "TBase.h"

using namespace vkn;
using vkn::testing::FakeDesktop;

namespace {

class PaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

}  // namespace

class PauseTest : public QObject {
  Q_OBJECT
 private slots:
  void inputDuringThePauseIsDropped() {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    FakeDesktop fake;
    RecordsFile records;
    TBase base(fake, records);
    base.show();
    QVERIFY(QTest::qWaitForWindowExposed(&base, 60000));
    auto* board = base.findChild<BoardCanvas*>(QStringLiteral("Image3"));
    auto* name = base.findChild<QLineEdit*>(QStringLiteral("Player1"));
    name->setFocus();
    PaintCounter counter;
    board->installEventFilter(&counter);
    // Zero timers fire once the pause's own event loop runs.
    QTimer::singleShot(0, [&] {
      QTest::mousePress(board, Qt::LeftButton, {}, QPoint(50, 50));
      QTest::mouseRelease(board, Qt::LeftButton, {}, QPoint(50, 50));
      QTest::keyClick(name, Qt::Key_A);
      board->update();
    });
    QTimer::singleShot(0, [&] { QCoreApplication::postEvent(&base, new QCloseEvent); });
    QtDesktop desktop;
    QElapsedTimer clock;
    clock.start();
    desktop.pause(300);
    // The pause lasts its time rather than returning at once; timers may fire
    // up to one tick of a coarse system clock (Windows: 16 ms) early.
    QVERIFY2(clock.elapsed() >= 300 - 16, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(base.isVisible());  // the close request waits for the pause
    QVERIFY2(counter.paints > 0, "the board was repainted during the pause");
    QTRY_VERIFY_WITH_TIMEOUT(!base.isVisible(), 60000);  // and is carried out afterwards
    QCOMPARE(base.game().state().boardText(), std::string("---------"));
    QCOMPARE(name->text(), QStringLiteral("Игрок 1"));
  }
};

QTEST_MAIN(PauseTest)
#include "tst_pause.moc"
