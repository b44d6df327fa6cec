#pragma once

#include <QObject>

class QSocketNotifier;

namespace vkn {

// Ends the game the orderly way on SIGTERM, SIGINT and SIGHUP (a desktop
// logging out, Ctrl+C, a closed terminal), as closing the window does: the
// signal handler only writes a byte to a pipe; the event loop reads it and
// quits once no handler of the game is running, so a round being booked is
// booked and the rounds still pending get their last try. A message box or
// the records window open at that moment is closed first, as the user would
// close it, so that the handler waiting on it can go on. One per process;
// on Windows it does nothing.
class OrderlyEnd final : public QObject {
  Q_OBJECT
 public:
  OrderlyEnd();
  ~OrderlyEnd() override;
  OrderlyEnd(const OrderlyEnd&) = delete;
  OrderlyEnd& operator=(const OrderlyEnd&) = delete;

 private:
  void signalled();
  void endWhenIdle();

  QSocketNotifier* notifier_ = nullptr;
  int pipe_[2] = {-1, -1};
};

}  // namespace vkn
