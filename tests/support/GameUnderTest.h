#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <optional>

#include "XDesktop.h"

namespace vkn::testing {

// The game's program running in its own process on the test's X server,
// with what a user sees of it and does to it. Every call that waits gives up
// after a few seconds; a false or empty result leaves the reason in why().
class GameUnderTest {
 public:
  static constexpr const char* kCaption = "ВельмоКрестикиНолики";
  static constexpr const char* kRecordsCaption = "Таблица рекордов";
  // The client area below the menu bar, and where the controls are in it.
  static constexpr QSize kClientSize{400, 581};
  static constexpr QPoint kStartPlace{452, 72};
  static constexpr QRect kBoard{50, 20, 300, 300};
  static constexpr QRect kScoreBox{160, 410, 80, 25};
  static constexpr QRect kPlayer1Box{50, 410, 100, 25};
  static constexpr QRect kPlayer2Box{250, 410, 100, 25};
  static constexpr QRect kImage1{50, 455, 100, 100};
  static constexpr QRect kImage2{250, 455, 100, 100};
  static constexpr QRect kTrophyButton{175, 480, 50, 50};

  explicit GameUnderTest(XDesktop& desktop) : desktop_(desktop) {}
  ~GameUnderTest();
  GameUnderTest(const GameUnderTest&) = delete;
  GameUnderTest& operator=(const GameUnderTest&) = delete;

  // Starts program in folder and waits for its main window. When the
  // environment variable VKN_E2E_LAUNCHER holds a command (e.g.
  // "wine-run.sh --dlls …"), that command starts the program.
  bool start(const QString& program, const QString& folder);
  // Waits for the process to end; its exit code, or nullopt when it is still
  // running, crashed or could not be waited for.
  std::optional<int> waitForExit(int timeoutMs = 60000);
  bool running() const { return process_.state() != QProcess::NotRunning; }
  void kill();
  // Everything the program has printed so far.
  QString output();

  const TopWindow& mainWindow() const { return main_; }
  // Whether the program put a window of its own at `place`; if not, why
  // not. On X11 (no window manager) the window itself is there. A program
  // run through a launcher is a Windows one: it places the window's frame,
  // and Wine shows the window without the title bar and borders that it
  // leaves to a window manager (there is none here), so the X window lies a
  // title bar's height lower, within a border's width across.
  bool placedAt(const TopWindow& window, QPoint place, QString* why) const;
  int menuBarHeight() const { return main_.geometry.height() - kClientSize.height(); }
  // A point or area of the client area, on the screen.
  QPoint onScreen(QPoint client) const;
  QRect onScreen(const QRect& client) const { return {onScreen(client.topLeft()), client.size()}; }
  QImage grabClient(const QRect& client) const { return desktop_.grab(onScreen(client)); }
  QImage grabWindow(const TopWindow& window) const { return desktop_.grab(window.geometry); }

  // The board: a click in the middle of a cell, and its picture.
  bool clickCell(int cell);
  QImage grabBoard() const { return grabClient(kBoard); }

  // The program's other windows, when they are up.
  std::optional<TopWindow> messageBox() const;
  std::optional<TopWindow> recordsWindow() const;
  std::optional<TopWindow> waitForMessageBox(int timeoutMs = 60000);
  std::optional<TopWindow> waitForRecordsWindow(int timeoutMs = 60000);
  // Waits until a window is no longer on the screen.
  bool waitUntilGone(const TopWindow& window, int timeoutMs = 60000);
  // The area of a window over the board, in board coordinates.
  QRect overBoard(const TopWindow& window) const;

  // The menu, with the mouse: opens the menu bar's title number `title`
  // (0 "Программа", 1 "Настройки", 2 "Справка"); then points at or clicks
  // item `index` of the `count` items of the menu that opened last.
  std::optional<TopWindow> openMenu(int title);
  std::optional<TopWindow> pointAtItem(const TopWindow& menu, int index, int count);
  bool clickItem(const TopWindow& menu, int index, int count);
  bool waitUntilMenusClosed();

  // The text of an edit box, as a user copies it: a click into it, select
  // all, copy, and End to drop the selection. Clicking moves the keyboard
  // focus there.
  QString copyBoxText(const QRect& box);

  QString why() const { return why_; }

 private:
  QList<TopWindow> ownWindows() const { return desktop_.windows(process_.processId()); }
  QList<TopWindow> menus() const;
  bool fail(const QString& reason);

  XDesktop& desktop_;
  QProcess process_;
  QString output_;
  TopWindow main_;
  bool launched_ = false;
  QString why_;
};

}  // namespace vkn::testing
