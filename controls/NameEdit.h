#pragma once

#include <QLineEdit>

namespace vkn {

// A one-line text box that raises EditingDone when the user has finished
// editing, on exactly these occasions:
//
// 1. Enter or Return is released in the box, whether or not the text changed.
//    Only a release whose real press the box received counts. A press is
//    judged by the key's own history (KeyHistory), not by Qt's repeat flag
//    alone: a press that follows the key's release within the repeat
//    interval is a repeat, and so is a press while the key is still down
//    from a press elsewhere. So the Enter that closed a message box, held or
//    not, does nothing in the box, and a held Enter raises the event once.
// 2. The keyboard focus leaves the box for another control of the same window
//    while that window is active. Losing the activation (another window, or a
//    modal message box, comes to the front) and opening a popup menu or the
//    menu bar do not count.
// 3. A mouse press or double-click on a watched control that cannot take the
//    focus, while the box is the window's focused control (EditingDoneFilter).
//
// Typing and changes of the text by the program raise nothing, and while a
// handler of EditingDone runs the box raises nothing more.
//
// A name is one line: a line break or tab that comes into the box (pasted,
// dropped) becomes a space as it arrives (OneLineValidator).
class NameEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit NameEdit(QWidget* parent = nullptr);

 signals:
  void EditingDone();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class EditingDoneFilter;
  void raiseEditingDone();

  bool raising_ = false;
  bool enterPressed_ = false;  // the box has the press of the Enter now down
};

}  // namespace vkn
