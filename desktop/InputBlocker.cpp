#include "InputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

namespace vkn {

namespace {

bool isKey(const QEvent* event) {
  return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// After a blocker: drops the copies of keys the user pressed during the
// block that a screen reader's bridge gives back later (a screen reader may
// answer after the block has ended), up to the number still owed, and goes
// at the user's next key or click, from which on a copy may be of a key
// pressed after the block.
class LateKeyCopies final : public QObject {
 public:
  explicit LateKeyCopies(int owed) : QObject(qApp), owed_(owed) { qApp->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || (isKey(event) && event->spontaneous())) {
      finish();
      return false;
    }
    if (!isKey(event)) {
      return false;
    }
    if (--owed_ <= 0) {
      finish();
    }
    return true;
  }

 private:
  void finish() {
    qApp->removeEventFilter(this);
    deleteLater();
  }
  int owed_;
};

}  // namespace

InputBlocker::InputBlocker() {
  qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
  qApp->removeEventFilter(this);
  for (const auto& receiver : stopping_) {
    if (receiver) {
      receiver->removeEventFilter(&stop_);
    }
  }
  // Each key handed on comes back as a copy, or is stopped at its receiver,
  // or was the screen reader's.
  const int owed = handedOn_ - stop_.stopped - copies_;
  if (owed > 0) {
    new LateKeyCopies(owed);
  }
  for (const auto& window : closeRequests_) {
    if (window) {
      QMetaObject::invokeMethod(window.data(), &QWidget::close, Qt::QueuedConnection);
    }
  }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (event->spontaneous()) {
        // The user's key: on to the filters before this one (the filters of
        // the application run newest first), and stopped at the receiver.
        if (!stopping_.contains(watched)) {
          stopping_.append(watched);
          watched->installEventFilter(&stop_);
        }
        ++handedOn_;
        return false;
      }
      ++copies_;
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
      return true;
    case QEvent::Close:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
        if (!closeRequests_.contains(widget)) {
          closeRequests_.append(widget);
        }
        event->ignore();
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool InputBlocker::KeyStop::eventFilter(QObject*, QEvent* event) {
  if (isKey(event)) {
    ++stopped;
    return true;
  }
  return false;
}

}  // namespace vkn
