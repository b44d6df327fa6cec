// The two windows on a real X server, with and without a real window manager
// (openbox, started by the test on the test's own X server), on screens the
// window fits and on screens too small for it. The frame is measured through
// the X server itself: where the window manager put the frame
// (_NET_FRAME_EXTENTS) and the client window.
//
// Environment: VKN_WINDOW_MANAGER=openbox to run under openbox, which the
// test starts first and ends at the end; the screen's
// size comes from the X server, the scale from QT_SCALE_FACTOR.
#include <QElapsedTimer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "GameWindow.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

// The X server seen from outside the program: the screen, the window
// manager's frames.
class XServer {
 public:
  XServer() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
      return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    screen_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
  }
  ~XServer() {
    if (connection_ != nullptr) {
      xcb_disconnect(connection_);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool connected() const { return connection_ != nullptr; }

  // Waits until a window manager manages the screen, told by the root
  // window's properties as they change; false when `running` says the
  // window manager has ended, or after a minute.
  bool waitUntilManaged(const std::function<bool()>& running) {
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    QElapsedTimer clock;
    clock.start();
    while (!managed()) {
      if (!running() || clock.elapsed() > 60000) {
        return false;
      }
      pollfd change{xcb_get_file_descriptor(connection_), POLLIN, 0};
      (void)poll(&change, 1, 1000);  // the window manager's ending is noticed within a second
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        free(event);
      }
    }
    return true;
  }
  QSize screen() const { return screen_; }

  // Whether a window manager runs that follows the desktop's conventions
  // and has finished starting. openbox names itself on the root window early
  // in its start, but lists the windows it manages only once it has taken
  // over those already there, its last step: a window mapped before then can
  // be left unmapped for good, which no program can tell from a slow start.
  bool managed() {
    const QList<quint32> check = cardinals(root_, "_NET_SUPPORTING_WM_CHECK");
    return !check.isEmpty() && check.first() != 0 && hasProperty(root_, "_NET_CLIENT_LIST");
  }

  // The frame around a top-level window on the screen, in the screen's
  // pixels: the client window's place grown by the window manager's frame
  // extents (none without a window manager).
  QRect frameOf(quint32 window) {
    auto* translated = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    auto* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    QRect frame;
    if (translated != nullptr && geometry != nullptr) {
      frame = QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
      const QList<quint32> extents = cardinals(window, "_NET_FRAME_EXTENTS");
      if (extents.size() == 4) {  // left, right, top, bottom
        frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
      }
    }
    free(translated);
    free(geometry);
    return frame;
  }

  // The values of a window's property of 32-bit items (cardinals, atoms,
  // the Motif hints); empty when it has none.
  QList<quint32> property(quint32 window, const char* name) { return cardinals(window, name); }
  quint32 atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, quint16(qstrlen(name)), name), nullptr);
    const quint32 value = reply != nullptr ? reply->atom : 0;
    free(reply);
    return value;
  }

  // What the server says of a window that does not show: whether it is
  // mapped, and its parent (the window manager's frame) with its place.
  QString describe(quint32 window) {
    QString text;
    auto* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr);
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (attributes != nullptr && tree != nullptr) {
      static const char* const states[] = {"unmapped", "unviewable", "viewable"};
      text =
          QStringLiteral("window %1, %2").arg(window, 0, 16).arg(states[attributes->map_state % 3]);
      const quint32 parent = tree->parent;
      if (parent != root_) {
        auto* parentAttributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, parent), nullptr);
        auto* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, parent), nullptr);
        if (parentAttributes != nullptr && geometry != nullptr) {
          text += QStringLiteral(", in a parent %1 at %2,%3 %4x%5, %6")
                      .arg(parent, 0, 16)
                      .arg(geometry->x)
                      .arg(geometry->y)
                      .arg(geometry->width)
                      .arg(geometry->height)
                      .arg(states[parentAttributes->map_state % 3]);
        }
        free(parentAttributes);
        free(geometry);
      } else {
        text += QStringLiteral(", a child of the root");
      }
      const QRect frame = frameOf(window);
      text += QStringLiteral(", frame %1,%2 %3x%4")
                  .arg(frame.x())
                  .arg(frame.y())
                  .arg(frame.width())
                  .arg(frame.height());
    }
    free(attributes);
    free(tree);
    return text;
  }

 private:
  bool hasProperty(quint32 window, const char* name) {
    auto* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, quint16(qstrlen(name)), name), nullptr);
    bool has = false;
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
      auto* reply = xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_ATOM_ANY, 0, 0),
          nullptr);
      has = reply != nullptr && reply->type != XCB_ATOM_NONE;
      free(reply);
    }
    free(atom);
    return has;
  }

  QList<quint32> cardinals(quint32 window, const char* name) {
    auto* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, quint16(qstrlen(name)), name), nullptr);
    QList<quint32> values;
    if (atom == nullptr || atom->atom == XCB_ATOM_NONE) {
      free(atom);
      return values;
    }
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_ATOM_ANY, 0, 16),
        nullptr);
    free(atom);
    if (reply != nullptr && reply->format == 32) {
      const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
      for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
        values << data[i];
      }
    }
    free(reply);
    return values;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  QSize screen_;
};

