#include "QtDesktop.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <ctime>
#ifdef Q_OS_WIN
#include <windows.h>
// windows.h makes MessageBox a macro for MessageBoxW, which would rename the
// game's own MessageBox in this file and leave it undefined at link time.
#undef MessageBox
#endif

#include "InputBlocker.h"
#include "MessageBox.h"

namespace vkn {

void QtDesktop::showMessage(QWidget* parent, const QString& text) {
  MessageBox box(parent, QApplication::applicationName(), text);
  box.exec();
}

void QtDesktop::pause(int milliseconds) {
  // A local loop keeps the windows painted; the blocker drops every click and
  // key made meanwhile, so none of them is played once the pause is over.
  InputBlocker blocker;
  QEventLoop loop;
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::AllEvents);
}

std::uint32_t QtDesktop::tickCount() {
#ifdef Q_OS_WIN
  return static_cast<std::uint32_t>(GetTickCount());
#else
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
#endif
}

}  // namespace vkn
