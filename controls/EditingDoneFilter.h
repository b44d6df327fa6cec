#pragma once

#include <QObject>

class QWidget;

namespace vkn {

// Raises EditingDone of the NameEdit that is the focused control of a watched
// control's window when a mouse button is pressed or double-clicked on the
// watched control. Meant for the controls that cannot take the focus (pictures,
// labels): the box keeps the focus, so every press raises it again. The
// event then goes on to the control, after the box's handler has finished.
class EditingDoneFilter : public QObject {
  Q_OBJECT
 public:
  explicit EditingDoneFilter(QObject* parent = nullptr);

  // Starts watching control until it or this filter is destroyed.
  void watch(QWidget* control);

  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vkn