// openbox's own account of what it did with each window (its debug
// output), kept in a scratch file while it runs under the test: printed
// when a window does not settle, which no look at the X server afterwards
// can explain.
QString windowManagerLog;

void printWindowManagerLog() {
  QFile log(windowManagerLog);
  if (windowManagerLog.isEmpty() || !log.open(QIODevice::ReadOnly)) {
    return;
  }
  QList<QByteArray> lines = log.readAll().split('\n');
  lines.removeAll(QByteArray());
  constexpr qsizetype kShown = 150;
  const qsizetype first = std::max<qsizetype>(0, lines.size() - kShown);
  qWarning("what openbox did (the last %d lines of its log):", int(lines.size() - first));
  for (qsizetype i = first; i < lines.size(); ++i) {
    qWarning("  %s", lines[i].constData());
  }
}

}  // namespace

class ScreensTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void mainWindow();
  void recordsWindow();

 private:
  // Waits until the window is on the screen, framed where a window manager
  // runs, and placed: its frame has stopped moving.
  bool settled(QWidget* window);
  // Checks the frame's place and the window's size against the screen, for
  // a window whose own client area (fixed size, scrolling) is `client` and
  // that is wanted with its frame's top-left at `place`.
  void checkPlace(QWidget* window, QPoint place, QSize client);
  // A dialog's border: closed, moved, never resized, minimised or maximised.
  void checkDialogHints(quint32 window);

  XServer x_;
  bool underWindowManager_ = false;
  qreal scale_ = 1;
};

void ScreensTest::initTestCase() {
  QVERIFY2(x_.connected(), "no X display: run this under xvfb-run");
  scale_ = QGuiApplication::primaryScreen()->devicePixelRatio();
  underWindowManager_ = qgetenv("VKN_WINDOW_MANAGER") == "openbox";
  QCOMPARE(x_.managed(), underWindowManager_);
}

// Whether the client scroll area shows a bar exactly where its range lets
// the client area scroll (both bars show as needed).
static bool barsFollowTheirRanges(QWidget* window) {
  auto* scroller = window->findChild<QScrollArea*>(QStringLiteral("clientScroller"));
  if (scroller == nullptr) {
    return true;  // checkPlace says what is missing
  }
  for (const QScrollBar* bar : {scroller->horizontalScrollBar(), scroller->verticalScrollBar()}) {
    if (bar->isVisible() != (bar->maximum() > bar->minimum())) {
      return false;
    }
  }
  return true;
}

bool ScreensTest::settled(QWidget* window) {
  if (!QTest::qWaitForWindowExposed(window, 60000)) {
    qWarning("not shown: %s", qPrintable(x_.describe(quint32(window->winId()))));
    printWindowManagerLog();
    return false;
  }
  // The window manager frames the window, the game places it again by the
  // frame: the frame is there once the game has done so and the server
  // shows it where the game asked.
  const quint32 id = quint32(window->winId());
  QRect frame;
  QRect asked;
  const bool placed = QTest::qWaitFor(
      [&] {
        frame = x_.frameOf(id);
        const QRect logical = window->windowHandle()->frameGeometry();
        asked = QRect(QPointF(logical.topLeft() * scale_).toPoint(),
                      QSizeF(logical.size() * scale_).toSize());
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        // What the program has queued on the way goes first: the widget
        // follows the native window's size once Qt has handled the server's
        // word on it, and lays out its scroll area after; the scroll area
        // shows or hides a bar later still, by a queued call once the bar's
        // range has changed; and the game places the window again, by a
        // queued call, once the server has told where the frame went. Until
        // then the frame may sit where the window manager put it, with the
        // program's idea of it already following.
        QCoreApplication::sendPostedEvents();
        return !frame.isEmpty() && window->size() == window->windowHandle()->size() &&
               barsFollowTheirRanges(window) &&
               (!underWindowManager_ || frame.height() > window->height() * scale_ + 2) &&
               near(frame.left(), asked.left()) && near(frame.top(), asked.top()) &&
               near(frame.right(), asked.right()) && near(frame.bottom(), asked.bottom());
      },
      60000);
  if (!placed) {
    qWarning("the frame is at %d,%d %dx%d; the program put it at %d,%d %dx%d", frame.x(), frame.y(),
             frame.width(), frame.height(), asked.x(), asked.y(), asked.width(), asked.height());
    printWindowManagerLog();
  }
  return placed;
}

