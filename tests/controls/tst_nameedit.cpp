#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "EditingDoneFilter.h"
#include "KeyHistory.h"
#include "MessageBox.h"
#include "NameEdit.h"

using vkn::NameEdit;

namespace {

// A control that cannot take the focus and writes its mouse presses into a log,
// like the board.
class Board : public QWidget {
 public:
  Board(QStringList& log, QWidget* parent) : QWidget(parent), log_(log) {
    setFocusPolicy(Qt::NoFocus);
  }
  std::function<void()> onPress;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    log_ << QStringLiteral("board press");
    if (onPress) {
      onPress();
    }
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { log_ << QStringLiteral("board double"); }

 private:
  QStringList& log_;
};

// Notes the reasons of the focus-outs of a widget.
class FocusOutReasons : public QObject {
 public:
  explicit FocusOutReasons(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  QList<Qt::FocusReason> reasons;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      reasons << static_cast<QFocusEvent*>(event)->reason();
    }
    return false;
  }
};

// Closes the next modal message box with a press of Enter, as the user does,
// and notes it in the log. The release of that Enter is up to the test.
void closeNextMessageBox(QStringList& log) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &log] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      timer->deleteLater();
      timer->stop();
      log << QStringLiteral("message closed");
      QTest::keyPress(box, Qt::Key_Enter);
    }
  });
  timer->start(10);
}

void showMessage(QWidget* parent, QStringList& log) {
  closeNextMessageBox(log);
  QMessageBox::information(parent, QStringLiteral("test"),
                           QStringLiteral("Ошибка! Данное имя запрещено."));
}

// The main window's controls that matter: two name boxes, a button, the
// board, a label.
struct Window {
  QWidget window;
  NameEdit* name1 = new NameEdit(&window);
  NameEdit* name2 = new NameEdit(&window);
  QPushButton* button = new QPushButton(QStringLiteral("button"), &window);
  QStringList log;
  Board* board = new Board(log, &window);
  QLabel* label = new QLabel(QStringLiteral("Игрок 1"), &window);
  QMenuBar* menuBar = new QMenuBar(&window);
  vkn::EditingDoneFilter filter{&window};
  FocusOutReasons* focusOuts = new FocusOutReasons(name1);

  Window() {
    name1->setObjectName("name1");
    name2->setObjectName("name2");
    name1->setGeometry(10, 10, 100, 25);
    name2->setGeometry(120, 10, 100, 25);
    button->setGeometry(230, 10, 60, 25);
    board->setGeometry(10, 50, 100, 100);
    label->setGeometry(120, 50, 100, 25);
    for (NameEdit* edit : {name1, name2}) {
      QObject::connect(edit, &NameEdit::EditingDone, &window,
                       [this, edit] { log << edit->objectName() + " done"; });
    }
    menuBar->addMenu(QStringLiteral("Настройки"))->addAction(QStringLiteral("друг"));
    menuBar->setGeometry(0, 160, 300, 25);
    filter.watch(board);
    filter.watch(label);
    window.resize(300, 200);
  }

  // Shows the window, active, with the focus in name1 and an empty log.
  bool start() {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, 60000)) {
      return false;
    }
    name1->setFocus(Qt::OtherFocusReason);
    log.clear();
    focusOuts->reasons.clear();
    return name1->hasFocus();
  }

  // The window system gives the activation back when a modal box closes.
  bool reactivate() {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, 60000);
  }
};

// Plays key events of Return, each with the window system's time, to where
// the keyboard goes now: the focused control of the modal box that is up, or
// else of the window. Step by step from the event loop, so a modal box that
// an event brings up gets the events after it. Each event goes into the log
// as it is sent: "P<ms>" a press, "R<ms>" a release, none flagged a repeat;
// "N<ms>" a release that the X server sent and Qt never delivered (it went
// to a window already gone), seen only in the window system's own events.
class KeyPlayer : public QObject {
 public:
  static constexpr unsigned char kReturnCode = 36;

  KeyPlayer(QWidget* window, QStringList& log, QStringList events)
      : window_(window), log_(log), events_(std::move(events)) {
    QTimer::singleShot(0, this, &KeyPlayer::next);
  }
  bool done() const { return events_.isEmpty(); }

