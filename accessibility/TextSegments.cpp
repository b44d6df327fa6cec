#include "TextSegments.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace vkn::accessibility {

namespace {

// The offsets where pieces of the kind begin, and the text's end.
QList<int> boundaries(const QString& text, QAccessible::TextBoundaryType boundary) {
  QTextBoundaryFinder::BoundaryType type;
  switch (boundary) {
    case QAccessible::CharBoundary:
      type = QTextBoundaryFinder::Grapheme;
      break;
    case QAccessible::WordBoundary:
      type = QTextBoundaryFinder::Word;
      break;
    case QAccessible::SentenceBoundary:
      type = QTextBoundaryFinder::Sentence;
      break;
    default:
      return {0, static_cast<int>(text.size())};
  }
  QList<int> found{0};
  QTextBoundaryFinder finder(type, text);
  // Each step moves forward; the count bounds the walk whatever the finder does.
  for (qsizetype step = 0; step <= text.size(); ++step) {
    const qsizetype next = finder.toNextBoundary();
    if (next <= found.last() || next > text.size()) {
      break;
    }
    found.append(static_cast<int>(next));
  }
  if (found.last() != text.size()) {
    found.append(static_cast<int>(text.size()));
  }
  return found;
}

}  // namespace

QString textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                  Piece piece, int* start, int* end) {
  *start = -1;
  *end = -1;
  const int length = static_cast<int>(text.size());
  if (offset == -1) {
    offset = length;
  }
  if (offset < 0 || offset > length) {
    return {};
  }
  if (length == 0) {
    *start = *end = 0;
    return {};
  }
  const QList<int> bounds = boundaries(text, boundary);
  // The piece at offset: the last one that begins at or before it; at the
  // end no character is there, but the last word, sentence or line is.
  int at = 0;
  while (at + 2 < bounds.size() && bounds[at + 1] <= offset) {
    ++at;
  }
  if (offset == length && boundary == QAccessible::CharBoundary) {
    at = static_cast<int>(bounds.size()) - 1;  // past the last character
  }
  int index = at;
  if (piece == Piece::Before) {
    index = at - 1;
  } else if (piece == Piece::After) {
    index = at + 1;
  }
  if (index < 0 || index + 1 >= bounds.size()) {
    *start = *end = index < 0 ? 0 : length;
    return {};
  }
  *start = bounds[index];
  *end = bounds[index + 1];
  return text.mid(*start, *end - *start);
}

QString textRange(const QString& text, int start, int end) {
  const int length = static_cast<int>(text.size());
  if (end < 0 || end > length) {
    end = length;
  }
  start = std::clamp(start, 0, end);
  return text.mid(start, end - start);
}

void attributeRun(const QString& text, int offset, int* start, int* end) {
  const int length = static_cast<int>(text.size());
  if (offset < 0 || offset > length) {
    *start = *end = -1;
    return;
  }
  *start = 0;
  *end = length;
}

}  // namespace vkn::accessibility
