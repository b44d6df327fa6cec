/*
 * Drives the real program from outside, as a user would: it starts it as a process, finds its
 * windows on the desktop, and clicks, points and types through `desktop_`. `start` must succeed
 * first, because it remembers the main window in `main_`, and later positions are worked out from
 * that geometry. Program and test run side by side, so nearly every step polls with `qWaitFor`
 * until a window appears or goes, or time runs out. A step that fails leaves its reason in `why_`
 * and returns false, an empty optional or a null string.
 */
#include "GameUnderTest.h"

#include <QProcessEnvironment>
#include <QSet>
#include <QTest>
#include <algorithm>

#include "BoardPicture.h"

namespace vkn::testing {

namespace {

constexpr int kStartTimeoutMs = 60000;  // a sanitizer build on a busy machine starts slowly
constexpr int kMenuTimeoutMs = 60000;

QSet<std::uint32_t> ids(const QList<TopWindow>& windows) {
  QSet<std::uint32_t> set;
  for (const TopWindow& window : windows) {
    set.insert(window.id);
  }
  return set;
}

QPoint centre(const QRect& area) {
  return {area.x() + area.width() / 2, area.y() + area.height() / 2};
}

// The middle of item index of count items stacked evenly in a menu.
QPoint itemCentre(const TopWindow& menu, int index, int count) {
  // The y is the middle of row `index`: in a menu 100 high with 5 items, item 1 gives 100 * 3 / 10
  // = 30, the middle of the row from 20 to 40. Multiplying before dividing keeps the rounding
  // below one pixel. The x stays within 60 pixels of the left edge, or at the middle of a narrower
  // menu.
  const QRect& g = menu.geometry;
  return {g.x() + std::min(60, g.width() / 2), g.y() + g.height() * (2 * index + 1) / (2 * count)};
}

}  // namespace

GameUnderTest::~GameUnderTest() {
  kill();
}

// Returns false so that a bool method can end with `return fail(...)`; those returning an optional
// call it and then return `nullopt`.
bool GameUnderTest::fail(const QString& reason) {
  why_ = reason;
  return false;
}

bool GameUnderTest::start(const QString& program, const QString& folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // A launcher runs a program this machine cannot start itself: Wine, for
  // the Windows build, whose program shows its windows through its own
  // platform. It must run the program in its own process, for the windows to
  // carry the launcher's process id.
  const QStringList launcher =
      QProcess::splitCommand(environment.value(QStringLiteral("VKN_E2E_LAUNCHER")));
  if (launcher.isEmpty()) {
    // Set outright, since an inherited value such as `offscreen` would leave no window on the X
    // display to find.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  } else {
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  }
  process_.setProcessEnvironment(environment);
  process_.setWorkingDirectory(folder);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  launched_ = !launcher.isEmpty();
  if (launcher.isEmpty()) {
    process_.start(program, {});
  } else {
    // The launcher's own arguments come before the program: `run -q` becomes `run` with the
    // arguments `-q` and the program.
    process_.start(launcher.first(), launcher.mid(1) << program);
  }
  if (!process_.waitForStarted(kStartTimeoutMs)) {
    return fail(QStringLiteral("%1 did not start: %2").arg(program, process_.errorString()));
  }
  const bool shown = QTest::qWaitFor(
      [&] {
        for (const TopWindow& window : ownWindows()) {
          // The height must exceed the client area's because the window also holds the menu bar; a
          // smaller window with the same caption, such as a message box, is passed over.
          if (!window.popup && window.title == QString::fromUtf8(kCaption) &&
              window.geometry.width() >= kClientSize.width() &&
              window.geometry.height() > kClientSize.height()) {
            main_ = window;
            return true;
          }
        }
        // Ends the wait at once when the program has exited, instead of using up the timeout. The
        // wait then succeeds without a window, which is why `main_.id` is checked below.
        return !running();
      },
      kStartTimeoutMs);
  if (!shown || main_.id == 0) {
    return fail(QStringLiteral("no main window \"%1\" appeared; the program printed:\n%2")
                    .arg(QString::fromUtf8(kCaption), output()));
  }
  return true;
}

std::optional<int> GameUnderTest::waitForExit(int timeoutMs) {
  if (running() && !QTest::qWaitFor([&] { return !running(); }, timeoutMs)) {
    why_ = QStringLiteral("the program is still running");
    return std::nullopt;
  }
  // An exit code means something only after a normal exit, so a crash is reported with the
  // program's output instead.
  if (process_.exitStatus() != QProcess::NormalExit) {
    why_ = QStringLiteral("the program crashed; it printed:\n%1").arg(output());
    return std::nullopt;
  }
  return process_.exitCode();
}

void GameUnderTest::kill() {
  if (running()) {
    process_.kill();
    // Waits for the process to be gone, for up to five seconds, so that `process_` is not normally
    // destroyed while it still runs.
    process_.waitForFinished(5000);
  }
}

QString GameUnderTest::output() {
  // `readAll` empties the process's buffer, so the text is gathered in `output_` and each call
  // returns everything printed so far.
  output_ += QString::fromLocal8Bit(process_.readAll());
  return output_;
}

bool GameUnderTest::placedAt(const TopWindow& window, QPoint place, QString* why) const {
  const QPoint offset = window.geometry.topLeft() - place;
  // Through a launcher the window may sit up to 4 pixels sideways and must be 15 to 40 pixels
  // lower, the room of a title bar: for place (100, 100), (103, 125) passes and (100, 100) does
  // not. Without one the position must match exactly.
  const bool placed = launched_ ? std::abs(offset.x()) <= 4 && offset.y() >= 15 && offset.y() <= 40
                                : offset.isNull();
  if (!placed) {
    *why = QStringLiteral("\"%1\" is at (%2, %3), not %4(%5, %6)")
               .arg(window.title)
               .arg(window.geometry.x())
               .arg(window.geometry.y())
               .arg(launched_ ? QStringLiteral("under a title bar at ") : QString())
               .arg(place.x())
               .arg(place.y());
  }
  return placed;
}

QPoint GameUnderTest::onScreen(QPoint client) const {
  // Client coordinates start below the menu bar: with the window at (100, 50) and a bar 20 high,
  // client (10, 10) is (110, 80) on the screen.
  return main_.geometry.topLeft() + QPoint(0, menuBarHeight()) + client;
}

bool GameUnderTest::clickCell(int cell) {
  if (!desktop_.click(onScreen(kBoard.topLeft() + cellCentre(cell)))) {
    return fail(desktop_.lastError());
  }
  return true;
}

std::optional<TopWindow> GameUnderTest::messageBox() const {
  std::optional<TopWindow> box;
  for (const TopWindow& window : ownWindows()) {
    // The main window has the same caption, so only its id tells the two apart. Of several boxes
    // the last one listed is returned.
    if (!window.popup && window.id != main_.id && window.title == QString::fromUtf8(kCaption)) {
      box = window;
    }
  }
  return box;
}

std::optional<TopWindow> GameUnderTest::recordsWindow() const {
  for (const TopWindow& window : ownWindows()) {
    if (!window.popup && window.title == QString::fromUtf8(kRecordsCaption)) {
      return window;
    }
  }
  return std::nullopt;
}

std::optional<TopWindow> GameUnderTest::waitForMessageBox(int timeoutMs) {
  std::optional<TopWindow> box;
  // The box is assigned anew on each poll. The wait also ends when the program exits, so `!box` is
  // tested as well.
  if (!QTest::qWaitFor([&] { return (box = messageBox()).has_value() || !running(); }, timeoutMs) ||
      !box) {
    why_ = QStringLiteral("no message box appeared");
  }
  return box;
}

std::optional<TopWindow> GameUnderTest::waitForRecordsWindow(int timeoutMs) {
  std::optional<TopWindow> window;
  if (!QTest::qWaitFor([&] { return (window = recordsWindow()).has_value() || !running(); },
                       timeoutMs) ||
      !window) {
    why_ =
        QStringLiteral("the window \"%1\" did not appear").arg(QString::fromUtf8(kRecordsCaption));
  }
  return window;
}

bool GameUnderTest::waitUntilGone(const TopWindow& window, int timeoutMs) {
  const bool gone = QTest::qWaitFor(
      [&] {
        for (const TopWindow& w : ownWindows()) {
          if (w.id == window.id) {
            return false;
          }
        }
        return true;
      },
      timeoutMs);
  return gone ? true : fail(QStringLiteral("the window \"%1\" stayed").arg(window.title));
}

QRect GameUnderTest::overBoard(const TopWindow& window) const {
  // Makes the board's top left corner the origin: with that corner at (110, 140), a window at
  // (150, 200) comes out at (40, 60).
  return window.geometry.translated(-onScreen(kBoard.topLeft()));
}

QList<TopWindow> GameUnderTest::menus() const {
  QList<TopWindow> found;
  for (const TopWindow& window : ownWindows()) {
    if (window.popup) {
      found.append(window);
    }
  }
  return found;
}

std::optional<TopWindow> GameUnderTest::openMenu(int title) {
  // The pointer goes out of the way first, so that no title is highlighted
  // while the menu bar is read.
  if (!desktop_.moveTo(onScreen(QPoint(kClientSize.width() - 10, kClientSize.height() - 10)))) {
    fail(desktop_.lastError());
    return std::nullopt;
  }
  // The titles are where the menu bar's text is: runs of columns with dark
  // pixels, the letters of one title closer together than two titles. A
  // window that a modal one has just left may show its menu bar greyed for
  // a moment longer (Wine): the bar is read until it shows three titles.
  const QRect bar(main_.geometry.topLeft(), QSize(main_.geometry.width(), menuBarHeight()));
  QList<std::pair<int, int>> titles;
  (void)QTest::qWaitFor(
      [&] {
        const QImage strip = desktop_.grab(bar);
        // Each poll reads a fresh picture, so the runs of the last one must go or they would add
        // up.
        titles.clear();
        // Far enough left that the first dark column always opens a run, even at x = 0;
        // `titles.last()` is thus never asked of an empty list.
        int lastDark = -100;
        for (int x = 0; x < strip.width(); ++x) {
          bool dark = false;
          for (int y = 3; y < strip.height() - 3 && !dark; ++y) {
            dark = qGray(strip.pixel(x, y)) < 110;
          }
          if (!dark) {
            continue;
          }
          // Dark columns 10 to 14 and 17 to 20 make one title, as 17 - 14 is 3; a next one at 40
          // is 20 further on and starts another.
          if (x - lastDark > 6) {
            titles.append({x, x});
          } else {
            titles.last().second = x;
          }
          lastDark = x;
        }
        return titles.size() == 3;
      },
      kMenuTimeoutMs);
  if (titles.size() != 3 || title < 0 || title >= titles.size()) {
    fail(QStringLiteral("the menu bar shows %1 titles, not 3").arg(titles.size()));
    return std::nullopt;
  }
  // Taken before the click, so that the menu it opens is known by an id not seen before.
  const QSet<std::uint32_t> before = ids(menus());
  const QPoint at(bar.x() + (titles[title].first + titles[title].second) / 2,
                  bar.y() + bar.height() / 2);
  if (!desktop_.click(at)) {
    fail(desktop_.lastError());
    return std::nullopt;
  }
  std::optional<TopWindow> opened;
  (void)QTest::qWaitFor(
      [&] {
        for (const TopWindow& menu : menus()) {
          if (!before.contains(menu.id)) {
            opened = menu;
          }
        }
        return opened.has_value();
      },
      kMenuTimeoutMs);
  if (!opened) {
    fail(QStringLiteral("no menu opened under menu title %1").arg(title + 1));
  }
  return opened;
}

std::optional<TopWindow> GameUnderTest::pointAtItem(const TopWindow& menu, int index, int count) {
  // The ids are taken before the pointer moves, so a submenu that is already open does not count
  // as opened here.
  const QSet<std::uint32_t> before = ids(menus());
  if (!desktop_.moveTo(itemCentre(menu, index, count))) {
    fail(desktop_.lastError());
    return std::nullopt;
  }
  std::optional<TopWindow> opened;
  (void)QTest::qWaitFor(
      [&] {
        for (const TopWindow& m : menus()) {
          if (!before.contains(m.id)) {
            opened = m;
          }
        }
        return opened.has_value();
      },
      kMenuTimeoutMs);
  if (!opened) {
    fail(QStringLiteral("pointing at item %1 of %2 opened no submenu").arg(index + 1).arg(count));
  }
  return opened;
}

bool GameUnderTest::clickItem(const TopWindow& menu, int index, int count) {
  if (!desktop_.click(itemCentre(menu, index, count))) {
    return fail(desktop_.lastError());
  }
  // For an item that ends the menu: it succeeds only once no popup is left, so one that opens a
  // submenu would run into the timeout.
  return waitUntilMenusClosed();
}

bool GameUnderTest::waitUntilMenusClosed() {
  return QTest::qWaitFor([&] { return menus().isEmpty(); }, kMenuTimeoutMs)
             ? true
             : fail(QStringLiteral("the menus stayed open"));
}

QString GameUnderTest::copyBoxText(const QRect& box) {
  // The click gives the box the keyboard focus, without which the keys below would go elsewhere.
  if (!desktop_.click(onScreen(centre(box)))) {
    fail(desktop_.lastError());
    return {};
  }
  const QString text = desktop_.copied({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
  // Null stands for a failed copy; a string that is empty but not null is passed on as the box's
  // text.
  if (text.isNull()) {
    fail(desktop_.lastError());
  }
  // The selection goes again, as the user would leave it.
  if (!desktop_.keys({QStringLiteral("End")})) {
    fail(desktop_.lastError());
  }
  return text;
}

}  // namespace vkn::testing