 private:
  void next() {
    if (events_.isEmpty()) {
      return;
    }
    const QString event = events_.takeFirst();
    // A fresh timer for the next event: it fires in the modal box's event
    // loop too, should this event bring one up.
    QTimer::singleShot(0, this, &KeyPlayer::next);
    QWidget* target = QApplication::activeModalWidget();
    if (target == nullptr) {
      target = window_;
    }
    if (target->focusWidget() != nullptr) {
      target = target->focusWidget();
    }
    log_ << event;
    const quint32 time = event.mid(1).toUInt();
    if (event.startsWith(u'N')) {
      // An X key release of Return (key code 36), as it comes off the wire.
      std::array<unsigned char, 32> release{};
      release[0] = 3;
      release[1] = kReturnCode;
      std::memcpy(release.data() + 4, &time, sizeof time);
      vkn::KeyHistory::instance().nativeEventFilter("xcb_generic_event_t", release.data(), nullptr);
      return;
    }
    const bool press = event.startsWith(u'P');
    QKeyEvent key(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Return, {}, kReturnCode, 0,
                  0, press ? QStringLiteral("\r") : QString());
    key.setTimestamp(time);
    QApplication::sendEvent(target, &key);
  }

  QWidget* window_;
  QStringList& log_;
  QStringList events_;
};

}  // namespace

class TestNameEdit : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void enterRelease_data();
  void enterRelease();
  void heldEnterShowsTheRefusalOnce();
  void enterJudgedByItsHistory_data();
  void enterJudgedByItsHistory();
  void lineBreaksBecomeSpaces_data();
  void lineBreaksBecomeSpaces();
  void typingAndProgramRaiseNothing();
  void focusLeavingForAnotherControl_data();
  void focusLeavingForAnotherControl();
  void focusOutEndingNoEditing_data();
  void focusOutEndingNoEditing();
  void pressOnControlWithoutFocus_data();
  void pressOnControlWithoutFocus();
  void doubleClickOnControlWithoutFocus();
  void pressWhileAnotherControlHasTheFocus();
  void messageBoxOfTheHandler_data();
  void messageBoxOfTheHandler();
  void messageBoxAfterTheHandler();
  void handlerMovingTheFocus();

 private:
  std::unique_ptr<Window> w_;
};

void TestNameEdit::init() {
  w_ = std::make_unique<Window>();
  QVERIFY(w_->start());
}

void TestNameEdit::cleanup() {
  w_.reset();
}

void TestNameEdit::enterRelease_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
  QTest::newRow("shift Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestNameEdit::enterRelease() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  const auto k = Qt::Key(key);
  w_->name1->setText("Игрок 1");

  // The editing is finished when the key goes up.
  QTest::keyPress(w_->name1, k, modifiers);
  QCOMPARE(w_->log, QStringList());
  QTest::keyRelease(w_->name1, k, modifiers);
  QCOMPARE(w_->log, QStringList{"name1 done"});

  // Held down: the key repeats, the user finished editing once, on letting go.
  QTest::keyPress(w_->name1, k, modifiers);
  for (int repeat = 0; repeat < 3; ++repeat) {
    QKeyEvent up(QEvent::KeyRelease, k, modifiers, QString(), true);
    QApplication::sendEvent(w_->name1, &up);
    QKeyEvent down(QEvent::KeyPress, k, modifiers, QString(), true);
    QApplication::sendEvent(w_->name1, &down);
  }
  QCOMPARE(w_->log, QStringList{"name1 done"});
  QTest::keyRelease(w_->name1, k, modifiers);
  QCOMPARE(w_->log, QStringList({"name1 done", "name1 done"}));

  // A release whose press went elsewhere finishes nothing.
  QTest::keyRelease(w_->name1, k, modifiers);
  QCOMPARE(w_->log, QStringList({"name1 done", "name1 done"}));
  QCOMPARE(w_->name1->text(), QStringLiteral("Игрок 1"));
  QVERIFY(w_->name1->hasFocus());
}

// A refused name and Enter held down: the message comes when the key is let
// go, so no repeat of that key can close it before it has been read.
void TestNameEdit::heldEnterShowsTheRefusalOnce() {
  connect(w_->name1, &NameEdit::EditingDone, &w_->window, [this] {
    w_->log << "message shown";
    showMessage(&w_->window, w_->log);
    w_->name1->setText("Игрок 1");
  });
  w_->name1->setText("Пухтик");
  QTest::keyPress(w_->name1, Qt::Key_Return);
  for (int repeat = 0; repeat < 5; ++repeat) {
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, {}, QString(), true);
    QApplication::sendEvent(w_->name1, &up);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, {}, QString(), true);
    QApplication::sendEvent(w_->name1, &down);
  }
  QCOMPARE(w_->log, QStringList());
  QTest::keyRelease(w_->name1, Qt::Key_Return);
  QVERIFY(w_->reactivate());
  QCOMPARE(w_->log, QStringList({"name1 done", "message shown", "message closed"}));
  QCOMPARE(w_->name1->text(), QStringLiteral("Игрок 1"));
}