void ScreensTest::checkPlace(QWidget* window, QPoint place, QSize client) {
  const QSize screen = x_.screen();
  const quint32 id = quint32(window->winId());
  const QRect frame = x_.frameOf(id);
  const QString seen = QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(screen.width())
                           .arg(screen.height());
  // The whole frame lies on the screen, the title bar included.
  QVERIFY2(QRect(QPoint(0, 0), screen).contains(frame), qPrintable(seen));

  auto* scroller = window->findChild<QScrollArea*>(QStringLiteral("clientScroller"));
  QVERIFY(scroller);
  QCOMPARE(scroller->widget()->size(), client);
  // The frame the window has at its own size (the client area and the menu
  // bar above it), in the screen's pixels.
  const QSize margins = frame.size() - QSizeF(window->size() * scale_).toSize();
  const QSize own = client + QSize(0, scroller->geometry().top());
  const QSize whole = QSizeF(own * scale_).toSize() + margins;
  const bool fits = whole.width() <= screen.width() && whole.height() <= screen.height();
  const bool across = scroller->horizontalScrollBar()->isVisible();
  const bool down = scroller->verticalScrollBar()->isVisible();
  if (fits) {
    // Nothing changes: the window at its own size, no scroll bars, its frame
    // at its place or moved only as far as the screen makes it.
    QVERIFY2(!across && !down, qPrintable(seen));
    QCOMPARE(scroller->viewport()->size(), client);
    const QPoint wanted(std::min(int(place.x() * scale_), screen.width() - frame.width()),
                        std::min(int(place.y() * scale_), screen.height() - frame.height()));
    // At a fractional scale the program works in rounded logical pixels and
    // keeps clear of the screen's edges by a few physical ones.
    const int slack = scale_ == qreal(int(scale_)) ? 2 : 2 + int(std::ceil(3 * scale_));
    QVERIFY2(
        std::abs(frame.left() - wanted.x()) <= slack && std::abs(frame.top() - wanted.y()) <= slack,
        qPrintable(seen + QStringLiteral(", wanted at %1,%2").arg(wanted.x()).arg(wanted.y())));
  } else {
    // The window as large as the screen allows in the direction it does not
    // fit, the client area scrolling that way only.
    if (whole.height() > screen.height()) {
      QVERIFY2(frame.height() >= screen.height() - 2, qPrintable(seen));
      QVERIFY2(down, qPrintable(seen));
      QCOMPARE(frame.top(), 0);
    }
    if (whole.width() > screen.width()) {
      QVERIFY2(frame.width() >= screen.width() - 2, qPrintable(seen));
      QVERIFY2(across, qPrintable(seen));
      QCOMPARE(frame.left(), 0);
    } else {
      QVERIFY2(!across, qPrintable(seen + QStringLiteral(": a horizontal scroll bar")));
    }
    // Every control keeps its place and size in the client area, which
    // scrolls to its bottom-right corner.
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    const QPoint corner =
        scroller->widget()->mapTo(scroller->viewport(), QPoint(client.width(), client.height()));
    QCOMPARE(corner, QPoint(scroller->viewport()->width(), scroller->viewport()->height()));
  }
}

