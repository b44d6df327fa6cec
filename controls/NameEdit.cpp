#include "NameEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace vkn {

NameEdit::NameEdit(QWidget* parent) : QLineEdit(parent) {}

void NameEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !event->isAutoRepeat()) {
    raiseEditingDone();
  }
}

void NameEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:  // the window lost the activation
    case Qt::PopupFocusReason:         // a popup menu opened over the box
    case Qt::MenuBarFocusReason:       // the menu bar took the keyboard for a while
      return;
    default:
      break;
  }
  // Qt has already moved the focus when it tells the box.
  const QWidget* next = QApplication::focusWidget();
  if (next != nullptr && next != this && next->window() == window() && window()->isActiveWindow()) {
    raiseEditingDone();
  }
}

void NameEdit::raiseEditingDone() {
  if (raising_) {
    return;
  }
  const QPointer<NameEdit> self(this);
  raising_ = true;
  emit EditingDone();
  if (self) {
    raising_ = false;
  }
}

}  // namespace vkn