// Enter is judged by the key's own history, not by the repeat flag, which Qt
// does not always set under X on a busy machine: none of these events
// carries it. A press within the repeat interval of the key's last release
// is a repeat, and so is a press while the key is down from a press
// elsewhere; a message box lets such repeats by.
void TestNameEdit::enterJudgedByItsHistory_data() {
  QTest::addColumn<QString>("name");        // in name1, where the focus is
  QTest::addColumn<bool>("messageFirst");   // a message box is up when the key goes down
  QTest::addColumn<QStringList>("events");  // in the order sent
  QTest::addColumn<QStringList>("log");     // the events sent and what they did
  const QStringList held = {"R500", "P500", "R540", "P540", "R580", "P580", "R1500"};
  QTest::newRow("held Enter closes a message, then repeats in the box")
      << "Игрок 1" << true << QStringList{"P0"} + held
      << QStringList{"P0", "message closed"} + held;
  QTest::newRow("held Enter closes a message, its release lost")
      << "Игрок 1" << true << QStringList{"P0", "P660", "R700", "P700", "R1500"}
      << QStringList{"P0", "message closed", "P660", "R700", "P700", "R1500"};
  QTest::newRow("held Enter closes a message, then a real press in the box")
      << "Игрок 1" << true << QStringList{"P0", "R500", "P500", "R1500", "P2000", "R2100"}
      << QStringList{"P0",    "message closed", "R500",  "P500",
                     "R1500", "P2000",          "R2100", "name1 done"};
  QTest::newRow("held Enter on an accepted name counts once")
      << "Игрок 1" << false << QStringList{"P0"} + held
      << QStringList{"P0", "R500", "name1 done", "P500", "R540", "P540", "R580", "P580", "R1500"};
  QTest::newRow("held Enter on a refused name: the message stays up")
      << "Ляля" << false << QStringList{"P0"} + held + QStringList{"P2500", "R2600"}
      << QStringList{"P0",    "R500",           "name1 done", "message shown", "P500",
                     "R540",  "P540",           "R580",       "P580",          "R1500",
                     "P2500", "message closed", "R2600"};
  // A release lost for good (its window went away) leaves the key down by
  // the history's account, until the key has been quiet for 1.5 s: a press
  // within that time is taken for a repeat, a press after it acts.
  QTest::newRow("release lost, a press 1.4 s later is a repeat")
      << "Игрок 1" << true << QStringList{"P0", "P1400", "R1450"}
      << QStringList{"P0", "message closed", "P1400", "R1450"};
  QTest::newRow("release lost, a press 1.6 s later acts")
      << "Игрок 1" << true << QStringList{"P0", "P1600", "R1650"}
      << QStringList{"P0", "message closed", "P1600", "R1650", "name1 done"};
  // The release went to a window already gone: Qt never delivers it, but
  // the X server sent it, and the next press is judged from it.
  QTest::newRow("release sent but not delivered, a press 0.3 s later acts")
      << "Игрок 1" << true << QStringList{"P0", "N100", "P400", "R450"}
      << QStringList{"P0", "message closed", "N100", "P400", "R450", "name1 done"};
  QTest::newRow("release sent but not delivered, then the key repeats")
      << "Игрок 1" << true << QStringList{"P0", "N660", "P660", "N700", "P700", "R1500"}
      << QStringList{"P0", "message closed", "N660", "P660", "N700", "P700", "R1500"};
  QTest::newRow("release lost, then a real press on a refused name")
      << "Ляля" << true << QStringList{"P0", "P1600", "R1650", "P1900", "R1950"}
      << QStringList{"P0",    "message closed", "P1600", "R1650", "name1 done", "message shown",
                     "P1900", "message closed", "R1950"};
  QTest::newRow("two quick real presses count twice")
      << "Игрок 1" << false << QStringList{"P0", "R80", "P160", "R240"}
      << QStringList{"P0", "R80", "name1 done", "P160", "R240", "name1 done"};
}

