/*
 * Rewrites the text in place and answers Acceptable whatever comes in, so no typing or pasting is
 * ever refused.
 */
#include "OneLineValidator.h"

#include <algorithm>

namespace vkn {

namespace {

bool breaksTheLine(QChar c) {
  switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:  // next line
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
      return true;
    default:
      return false;
  }
}

}  // namespace

QValidator::State OneLineValidator::validate(QString& input, int& pos) const {
  if (std::none_of(input.cbegin(), input.cend(), breaksTheLine)) {
    return Acceptable;
  }
  QString oneLine;
  oneLine.reserve(input.size());
  int newPos = pos;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QChar c = input.at(i);
    // CR LF is one line break, so one space.
    if (c == u'\r' && i + 1 < input.size() && input.at(i + 1) == u'\n') {
      // The dropped CR shortens the text before the caret by one: "a\r\nb" with pos 3 becomes "a
      // b" with pos 2, still just before the b.
      if (i < pos) {
        --newPos;
      }
      continue;
    }
    oneLine.append(breaksTheLine(c) ? QChar(u' ') : c);
  }
  input = oneLine;
  pos = newPos;
  return Acceptable;
}

}  // namespace vkn
