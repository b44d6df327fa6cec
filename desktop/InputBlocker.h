#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vkn {

// While alive, keeps every mouse, key and wheel event of the application from
// its windows and holds back requests to close a window, so that a blocking
// step of the game runs undisturbed while the event loop keeps painting.
// Held-back closes are posted again when the blocker goes.
//
// A key the user presses still reaches the application's event filters
// installed before the blocker: a screen reader's bridge among them hands it
// to the screen reader (Qt's AT-SPI bridge does, and keeps the key), so the
// screen reader's own keys work meanwhile. The key is stopped where it would
// reach a window, and so is the bridge's copy of a key the screen reader did
// not want, also when the copy comes after the blocker has gone.
class InputBlocker final : public QObject {
  Q_OBJECT
 public:
  InputBlocker();
  ~InputBlocker() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where the user's keys are stopped: on their receivers, after every
  // filter of the application.
  class KeyStop final : public QObject {
   public:
    bool eventFilter(QObject* watched, QEvent* event) override;
    int stopped = 0;
  };

  QList<QPointer<QWidget>> closeRequests_;
  KeyStop stop_;
  QList<QPointer<QObject>> stopping_;
  int handedOn_ = 0;  // the user's keys let on to the filters before this one
  int copies_ = 0;    // keys the program sent meanwhile, dropped
};

}  // namespace vkn