void TestNameEdit::enterJudgedByItsHistory() {
  QFETCH(QString, name);
  QFETCH(bool, messageFirst);
  QFETCH(QStringList, events);
  QFETCH(QStringList, log);
  // The key's history goes on from the earlier tests, at times far before
  // these: start it afresh with a release of long ago.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, {});
  release.setTimestamp(1);
  QApplication::sendEvent(w_->name1, &release);
  w_->log.clear();

  auto showMessage = [this](const QString& text) {
    vkn::MessageBox box(&w_->window, QStringLiteral("test"), text);
    box.exec();
    w_->log << "message closed";
  };
  QObject context;  // ends the connections below with the test
  connect(w_->name1, &NameEdit::EditingDone, &context, [&] {
    if (w_->name1->text() == QStringLiteral("Ляля")) {
      w_->log << "message shown";
      showMessage(QStringLiteral("Ошибка! Данное имя запрещено."));
      w_->name1->setText(QStringLiteral("Игрок 1"));
    }
  });
  w_->name1->setText(name);
  // The events are timed from 1,000,000 ms on, long after that release.
  for (QString& event : events) {
    event = event.left(1) + QString::number(1000000 + event.mid(1).toLongLong());
  }
  for (QString& entry : log) {
    if ((entry.startsWith(u'P') || entry.startsWith(u'R') || entry.startsWith(u'N')) &&
        entry.size() > 1 && entry.at(1).isDigit()) {
      entry = entry.left(1) + QString::number(1000000 + entry.mid(1).toLongLong());
    }
  }
  // Only against a hang: a message box still up after a minute is closed.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  connect(&watchdog, &QTimer::timeout, &context, [this] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      w_->log << "closed by the watchdog";
      box->close();
    }
  });
  watchdog.start(60000);
  KeyPlayer player(&w_->window, w_->log, events);
  if (messageFirst) {
    // As the win message comes up while the focus is in the box.
    showMessage(QStringLiteral("Ура победил Игрок 1"));
  }
  QTRY_VERIFY_WITH_TIMEOUT(player.done(), 90000);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(w_->log.join(u' '), log.join(u' '));
}

// Names are one line: a line break or a tab that comes in becomes a space;
// the rest of the text stays as it came.
void TestNameEdit::lineBreaksBecomeSpaces_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<QString>("incoming");
  QTest::addColumn<QString>("shown");
  const QStringList ways = {"paste", "drop", "input method"};
  for (const QString& way : ways) {
    const QByteArray w = way.toUtf8();
    QTest::addRow("%s: trailing line feed", w.constData()) << way << "Ляля\n"
                                                           << "Ляля ";
    QTest::addRow("%s: CR LF", w.constData()) << way << "Лё\r\nва"
                                              << "Лё ва";
    QTest::addRow("%s: tab", w.constData()) << way << "a\tb"
                                            << "a b";
  }
  QTest::newRow("paste: lone CR") << "paste"
                                  << "a\rb"
                                  << "a b";
  QTest::newRow("paste: two line feeds") << "paste"
                                         << "a\n\nb"
                                         << "a  b";
  QTest::newRow("paste: line separator") << "paste"
                                         << "a\u2028b"
                                         << "a b";
  QTest::newRow("paste: paragraph separator") << "paste"
                                              << "a\u2029b"
                                              << "a b";
  QTest::newRow("paste: spaces kept") << "paste"
                                      << "  a  "
                                      << "  a  ";
  QTest::newRow("paste: long name kept whole")
      << "paste" << QString(300, u'я') << QString(300, u'я');
}

void TestNameEdit::lineBreaksBecomeSpaces() {
  QFETCH(QString, way);
  QFETCH(QString, incoming);
  QFETCH(QString, shown);
  w_->name1->clear();
  if (way == "paste") {
    // What pasting does, without touching the desktop's clipboard.
    w_->name1->insert(incoming);
  } else if (way == "drop") {
    QMimeData data;
    data.setText(incoming);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w_->name1, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w_->name1, &drop);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(incoming);
    QApplication::sendEvent(w_->name1, &commit);
  }
  QCOMPARE(w_->name1->text(), shown);
  QCOMPARE(w_->name1->cursorPosition(), int(shown.size()));
  QCOMPARE(w_->log, QStringList());
  // Typed after it, the text goes on at the end.
  QTest::keyClicks(w_->name1, "z");
  QCOMPARE(w_->name1->text(), shown + "z");
}

