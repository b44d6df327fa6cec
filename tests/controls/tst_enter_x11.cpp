// Enter held down for real, on a real X server: the key goes down and up
// through xdotool (XTEST, as a keyboard does) and repeats as the server
// repeats a held key, while the game shows its real message boxes. Whether Qt
// marks the repeats depends on how busy the machine is; the game must not
// care. Run beside a load (stress-ng --cpu 4) to see the unmarked repeats.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <xcb/xcb.h>

#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "KeyHistory.h"
#include "Startup.h"

using namespace vkn;

namespace {

// The key codes the X server gives a key symbol (XK_Return, XK_Shift_L).
QSet<quint8> keycodesOf(quint32 symbol) {
  QSet<quint8> codes;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x) == 0) {
    const xcb_setup_t* setup = xcb_get_setup(x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* mapping = xcb_get_keyboard_mapping_reply(
        x, xcb_get_keyboard_mapping(x, setup->min_keycode, quint8(count)), nullptr);
    if (mapping != nullptr) {
      const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
      for (int i = 0; i < count * mapping->keysyms_per_keycode; ++i) {
        if (symbols[i] == symbol) {
          codes.insert(quint8(setup->min_keycode + i / mapping->keysyms_per_keycode));
        }
      }
      free(mapping);
    }
  }
  xcb_disconnect(x);
  return codes;
}

// Counts the key events of Return and Shift as the X server sends them to
// the program: Qt drops what goes to a window a modal box blocks (a key that
// comes while a box is still taking the keyboard), so only here is every
// event seen. Also counts Shift's releases as Qt delivers them, and the
// message boxes that come up.
class Watch : public QObject, public QAbstractNativeEventFilter {
 public:
  Watch() : returnKeys_(keycodesOf(0xff0d)), shiftKeys_(keycodesOf(0xffe1)) {
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    listen(this);
  }
  ~Watch() override {
    if (qEnvironmentVariableIsSet("VKN_KEY_LOG")) {
      qInfo("%s", qPrintable(log.join(QLatin1Char('\n'))));
    }
    listen(nullptr);
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  bool knowsTheKeys() const { return !returnKeys_.isEmpty() && !shiftKeys_.isEmpty(); }

  int returnPresses = 0;
  int returnReleases = 0;
  // Every event of Return as the server sent it ("server press 123456 to
  // window 200006"), and each key event the key history saw, with its
  // judgement of a press; said when a test fails.
  QStringList log;
  int shiftReleases = 0;
  int shiftReleasesDelivered = 0;
  QStringList boxes;  // the texts of the message boxes shown
  std::function<void()> onEvent;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") {
      return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int kind = event->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) {
      return false;
    }
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    const quint8 code = key->detail;
    const bool press = kind == XCB_KEY_PRESS;
    if (returnKeys_.contains(code)) {
      (press ? returnPresses : returnReleases) += 1;
      log << QStringLiteral("server %1 %2 to window 0x%3")
                 .arg(press ? QStringLiteral("press") : QStringLiteral("release"))
                 .arg(key->time)
                 .arg(key->event, 0, 16);
    } else if (shiftKeys_.contains(code) && !press) {
      ++shiftReleases;
    }
    if (onEvent) {
      onEvent();
    }
    return false;
  }

  // What the key history logs, into `log` while a Watch lives; the whole
  // log is printed as the Watch ends when VKN_KEY_LOG is set.
  static void listen(Watch* watch) {
    static Watch* listening = nullptr;
    static QtMessageHandler previous = nullptr;
    listening = watch;
    if (watch == nullptr) {
      return;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("vkn.keys.debug=true"));
    if (previous == nullptr) {
      previous = qInstallMessageHandler(
          [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (qstrcmp(context.category, "vkn.keys") == 0 && listening != nullptr) {
              listening->log << QStringLiteral("history: ") + text;
              return;
            }
            previous(type, context, text);
          });
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched->isWindowType() && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift) {
      ++shiftReleasesDelivered;
    } else if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        boxes << box->text();
      }
    }
    return false;
  }

 private:
  QSet<quint8> returnKeys_;
  QSet<quint8> shiftKeys_;
};

