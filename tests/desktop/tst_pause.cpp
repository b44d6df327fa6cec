// The real pause: the window stays painted, input made meanwhile is dropped
// rather than played later, and a request to close the window waits until the
// pause is over; a screen reader still hears its keys meanwhile.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include "BoardCanvas.h"
#include "GameWindow.h"
#include "QtDesktop.h"
#include "TBase.h"

using namespace vkn;
using vkn::testing::GameWindow;

namespace {

class PaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// Hands the user's keys to a screen reader as Qt's AT-SPI bridge does, from an
// application event filter: it takes each key the user presses and later
// posts a copy of each key the screen reader did not want to its receiver.
class FakeBridge final : public QObject {
 public:
  explicit FakeBridge(int wanted) : wanted_(wanted) { qApp->installEventFilter(this); }
  ~FakeBridge() override {
    qApp->removeEventFilter(this);
    qDeleteAll(copies_);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        !event->spontaneous()) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) {
      heard.append(key->key());
    }
    if (key->key() != wanted_) {
      copies_.append(new QKeyEvent(key->type(), key->key(), key->modifiers(), key->text()));
      targets_.append(watched);
    }
    return true;
  }
  // The screen reader's answers arrive: the keys it did not want go back.
  void answer() {
    for (qsizetype i = 0; i < copies_.size(); ++i) {
      if (targets_[i]) {
        QCoreApplication::postEvent(targets_[i], copies_[i]);
      } else {
        delete copies_[i];
      }
    }
    copies_.clear();
    targets_.clear();
    QCoreApplication::sendPostedEvents();
  }
  QList<int> heard;

 private:
  int wanted_;
  QList<QKeyEvent*> copies_;
  QList<QPointer<QObject>> targets_;
};

}  // namespace

class PauseTest : public QObject {
  Q_OBJECT
 private slots:
  void inputDuringThePauseIsDropped() {
    GameWindow window;
    TBase& base = *window.base;
    BoardCanvas* board = window.board();
    QLineEdit* name = window.edit("Player1");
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

  // The screen reader hears every key pressed during the pause, its own and
  // the others; the game's controls get none of them, neither at once nor
  // when the screen reader gives them back, during the pause or after it.
  // The first key after the pause works as ever.
  void aScreenReaderHearsItsKeysDuringThePause() {
    GameWindow window;
    QLineEdit* name = window.edit("Player1");
    name->setFocus();
    name->setText(QString());
    FakeBridge bridge(Qt::Key_Insert);  // the screen reader's own key
    QTimer::singleShot(0, [&] {
      QTest::keyClick(name, Qt::Key_A);
      QTest::keyClick(name, Qt::Key_Insert);
      bridge.answer();  // during the pause
      QTest::keyClick(name, Qt::Key_B);
    });
    QtDesktop desktop;
    desktop.pause(300);
    QCOMPARE(bridge.heard, (QList<int>{Qt::Key_A, Qt::Key_Insert, Qt::Key_B}));
    bridge.answer();  // after the pause: B's answer came late
    QCoreApplication::processEvents();
    QCOMPARE(name->text(), QString());
    QTest::keyClick(name, Qt::Key_C);
    bridge.answer();
    QCOMPARE(name->text(), QStringLiteral("c"));
    QCOMPARE(bridge.heard.last(), int(Qt::Key_C));
  }
};

QTEST_MAIN(PauseTest)
#include "tst_pause.moc"