void TestNameEdit::typingAndProgramRaiseNothing() {
  QTest::keyClicks(w_->name1, "Lyova");
  QTest::sendKeyEvent(QTest::Click, w_->name1, Qt::Key_unknown, QStringLiteral("ё"), {});
  QTest::keyClick(w_->name1, Qt::Key_Backspace);
  QTest::keyClick(w_->name1, Qt::Key_Home);
  w_->name1->setText("Игрок 1");
  w_->name1->setReadOnly(true);
  w_->name1->setReadOnly(false);
  w_->name2->setText("Пухтик");
  QCOMPARE(w_->log, QStringList());
}

void TestNameEdit::focusLeavingForAnotherControl_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Tab") << "tab";
  QTest::newRow("Backtab") << "backtab";
  QTest::newRow("click into the other box") << "click box";
  QTest::newRow("click on the button") << "click button";
  QTest::newRow("focus set by the program") << "program";
}

void TestNameEdit::focusLeavingForAnotherControl() {
  QFETCH(QString, how);
  if (how == "tab") {
    QTest::keyClick(w_->name1, Qt::Key_Tab);
  } else if (how == "backtab") {
    QTest::keyClick(w_->name1, Qt::Key_Backtab, Qt::ShiftModifier);
  } else if (how == "click box") {
    QTest::mouseClick(w_->name2, Qt::LeftButton);
  } else if (how == "click button") {
    QTest::mouseClick(w_->button, Qt::LeftButton);
  } else {
    w_->button->setFocus();
  }
  QVERIFY(!w_->name1->hasFocus());
  QCOMPARE(w_->log, QStringList{"name1 done"});

  // Presses on the board no longer concern name1.
  QTest::mouseClick(w_->board, Qt::LeftButton);
  QCOMPARE(w_->log.last(), QStringLiteral("board press"));
  QCOMPARE(w_->log.count("name1 done"), 1);
}

void TestNameEdit::focusOutEndingNoEditing_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QList<Qt::FocusReason>>("focusOuts");
  QTest::newRow("another window activated")
      << "other window" << QList<Qt::FocusReason>{Qt::ActiveWindowFocusReason};
  QTest::newRow("popup menu") << "popup" << QList<Qt::FocusReason>{Qt::PopupFocusReason};
  QTest::newRow("context menu of the box")
      << "context menu" << QList<Qt::FocusReason>{Qt::PopupFocusReason};
  QTest::newRow("menu bar taken with Alt")
      << "alt" << QList<Qt::FocusReason>{Qt::MenuBarFocusReason};
  QTest::newRow("click into the box itself") << "click self" << QList<Qt::FocusReason>{};
  QTest::newRow("focus cleared by the program")
      << "cleared" << QList<Qt::FocusReason>{Qt::OtherFocusReason};
}

void TestNameEdit::focusOutEndingNoEditing() {
  QFETCH(QString, how);
  QFETCH(QList<Qt::FocusReason>, focusOuts);
  QWidget other;
  QMenu popup;
  popup.addAction("item");
  if (how == "other window") {
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, 60000));
    QVERIFY(!w_->name1->hasFocus());
    w_->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w_->window, 60000));
  } else if (how == "popup") {
    popup.popup(w_->window.mapToGlobal(QPoint(50, 50)));
    QTRY_VERIFY_WITH_TIMEOUT(popup.isVisible(), 60000);
    popup.close();
  } else if (how == "context menu") {
    QTimer::singleShot(0, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) {
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            w_->name1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w_->name1, &event);
  } else if (how == "alt") {
    QTest::keyClick(w_->name1, Qt::Key_Alt);
    QVERIFY(w_->menuBar->hasFocus());
    QTest::keyClick(w_->menuBar, Qt::Key_Escape);
  } else if (how == "cleared") {
    w_->name1->clearFocus();
    w_->name1->setFocus();
  } else {
    QTest::mouseClick(w_->name1, Qt::LeftButton);
  }
  QCOMPARE(w_->focusOuts->reasons, focusOuts);
  QVERIFY(w_->name1->hasFocus());
  QCOMPARE(w_->log, QStringList());
}

void TestNameEdit::pressOnControlWithoutFocus_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("board, left") << "board" << Qt::LeftButton;
  QTest::newRow("board, right") << "board" << Qt::RightButton;
  QTest::newRow("board, middle") << "board" << Qt::MiddleButton;
  QTest::newRow("label, left") << "label" << Qt::LeftButton;
}

void TestNameEdit::pressOnControlWithoutFocus() {
  QFETCH(QString, control);
  QFETCH(Qt::MouseButton, button);
  QWidget* target = control == "board" ? static_cast<QWidget*>(w_->board) : w_->label;
  const QStringList once =
      control == "board" ? QStringList{"name1 done", "board press"} : QStringList{"name1 done"};
  QStringList expected;
  for (int press = 0; press < 3; ++press) {
    QTest::mouseClick(target, button);
    expected << once;
    QCOMPARE(w_->log, expected);
    QVERIFY(w_->name1->hasFocus());
  }
}

