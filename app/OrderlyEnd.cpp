#include "OrderlyEnd.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#endif

namespace vkn {

namespace {

#ifdef Q_OS_UNIX
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's writing end, for the handler, which may touch nothing else.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void onSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
  errno = saved;
}
#endif

// How often a request to end is looked at again while a handler runs.
constexpr int kRecheckMs = 50;

}  // namespace

OrderlyEnd::OrderlyEnd() {
#ifdef Q_OS_UNIX
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;  // the signals then end the game as they always did
  }
  writeEnd = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &OrderlyEnd::signalled);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) {
    ::sigaction(signal, &action, nullptr);
  }
#endif
}

OrderlyEnd::~OrderlyEnd() {
#ifdef Q_OS_UNIX
  if (pipe_[1] < 0) {
    return;
  }
  for (const int signal : kSignals) {
    ::signal(signal, SIG_DFL);
  }
  writeEnd = -1;
  delete notifier_;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
#endif
}

void OrderlyEnd::signalled() {
#ifdef Q_OS_UNIX
  char bytes[16];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
#endif
  endWhenIdle();
}

void OrderlyEnd::endWhenIdle() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
  }
  // The event loop of the program is level 1; a deeper one belongs to a
  // handler that is still running (a pause, a wait for the records lock, a
  // modal window), which must finish before the program ends.
  if (QThread::currentThread()->loopLevel() <= 1) {
    QCoreApplication::quit();
    return;
  }
  QTimer::singleShot(kRecheckMs, this, &OrderlyEnd::endWhenIdle);
}

}  // namespace vkn
