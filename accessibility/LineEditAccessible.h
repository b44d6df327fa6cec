#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace vkn {

// A one-line text box (the score box, the name boxes) for assistive
// technology, in place of Qt's own: every text request is answered, whatever
// its offset or boundary type (Qt 6.4's own boundary code never returns for a
// word or sentence at the text's end, which froze the game); the text's
// attributes are one run over the whole text (Qt's own gave an empty run at
// each offset, and Orca, which splits what it speaks by these runs, dropped
// the last character).
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* edit);

  // QAccessibleInterface
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  QLineEdit* edit() const;
  // The text as a client may read it: none for a hidden (password) text.
  QString readable() const;
  // Offsets a client hands in, clamped to the text.
  int clamp(int offset) const;
  // Sets the text as typing would: not in a read-only box, and only a text
  // the box's validator lets in.
  void replaceWhole(const QString& text, int cursor);
};

}  // namespace vkn