void TestNameEdit::doubleClickOnControlWithoutFocus() {
  // What a double-click delivers: press, release, double-click, release. Each
  // press ends the editing: the second press of a double-click ends it again.
  QTest::mouseClick(w_->board, Qt::LeftButton);
  QTest::mouseDClick(w_->board, Qt::LeftButton);
  QCOMPARE(w_->log, QStringList({"name1 done", "board press", "name1 done", "board double"}));
  QVERIFY(w_->name1->hasFocus());
}

void TestNameEdit::pressWhileAnotherControlHasTheFocus() {
  w_->button->setFocus();
  w_->log.clear();
  QTest::mouseClick(w_->board, Qt::LeftButton);
  QCOMPARE(w_->log, QStringList{"board press"});

  w_->name2->setFocus();
  QCOMPARE(w_->log, (QStringList{"board press"}));
  QTest::mouseClick(w_->board, Qt::LeftButton);
  QCOMPARE(w_->log, (QStringList{"board press", "name2 done", "board press"}));
}

void TestNameEdit::messageBoxOfTheHandler_data() {
  QTest::addColumn<QString>("occasion");
  QTest::newRow("Enter") << "enter";
  QTest::newRow("Tab") << "tab";
  QTest::newRow("press on the board") << "board";
}

// The refusal: the handler shows a modal message box, closed with Enter, and
// then puts the default name back.
void TestNameEdit::messageBoxOfTheHandler() {
  QFETCH(QString, occasion);
  connect(w_->name1, &NameEdit::EditingDone, &w_->window, [this] {
    showMessage(&w_->window, w_->log);
    w_->name1->setText("Игрок 1");
  });
  w_->name1->setText("Пухтик");

  if (occasion == "enter") {
    QTest::keyClick(w_->name1, Qt::Key_Return);
    QVERIFY(w_->reactivate());
    QVERIFY(w_->name1->hasFocus());
    // The release of the Enter that closed the message box reaches the box.
    QTest::keyRelease(w_->name1, Qt::Key_Enter);
    QCOMPARE(w_->log, QStringList({"name1 done", "message closed"}));
    // The next Enter is a new one.
    QTest::keyClick(w_->name1, Qt::Key_Return);
    QVERIFY(w_->reactivate());
    QCOMPARE(w_->log,
             QStringList({"name1 done", "message closed", "name1 done", "message closed"}));
  } else if (occasion == "tab") {
    QTest::keyClick(w_->name1, Qt::Key_Tab);
    QVERIFY(w_->reactivate());
    QCOMPARE(w_->log, QStringList({"name1 done", "message closed"}));
    QVERIFY(w_->name2->hasFocus());
  } else {
    QTest::mouseClick(w_->board, Qt::LeftButton);
    QVERIFY(w_->reactivate());
    QCOMPARE(w_->log, QStringList({"name1 done", "message closed", "board press"}));
    QVERIFY(w_->name1->hasFocus());
  }
  QCOMPARE(w_->name1->text(), QStringLiteral("Игрок 1"));
}

// A message box of the board's own handler (the end of a round) takes the
// focus away from the box and gives it back: not the end of an editing.
void TestNameEdit::messageBoxAfterTheHandler() {
  w_->board->onPress = [this] { showMessage(&w_->window, w_->log); };
  QTest::mouseClick(w_->board, Qt::LeftButton);
  QVERIFY(w_->reactivate());
  QVERIFY(w_->name1->hasFocus());
  QCOMPARE(w_->log, QStringList({"name1 done", "board press", "message closed"}));
  QCOMPARE(w_->focusOuts->reasons, QList<Qt::FocusReason>{Qt::ActiveWindowFocusReason});
}

// The handler's own doings end no further editing: one finished editing, one
// event.
void TestNameEdit::handlerMovingTheFocus() {
  connect(w_->name1, &NameEdit::EditingDone, &w_->window, [this] { w_->name2->setFocus(); });
  QTest::keyClick(w_->name1, Qt::Key_Return);
  QVERIFY(w_->name2->hasFocus());
  QCOMPARE(w_->log, QStringList{"name1 done"});
}

QTEST_MAIN(TestNameEdit)
#include "tst_nameedit.moc"
