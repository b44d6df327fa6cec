// The two windows on a real X server, with and without a real window manager
// (openbox, started by the test on the test's own X server), on screens the
// window fits and on screens too small for it. The frame is measured through
// the X server itself: where the window manager put the frame
// (_NET_FRAME_EXTENTS) and the client window.
//
// Environment: VKN_WINDOW_MANAGER=openbox to run under openbox; the screen's
// size comes from the X server, the scale from QT_SCALE_FACTOR.
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <memory>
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
  QSize screen() const { return screen_; }

  // Whether a window manager runs that follows the desktop's conventions.
  bool managed() {
    const QList<quint32> check = cardinals(root_, "_NET_SUPPORTING_WM_CHECK");
    return !check.isEmpty() && check.first() != 0;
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

 private:
  QList<quint32> cardinals(quint32 window, const char* name) {
    auto* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, quint16(qstrlen(name)), name), nullptr);
    QList<quint32> values;
    if (atom == nullptr || atom->atom == XCB_ATOM_NONE) {
      free(atom);
      return values;
    }
    auto* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom->atom, XCB_ATOM_ANY, 0, 16), nullptr);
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

}  // namespace

class ScreensTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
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

  XServer x_;
  QProcess windowManager_;
  QTemporaryDir home_;
  bool underWindowManager_ = false;
  qreal scale_ = 1;
};

void ScreensTest::initTestCase() {
  QVERIFY2(x_.connected(), "no X display: run this under xvfb-run");
  QVERIFY(home_.isValid());
  scale_ = QGuiApplication::primaryScreen()->devicePixelRatio();
  underWindowManager_ = qgetenv("VKN_WINDOW_MANAGER") == "openbox";
  if (!underWindowManager_) {
    QVERIFY2(!x_.managed(), "a window manager runs on this X server already");
    return;
  }
  // openbox keeps nothing of ours: its settings and caches go to a scratch
  // home.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    environment.insert(QString::fromLatin1(variable), home_.path());
  }
  windowManager_.setProcessEnvironment(environment);
  windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  QVERIFY2(windowManager_.waitForStarted(60000), "openbox does not start: is it installed?");
  QTRY_VERIFY2_WITH_TIMEOUT(x_.managed() || windowManager_.state() == QProcess::NotRunning,
                            "openbox", 60000);
  QVERIFY2(x_.managed(), "openbox ended without managing the screen");
}

void ScreensTest::cleanupTestCase() {
  if (windowManager_.state() != QProcess::NotRunning) {
    windowManager_.terminate();
    if (!windowManager_.waitForFinished(60000)) {
      windowManager_.kill();
      windowManager_.waitForFinished(60000);
    }
  }
}

bool ScreensTest::settled(QWidget* window) {
  if (!QTest::qWaitForWindowExposed(window, 60000)) {
    return false;
  }
  // The window manager frames the window, the game places it again by the
  // frame: the frame is there once the game has done so and the server
  // shows it where the game asked.
  const quint32 id = quint32(window->winId());
  return QTest::qWaitFor(
      [&] {
        const QRect frame = x_.frameOf(id);
        const QRect logical = window->frameGeometry();
        const QRect asked(QPointF(logical.topLeft() * scale_).toPoint(),
                          QSizeF(logical.size() * scale_).toSize());
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        return !frame.isEmpty() &&
               (!underWindowManager_ || frame.height() > window->height() * scale_ + 2) &&
               near(frame.left(), asked.left()) && near(frame.top(), asked.top()) &&
               near(frame.right(), asked.right()) && near(frame.bottom(), asked.bottom());
      },
      60000);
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
    QVERIFY2((frame.topLeft() - wanted).manhattanLength() <= 2,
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
    const QPoint corner = scroller->widget()->mapTo(scroller->viewport(),
                                                    QPoint(client.width(), client.height()));
    QCOMPARE(corner, QPoint(scroller->viewport()->width(), scroller->viewport()->height()));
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
  window.form1->hide();
}

QTEST_MAIN(ScreensTest)
#include "tst_screens_x11.moc"
