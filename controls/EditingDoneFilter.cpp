/*
 * One filter object can serve several controls: watch() installs it, and eventFilter() looks up
 * the focus anew at each press.
 */
#include "EditingDoneFilter.h"

#include <QEvent>
#include <QWidget>

#include "NameEdit.h"

namespace vkn {

EditingDoneFilter::EditingDoneFilter(QObject* parent) : QObject(parent) {}

void EditingDoneFilter::watch(QWidget* control) {
  control->installEventFilter(this);
}

bool EditingDoneFilter::eventFilter(QObject* watched, QEvent* event) {
  // Qt delivers the second press of a double click as MouseButtonDblClick, so testing
  // MouseButtonPress alone would miss it.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    if (auto* control = qobject_cast<QWidget*>(watched)) {
      if (auto* edit = qobject_cast<NameEdit*>(control->window()->focusWidget())) {
        edit->raiseEditingDone();
      }
    }
  }
  return false;
}

}  // namespace vkn
