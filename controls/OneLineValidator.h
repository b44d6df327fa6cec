#pragma once

#include <QValidator>

namespace vkn {

// Keeps a box's text on one line: a line break (CR, LF, CR LF, the Unicode
// line and paragraph separators, vertical tab, form feed) or a tab that comes
// into the box, pasted, dropped or from an input method, becomes one space.
// Every other character stays as it came; nothing is trimmed or cut.
class OneLineValidator final : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override;
};

}  // namespace vkn
