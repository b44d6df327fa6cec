#pragma once

#include <QLineEdit>

namespace vkn {

// A one-line text box that raises EditingDone when the user has finished
// editing, on exactly these occasions:
//
// 1. Enter or Return is pressed in the box, whether or not the text changed.
//    It is the key press that counts: the release of the Enter that closes a
//    message box opened by the handler lands in the box and must not raise the
//    event again. Auto-repeated presses of a held key do not count.
// 2. The keyboard focus leaves the box for another control of the same window
//    while that window is active. Losing the activation (another window, or a
//    modal message box, comes to the front) and opening a popup menu or the
//    menu bar do not count.
// 3. A mouse press or double-click on a watched control that cannot take the
//    focus, while the box is the window's focused control (EditingDoneFilter).
//
// Typing and changes of the text by the program raise nothing, and while a
// handler of EditingDone runs the box raises nothing more.
class NameEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit NameEdit(QWidget* parent = nullptr);

 signals:
  void EditingDone();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class EditingDoneFilter;
  void raiseEditingDone();

  bool raising_ = false;
};

}  // namespace vkn
