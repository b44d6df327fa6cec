#pragma once

#include <QApplication>

namespace vkn {

class Desktop;

// The application object of the game. An error that escapes an event handler
// ends up here, at the edge of the event loop: its text is shown in a
// message box and the program goes on with the next event, rather than
// ending with the round in hand.
class GuardedApplication final : public QApplication {
  Q_OBJECT
 public:
  GuardedApplication(int& argc, char** argv);

  // Where the message is shown; until one is given, it goes to the standard
  // error stream. Must outlive the application or be cleared.
  void setDesktop(Desktop* desktop) { desktop_ = desktop; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void report(const QString& text);

  Desktop* desktop_ = nullptr;
};

}  // namespace vkn