void ScreensTest::checkDialogHints(quint32 window) {
  // The Motif hints, which most window managers follow: flags, functions,
  // decorations. The functions and decorations asked for name no minimise
  // and no maximise.
  constexpr quint32 kFunctions = 1, kDecorations = 2;
  constexpr quint32 kMinimiseFunction = 8, kMaximiseFunction = 16, kCloseFunction = 32;
  constexpr quint32 kMinimiseButton = 32, kMaximiseButton = 64;
  const QList<quint32> motif = x_.property(window, "_MOTIF_WM_HINTS");
  QVERIFY2(motif.size() >= 3, "no Motif hints");
  QVERIFY((motif[0] & kFunctions) && (motif[0] & kDecorations));
  QVERIFY(motif[1] & kCloseFunction);
  QCOMPARE(motif[1] & (kMinimiseFunction | kMaximiseFunction), 0u);
  QCOMPARE(motif[2] & (kMinimiseButton | kMaximiseButton), 0u);
  // Fixed size: the least and the largest size are the same.
  const QList<quint32> normal = x_.property(window, "WM_NORMAL_HINTS");
  QVERIFY2(normal.size() >= 9, "no size hints");
  constexpr quint32 kMinSize = 16, kMaxSize = 32;
  QVERIFY((normal[0] & kMinSize) && (normal[0] & kMaxSize));
  QCOMPARE(normal[5], normal[7]);
  QCOMPARE(normal[6], normal[8]);
  if (!underWindowManager_) {
    return;
  }
  // What the window manager then offers. openbox offers to minimise any
  // dialog, whatever its hints; it must offer no maximising and no resizing.
  const QList<quint32> actions = x_.property(window, "_NET_WM_ALLOWED_ACTIONS");
  QVERIFY2(!actions.isEmpty(), "no allowed actions");
  QVERIFY(actions.contains(x_.atom("_NET_WM_ACTION_CLOSE")));
  for (const char* refused :
       {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
    QVERIFY2(!actions.contains(x_.atom(refused)), refused);
  }
}

void ScreensTest::mainWindow() {
  GameWindow window;
  QVERIFY2(settled(window.base.get()), "the main window did not settle on the screen");
  checkPlace(window.base.get(), QPoint(452, 72), QSize(400, 581));
  QCOMPARE(window.find<QWidget>("Image3")->geometry(), QRect(50, 20, 300, 300));
  QCOMPARE(window.find<QWidget>("BitBtn10")->geometry(), QRect(175, 480, 50, 50));
  QCOMPARE(window.find<QWidget>("Player2")->geometry(), QRect(250, 410, 100, 25));
}

void ScreensTest::recordsWindow() {
  GameWindow window;
  QVERIFY(settled(window.base.get()));
  window.form1->show();
  QVERIFY2(settled(window.form1.get()), "the records window did not settle on the screen");
  checkPlace(window.form1.get(), QPoint(457, 172), QSize(380, 400));
  QCOMPARE(window.form1->TableofRecords->geometry(), QRect(0, 0, 380, 400));
  checkDialogHints(quint32(window.form1->winId()));
  window.form1->hide();
}

// openbox, started before the program connects to the X server, as on a
// desktop: Qt learns at connection what the window manager supports.
class WindowManager {
 public:
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool start(QString* why) {
    // openbox keeps nothing of ours: its settings and caches go to a
    // scratch home.
    if (!home_.isValid()) {
      *why = QStringLiteral("no scratch folder");
      return false;
    }
    const QByteArray home = home_.path().toLocal8Bit();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
      environment_.push_back(QByteArray(variable) + '=' + home);
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const QByteArray text(*entry);
      const QByteArray name = text.left(text.indexOf('='));
      if (name != "HOME" && !name.startsWith("XDG_")) {
        environment_.push_back(text);
      }
    }
    std::vector<char*> envp;
    for (QByteArray& entry : environment_) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    char program[] = "openbox";
    char option[] = "--sm-disable";
    char debug[] = "--debug";
    char* argv[] = {program, option, debug, nullptr};
    windowManagerLog = home_.filePath(QStringLiteral("openbox.log"));
    const QByteArray log = windowManagerLog.toLocal8Bit();
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawnp(&pid_, program, &output, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&output);
    if (spawned != 0) {
      pid_ = 0;
      *why = QStringLiteral("openbox does not start: is it installed?");
      return false;
    }
    XServer x;
    if (!x.connected()) {
      *why = QStringLiteral("no X display: run this under xvfb-run");
      return false;
    }
    const bool managed =
        x.waitUntilManaged([this] { return waitpid(pid_, nullptr, WNOHANG) == 0; });
    if (!managed) {
      *why = QStringLiteral("openbox did not come to manage the screen");
    }
    return managed;
  }

 private:
  QTemporaryDir home_;
  std::vector<QByteArray> environment_;
  pid_t pid_ = 0;
};

int main(int argc, char** argv) {
  WindowManager manager;
  QString why;
  if (qgetenv("VKN_WINDOW_MANAGER") == "openbox" && !manager.start(&why)) {
    fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
  }
  QApplication application(argc, argv);
  application.setAttribute(Qt::AA_Use96Dpi, true);
  ScreensTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_screens_x11.moc"
