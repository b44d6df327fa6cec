#pragma once

#include <QAccessible>
#include <QString>

namespace vkn::accessibility {

// Which piece of a one-line text a client asks for: the one before the piece
// at the offset, the one at it, or the one after it.
enum class Piece { Before, At, After };

// The character, word, sentence or line of text at, before or after offset,
// with its bounds in start and end. Every offset and boundary type is
// answered, in a number of steps bounded by the text's length: an offset out
// of range gives an empty text and -1, -1. Offset -1 stands for the text's
// end. At the end the last word, sentence or line is "at" the offset, and no
// character is. The whole text is one line.
QString textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                  Piece piece, int* start, int* end);

// The text from start to end, both clamped to it; end -1 is the text's end.
QString textRange(const QString& text, int start, int end);

// The run of attributes at offset: one, over the whole text, and none
// outside it (-1, -1).
void attributeRun(const QString& text, int offset, int* start, int* end);

}  // namespace vkn::accessibility
