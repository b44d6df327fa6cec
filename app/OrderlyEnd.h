#pragma once

#include <QObject>
#include <chrono>

class QSocketNotifier;
class QWidget;

namespace vkn {

// Ends the game the orderly way on SIGTERM, SIGINT and SIGHUP (a desktop
// logging out, Ctrl+C, a closed terminal), as closing the window does: the
// signal handler only writes a byte to a pipe; the event loop reads it and
// quits once no handler of the game is running, so a round being booked is
// booked and the unbooked rounds get their last try. A message box or
// the records window open at that moment is closed first, as the user would
// close it, so that the handler waiting on it can go on. One per process;
// on Windows it does nothing.
//
// A signal taken up before the game's own event loop runs (while the
// start-up message about the records file is up) ends the game there: exec()
// then returns at once, the main window never shown.
//
// A game that cannot end so is ended at once, with exit status
// kCutShortBase + the number of the first signal (143 for SIGTERM, 130 for
// SIGINT, 129 for SIGHUP), as a shell reports a process a signal ended: when
// a second of these signals comes, when the event loop has not taken up the
// first within `answerWithin` (it is stuck), or when the orderly end has not
// finished within `finishWithin` after that. Rounds not booked by then are
// lost.
class OrderlyEnd final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCutShortBase = 128;
  static constexpr std::chrono::seconds kAnswerWithin{3};
  // A save waiting for the lock, then the last try waiting as long.
  static constexpr std::chrono::seconds kFinishWithin{20};

  explicit OrderlyEnd(std::chrono::seconds answerWithin = kAnswerWithin,
                      std::chrono::seconds finishWithin = kFinishWithin);
  ~OrderlyEnd() override;
  OrderlyEnd(const OrderlyEnd&) = delete;
  OrderlyEnd& operator=(const OrderlyEnd&) = delete;

  // Shows the window and runs the event loop until the game ends; its exit
  // code. An end already asked for ends the game at once, with code 0.
  int exec(QWidget& window) const;

 private:
  void signalled();
  void endWhenIdle();

  QSocketNotifier* notifier_ = nullptr;
  int pipe_[2] = {-1, -1};
  std::chrono::seconds finishWithin_;
  bool ending_ = false;  // a signal has been taken up
};

}  // namespace vkn
