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

// The pipe's writing end, for the handler, which may touch nothing else;
// the first signal that came (0: none yet); the seconds the event loop has
// to answer it.
volatile std::sig_atomic_t writeEnd = -1;
volatile std::sig_atomic_t firstSignal = 0;
volatile std::sig_atomic_t answerSeconds = 3;

[[noreturn]] void endAtOnce() {
  ::_exit(OrderlyEnd::kCutShortBase + firstSignal);
}

extern "C" void onSignal(int signal) {
  if (firstSignal != 0) {
    endAtOnce();  // asked twice: the user will not wait
  }
  const int saved = errno;
  firstSignal = signal;
  // A loop that does not read the pipe in time is stuck: the alarm ends it.
  ::alarm(static_cast<unsigned>(answerSeconds));
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
  errno = saved;
}

extern "C" void onAlarm(int) {
  endAtOnce();
}
#endif

// How often a request to end is looked at again while a handler runs.
constexpr int kRecheckMs = 50;

}  // namespace

OrderlyEnd::OrderlyEnd(std::chrono::seconds answerWithin, std::chrono::seconds finishWithin)
    : finishWithin_(finishWithin) {
#ifdef Q_OS_UNIX
  answerSeconds = static_cast<std::sig_atomic_t>(answerWithin.count());
  firstSignal = 0;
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
  struct sigaction alarmAction {};
  alarmAction.sa_handler = onAlarm;
  sigemptyset(&alarmAction.sa_mask);
  ::sigaction(SIGALRM, &alarmAction, nullptr);
#else
  (void)answerWithin;
#endif
}

OrderlyEnd::~OrderlyEnd() {
#ifdef Q_OS_UNIX
  if (pipe_[1] < 0) {
    return;
  }
  ::alarm(0);
  for (const int signal : kSignals) {
    ::signal(signal, SIG_DFL);
  }
  ::signal(SIGALRM, SIG_DFL);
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
  // The loop answered: now the orderly end itself has its time, the longest
  // it can take (a save and the last try, each waiting for the lock) and
  // more.
  ::alarm(static_cast<unsigned>(finishWithin_.count()));
#endif
  ending_ = true;
  endWhenIdle();
}

int OrderlyEnd::exec(QWidget& window) const {
  if (ending_) {
    return 0;  // asked to end while the start-up message was up
  }
  window.show();
  return QApplication::exec();
}

void OrderlyEnd::endWhenIdle() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
  }
  // The event loop of the program is level 1; a deeper one belongs to a
  // handler that is still running (a pause, a wait for the records lock, a
  // modal window), which must finish before the program ends. Before the
  // program's loop runs, the one loop is the start-up message's: quitting
  // does nothing then, and exec() ends the game instead.
  if (QThread::currentThread()->loopLevel() <= 1) {
    QCoreApplication::quit();
    return;
  }
  QTimer::singleShot(kRecheckMs, this, &OrderlyEnd::endWhenIdle);
}

}  // namespace vkn
