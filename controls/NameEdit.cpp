#include "NameEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

#include "KeyHistory.h"
#include "OneLineValidator.h"

namespace vkn {

namespace {

bool isEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

NameEdit::NameEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new OneLineValidator(this));
  (void)KeyHistory::instance();  // watching the keys from now on
}

void NameEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  // Only a real press counts: not a repeat of a held Enter, flagged or not,
  // nor a press while the key is still down from a press elsewhere (the
  // Enter that closed a message box).
  if (isEnter(event) && !KeyHistory::instance().isRepeat(*event)) {
    enterPressed_ = true;
  }
}

void NameEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  if (!isEnter(event) || event->isAutoRepeat() || !enterPressed_) {
    return;
  }
  enterPressed_ = false;
  raiseEditingDone();
}

void NameEdit::focusOutEvent(QFocusEvent* event) {
  // A release that comes back after the focus went away finishes nothing.
  enterPressed_ = false;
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
