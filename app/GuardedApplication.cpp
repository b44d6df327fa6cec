#include "GuardedApplication.h"

#include <cstdio>
#include <exception>

#include "Desktop.h"

namespace vkn {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    // The game's own messages are UTF-8, as its sources are (on Windows the
    // local 8-bit encoding is an ANSI code page instead).
    report(QString::fromUtf8(error.what()));
  } catch (...) {
    report(QStringLiteral("unknown error"));
  }
  return false;
}

void GuardedApplication::report(const QString& text) {
  if (desktop_) {
    desktop_->showMessage(activeWindow(), text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(text));
  }
}

}  // namespace vkn
