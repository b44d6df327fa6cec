#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vkn {

// While alive, swallows every mouse, key and wheel event of the application and
// holds back requests to close a window, so that a blocking step of the game
// runs undisturbed while the event loop keeps painting. Held-back closes are
// posted again when the blocker goes.
class InputBlocker final : public QObject {
  Q_OBJECT
 public:
  InputBlocker();
  ~InputBlocker() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QPointer<QWidget>> closeRequests_;
};

}  // namespace vkn