QPoint cellCentre(int cell) {
  const Rect area = cellGeometry(cell).hitArea;
  return {(area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2};
}

// Holds Return down until the server has repeated it `repeats` times, lets it
// go, and then taps Shift: once that tap has arrived, so has every event of
// Return before it. Driven by the events as they arrive.
class HeldEnter : public QObject {
 public:
  HeldEnter(Watch& watch, int repeats) : watch_(watch), repeats_(repeats) {}

  void start() {
    pressesBefore_ = watch_.returnPresses;
    shiftsBefore_ = watch_.shiftReleases;
    watch_.onEvent = [this] { seen(); };
    run({QStringLiteral("keydown"), QStringLiteral("Return")});
  }
  bool done() const { return done_; }
  QString failure() const { return failure_; }

 private:
  void seen() {
    if (!up_ && watch_.returnPresses - pressesBefore_ > repeats_) {
      up_ = true;
      run({QStringLiteral("keyup"), QStringLiteral("Return"), QStringLiteral("key"),
           QStringLiteral("shift")});
    } else if (up_ && watch_.shiftReleases > shiftsBefore_) {
      watch_.onEvent = nullptr;
      done_ = true;
    }
  }
  void run(const QStringList& arguments) {
    auto* xdotool = new QProcess(this);
    connect(xdotool, &QProcess::finished, this, [this, xdotool](int code) {
      if (code != 0) {
        failure_ = QStringLiteral("xdotool failed");
        done_ = true;
      }
      xdotool->deleteLater();
    });
    xdotool->start(QStringLiteral("xdotool"), arguments);
  }

  Watch& watch_;
  int repeats_;
  int pressesBefore_ = 0;
  int shiftsBefore_ = 0;
  bool up_ = false;
  bool done_ = false;
  QString failure_;
};

// Closes a message box still up after a minute, so that a failing test ends.
class ModalWatchdog : public QTimer {
 public:
  ModalWatchdog() {
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, [this] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        closedABox = true;
        box->close();
      }
    });
    start(60000);
  }
  bool closedABox = false;
};

// Calls `action` once a message box is up and has the keyboard, and `ready`
// says so; checked from within the box's own event loop.
class WhenBoxHasTheKeyboard : public QTimer {
 public:
  WhenBoxHasTheKeyboard(std::function<bool()> ready, std::function<void()> action) {
    connect(this, &QTimer::timeout, this, [this, ready, action] {
      QWidget* box = QApplication::activeModalWidget();
      if (box != nullptr && QApplication::activeWindow() == box && ready()) {
        stop();
        action();
      }
    });
    start(20);
  }
};

}  // namespace

class EnterTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
  }

  // The win message comes up while the focus is in player 1's box; Enter,
  // held, closes it, and its repeats then reach the box: they must not end
  // the editing, which would set the score back to 0:0.
  void heldEnterClosingTheWinMessage() {
    GameWindows windows;
    TBase& base = windows.Base;
    QVERIFY(show(base));
    auto* name = base.findChild<QLineEdit*>(QStringLiteral("Player1"));
    auto* score = base.findChild<QLineEdit*>(QStringLiteral("EditScore"));
    auto* board = base.findChild<BoardCanvas*>(QStringLiteral("Image3"));
    name->setFocus();
    for (int cell : {1, 4, 2, 5}) {
      QTest::mouseClick(board, Qt::LeftButton, {}, cellCentre(cell));
    }
    Watch watch;
    QVERIFY(watch.knowsTheKeys());
    HeldEnter enter(watch, 8);
    // Enter goes down once the message box has the keyboard.
    WhenBoxHasTheKeyboard holdEnter([] { return true; }, [&] { enter.start(); });
    ModalWatchdog watchdog;
    QTest::mouseClick(board, Qt::LeftButton, {}, cellCentre(3));  // X completes the top row
    // The tap after the held key has come, and Qt has handed it on: every
    // repeat before it has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(enter.done() && watch.shiftReleasesDelivered == watch.shiftReleases,
                             60000);
    QVERIFY2(enter.failure().isEmpty(), qPrintable(enter.failure()));
    QCOMPARE(watch.boxes, QStringList{QStringLiteral("Ура победил Игрок 1")});
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(score->text(), QStringLiteral("1:0"));
    QCOMPARE(name->text(), QStringLiteral("Игрок 1"));
  }

  // Enter held on a reserved name: the refusal comes up once, and the
  // repeats of the key do not close it; a new press does.
  void heldEnterOnAReservedName() {
    GameWindows windows;
    TBase& base = windows.Base;
    QVERIFY(show(base));
    auto* name = base.findChild<QLineEdit*>(QStringLiteral("Player1"));
    name->setFocus();
    name->setText(QStringLiteral("Ляля"));
    Watch watch;
    QVERIFY(watch.knowsTheKeys());
    HeldEnter enter(watch, 8);
    ModalWatchdog watchdog;
    // The refusal comes up as the held key goes up, in its own event loop;
    // once every event of the held key has come and the refusal is still
    // up, the player lets a moment pass and presses Enter again, which
    // closes it. The moment is the player's own: a press this soon after a
    // release would be a repeat.
    bool upAfterTheHeldKey = false;
    WhenBoxHasTheKeyboard pressAgain([&] { return enter.done(); },
                                     [&] {
                                       upAfterTheHeldKey = true;
                                       QProcess::startDetached(
                                           QStringLiteral("xdotool"),
                                           {QStringLiteral("sleep"), QStringLiteral("0.2"),
                                            QStringLiteral("key"), QStringLiteral("Return")});
                                     });
    enter.start();
    // Done once the refusal is gone and the press that closed it has come
    // up too: a release still to come when the window goes would be lost to
    // the next test.
    const bool closed = QTest::qWaitFor(
        [&] {
          return upAfterTheHeldKey && QApplication::activeModalWidget() == nullptr &&
                 watch.returnReleases == watch.returnPresses;
        },
        60000);
    QVERIFY2(enter.failure().isEmpty(), qPrintable(enter.failure()));
    QVERIFY2(closed, qPrintable(QStringLiteral("the refusal %1 (%2 presses, %3 releases of Enter)")
                                    .arg(upAfterTheHeldKey ? QStringLiteral("stayed up")
                                                           : QStringLiteral("was not up after "
                                                                            "the held key"))
                                    .arg(watch.returnPresses)
                                    .arg(watch.returnReleases)));
    QCOMPARE(watch.boxes, QStringList{QStringLiteral("Ошибка! Данное имя запрещено.")});
    QCOMPARE(name->text(), QStringLiteral("Игрок 1"));
  }

  // A name refused by a tap of Enter, and a second tap a quarter of a second
  // later: the second closes the refusal, put up by the first. Twice in a
  // row: the Enter that closes a refusal goes down in the box and comes up
  // after the box has gone, a release Qt does not deliver; the next tap,
  // soon after, is a real press all the same.
  void quickTapsOnAReservedName() {
    GameWindows windows;
    TBase& base = windows.Base;
    QVERIFY(show(base));
    auto* name = base.findChild<QLineEdit*>(QStringLiteral("Player2"));
    QVERIFY(!name->isReadOnly());
    name->setFocus();
    name->setText(QStringLiteral("Ляля"));
    // The key's history goes on from the earlier tests, whose last tap may
    // have come up a moment ago: start it afresh with a release of long ago.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, {});
    release.setTimestamp(1);
    QApplication::sendEvent(name, &release);
    Watch watch;
    QVERIFY(watch.knowsTheKeys());
    ModalWatchdog watchdog;
    // The name is typed again as soon as the first refusal has put the
    // default name back.
    connect(name, &QLineEdit::textChanged, this, [&] {
      if (name->text() == QStringLiteral("Игрок 2") && watch.boxes.size() == 1) {
        name->setText(QStringLiteral("Ляля"));
      }
    });
    bool tapped = false;
    auto* xdotool = new QProcess(&base);
    connect(xdotool, &QProcess::finished, this, [&] { tapped = true; });
    const QString tap = QStringLiteral("Return");
    xdotool->start(QStringLiteral("xdotool"), {"key", tap, "sleep", "0.25", "key", tap, "sleep",
                                               "0.3", "key", tap, "sleep", "0.25", "key", tap});
    // Done once every tap has come and no refusal is up.
    const bool closed = QTest::qWaitFor(
        [&] {
          return tapped && watch.returnReleases >= 4 &&
                 QApplication::activeModalWidget() == nullptr;
        },
        60000);
    const QString log = watch.log.join(QStringLiteral("; "));
    QVERIFY2(closed && !watchdog.closedABox,
             qPrintable(QStringLiteral("%1 refusals, the last one stayed up; Enter: %2")
                            .arg(watch.boxes.size())
                            .arg(log)));
    QVERIFY2(watch.boxes.size() == 2,
             qPrintable(QStringLiteral("%1 refusals; Enter: %2").arg(watch.boxes.size()).arg(log)));
    QCOMPARE(name->text(), QStringLiteral("Игрок 2"));
  }

 private:
  static bool show(TBase& base) {
    base.show();
    if (!QTest::qWaitForWindowExposed(&base, 60000)) {
      return false;
    }
    base.activateWindow();
    return QTest::qWaitForWindowActive(&base, 60000);
  }

  QTemporaryDir dir_;
};

QTEST_MAIN(EnterTest)
#include "tst_enter_x11.moc"
