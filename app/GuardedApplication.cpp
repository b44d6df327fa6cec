#include "GuardedApplication.h"

#include <cstdio>
#include <exception>

#include "Platform.h"

namespace vkn {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    report(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    report(QStringLiteral("unknown error"));
  }
  return false;
}

void GuardedApplication::report(const QString& text) {
  if (platform_) {
    platform_->showMessage(activeWindow(), text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(text));
  }
}

}  // namespace vkn
