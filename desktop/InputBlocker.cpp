#include "InputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

namespace vkn {

InputBlocker::InputBlocker() {
  qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
  qApp->removeEventFilter(this);
  for (const auto& window : closeRequests_) {
    if (window) {
      QMetaObject::invokeMethod(window.data(), &QWidget::close, Qt::QueuedConnection);
    }
  }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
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

}  // namespace vkn
