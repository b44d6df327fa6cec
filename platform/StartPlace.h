#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace vkn {

// Puts a top-level window at its place on the screen at start: there at once,
// and, as it is about to be shown for the first time, moved (never resized)
// as far as needed for it to lie inside the available area of the screen it
// is on, frame included where the platform knows the frame by then. On a
// screen it fits, it stays where it was put.
class StartPlace final : public QObject {
  Q_OBJECT
 public:
  static void apply(QWidget* window, QPoint place);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StartPlace(QWidget* window, QPoint place);

  QWidget* window_;
  QPoint place_;
};

}  // namespace vkn
