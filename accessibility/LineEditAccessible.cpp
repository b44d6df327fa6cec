/*
 * Lets a client read and edit a line edit through Qt's text and editable-text interfaces. Reading
 * goes through readable(), which withholds the text unless the echo mode is Normal, and offsets
 * are cut to that text's length. Insertion, deletion and replacement all come down to
 * replaceText(), which builds the complete new text; replaceWhole() then applies the box's own
 * limits before setting it. Setting the value enters at replaceWhole() directly.
 */
#include "LineEditAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "TextSegments.h"

namespace vkn {

using accessibility::Piece;
using accessibility::textPiece;

LineEditAccessible::LineEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {
  addControllingSignal(QStringLiteral("textChanged(const QString&)"));
  addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* LineEditAccessible::edit() const {
  return static_cast<QLineEdit*>(widget());
}

QString LineEditAccessible::readable() const {
  return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : QString();
}

// The upper bound is the end position, one past the last character. In echo modes other than
// Normal the count is 0, so any offset becomes 0.
int LineEditAccessible::clamp(int offset) const {
  return std::clamp(offset, 0, characterCount());
}

QString LineEditAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) {
    return readable();
  }
  return QAccessibleWidget::text(t);
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text) {
  if (t == QAccessible::Value) {
    replaceWhole(text, static_cast<int>(text.size()));
    return;
  }
  QAccessibleWidget::setText(t, text);
}

QAccessible::State LineEditAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  const QLineEdit* box = edit();
  state.readOnly = box->isReadOnly();
  state.editable = !box->isReadOnly();
  state.passwordEdit = box->echoMode() != QLineEdit::Normal;
  state.selectableText = true;
  return state;
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) {
    return static_cast<QAccessibleTextInterface*>(this);
  }
  if (type == QAccessible::EditableTextInterface) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // A line edit has at most one selection, so index 0 is the only one that can exist.
  if (selectionIndex != 0 || !edit()->hasSelectedText()) {
    return;
  }
  *startOffset = static_cast<int>(edit()->selectionStart());
  *endOffset = static_cast<int>(edit()->selectionEnd());
}

int LineEditAccessible::selectionCount() const {
  return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) {
    edit()->deselect();
  }
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) {
    return;
  }
  const int start = clamp(startOffset);
  const int end = clamp(endOffset);
  // Qt takes a start and a length. A reversed range gives a negative length, which selects
  // backwards: 5 to 2 becomes start 5, length -3, with the cursor at 2.
  edit()->setSelection(start, end - start);
}

int LineEditAccessible::cursorPosition() const {
  return edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position) {
  edit()->setCursorPosition(clamp(position));
}

QString LineEditAccessible::text(int startOffset, int endOffset) const {
  return accessibility::textRange(readable(), startOffset, endOffset);
}

int LineEditAccessible::characterCount() const {
  return static_cast<int>(readable().size());
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
  // An offset of -2 asks for the cursor's place; it is resolved here because textPiece() is given
  // the text but not the cursor.
  if (offset == -2) {
    offset = cursorPosition();
  }
  return textPiece(readable(), offset, boundaryType, Piece::Before, startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
  if (offset == -2) {
    offset = cursorPosition();
  }
  return textPiece(readable(), offset, boundaryType, Piece::After, startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
  if (offset == -2) {
    offset = cursorPosition();
  }
  return textPiece(readable(), offset, boundaryType, Piece::At, startOffset, endOffset);
}

QRect LineEditAccessible::characterRect(int offset) const {
  // Measures the text as drawn, so in a masked box the places are those of the mask characters.
  const QString shown = edit()->displayText();
  if (offset < 0 || offset >= shown.size()) {
    return {};
  }
  // Where the box draws its text: inside its frame and margins, placed by
  // its alignment (the boxes are wide enough for their texts to be seen
  // whole).
  const QLineEdit* box = edit();
  const QMargins margins = box->textMargins();
  const QRect area = box->contentsRect().marginsRemoved(margins).adjusted(2, 1, -2, -1);
  const QFontMetrics metrics(box->font());
  const int width = metrics.horizontalAdvance(shown);
  int left = area.left();
  if (box->alignment() & Qt::AlignRight) {
    left = area.right() - width;
  } else if (box->alignment() & Qt::AlignHCenter) {
    // Half the free space goes on the left: an area 100 wide with a text 40 wide starts the text
    // 30 in.
    left = area.left() + (area.width() - width) / 2;
  }
  // The character starts where the text before it ends: for offset 2 in "abc" that is the width of
  // "ab".
  const QRect local(left + metrics.horizontalAdvance(shown.left(offset)),
                    area.top() + (area.height() - metrics.height()) / 2,
                    metrics.horizontalAdvance(shown.mid(offset, 1)), metrics.height());
  return {box->mapToGlobal(local.topLeft()), local.size()};
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = edit()->mapFromGlobal(point);
  // cursorPositionAt() gives a position for points beyond the box too, so those are turned away
  // first.
  if (!edit()->rect().contains(local)) {
    return -1;
  }
  return edit()->cursorPositionAt(local);
}

void LineEditAccessible::scrollToSubstring(int startIndex, int) {
  // A line edit keeps its cursor in view, so moving the cursor is what scrolls the text.
  edit()->setCursorPosition(clamp(startIndex));
}

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  if (offset == -2) {
    offset = cursorPosition();
  }
  accessibility::attributeRun(readable(), offset, startOffset, endOffset);
  return {};
}

void LineEditAccessible::deleteText(int startOffset, int endOffset) {
  replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text) {
  replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  // The offsets are clamped to the readable text, which is empty in other echo modes, so an edit
  // would land at the start of the hidden text.
  if (edit()->echoMode() != QLineEdit::Normal) {
    return;
  }
  const int start = clamp(startOffset);
  // A reversed range is reduced to an insertion at its start. Replacing 1 to 3 of "hello" with "a"
  // removes "el" and gives "halo", with the cursor at 1 + 1 = 2.
  const int end = std::max(start, clamp(endOffset));
  QString changed = edit()->text();
  changed.replace(start, end - start, text);
  replaceWhole(changed, start + static_cast<int>(text.size()));
}

// QLineEdit::setText() ignores the read-only flag and the validator, as those bind the user's
// typing, so both are applied here by hand. A refused text leaves the box as it was.
void LineEditAccessible::replaceWhole(const QString& text, int cursor) {
  QLineEdit* box = edit();
  if (box->isReadOnly() || !box->isEnabled()) {
    return;
  }
  QString accepted = text;
  if (const QValidator* validator = box->validator()) {
    int position = cursor;
    // Text that is merely incomplete passes, as it does while typing. Invalid text gets one try at
    // repair by fixup() and is checked again.
    if (validator->validate(accepted, position) == QValidator::Invalid) {
      validator->fixup(accepted);
      position = cursor;
      if (validator->validate(accepted, position) == QValidator::Invalid) {
        return;
      }
    }
  }
  // setText() would cut a text that is too long; here the whole change is refused instead.
  if (box->maxLength() < accepted.size()) {
    return;
  }
  box->setText(accepted);
  // The validator may have changed the length, so the cursor is cut to the text actually set.
  box->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(accepted.size())));
}

}  // namespace vkn
