#include "MessageBox.h"

#include "KeyHistory.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QTextOption>

namespace vkn {

// QMessageBox words its text to fit a width it chooses from the screen, but
// breaks lines only between words: a longer word runs past the box's edge and
// is cut. Its label lays a selectable text out in a document; once the box
// has sized itself, that document is told to break a word anywhere when it
// must, and the box grows by the lines this adds.

MessageBox::MessageBox(QWidget* parent, const QString& title, const QString& text)
    : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByMouse);
  // A key held down since before the box came up (the Enter that finished a
  // name, or closed the previous message) does not close it.
  KeyHistory::instance().ignoreRepeatsIn(this);
}

bool MessageBox::event(QEvent* event) {
  // QMessageBox sizes itself afresh now and then (on showing, on layout
  // requests), each time for lines broken between words only.
  const bool result = QMessageBox::event(event);
  breakLongWords();
  return result;
}

QLabel* MessageBox::textLabel() const {
  return findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

bool MessageBox::breakAnywhere(QLabel* label) {
  // Lays the text out now, so the label keeps the option set below.
  (void)label->heightForWidth(label->width());
  QTextDocument* document = label->findChild<QTextDocument*>();
  if (document == nullptr) {
    return false;
  }
  QTextOption option = document->defaultTextOption();
  if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere) {
    return false;
  }
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document->setDefaultTextOption(option);
  return true;
}

void MessageBox::breakLongWords() {
  QLabel* label = textLabel();
  // A text the box shows on unbroken lines fits as it is.
  if (!isVisible() || label == nullptr || !label->wordWrap() || !breakAnywhere(label)) {
    return;
  }
  label->updateGeometry();
  if (layout() != nullptr && layout()->hasHeightForWidth()) {
    setFixedHeight(layout()->totalHeightForWidth(width()));
  }
}

}  // namespace vkn
