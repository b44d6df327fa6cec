#pragma once

#include <QMessageBox>

class QLabel;

namespace vkn {

// The desktop's message box with one OK button, for a plain text that may
// hold a word wider than the box can grow (a long name without spaces): such
// a word goes on over as many lines as it needs instead of being cut at the
// box's edge. Text that fits is laid out as any message box lays it out, and
// the text itself is left as given: plain, whole, and read out whole. The
// repeats of a held key do not reach it (KeyHistory).
class MessageBox final : public QMessageBox {
  Q_OBJECT
 public:
  MessageBox(QWidget* parent, const QString& title, const QString& text);

 protected:
  bool event(QEvent* event) override;

 private:
  QLabel* textLabel() const;
  // Lets the label's text break inside a word; false when it did already or
  // cannot.
  static bool breakAnywhere(QLabel* label);
  void breakLongWords();
};

}  // namespace vkn
