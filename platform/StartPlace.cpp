#include "StartPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ScreenFit.h"

namespace vkn {

StartPlace::StartPlace(QWidget* window, QPoint place)
    : QObject(window), window_(window), place_(place) {
  window->installEventFilter(this);
}

void StartPlace::apply(QWidget* window, QPoint place) {
  window->move(place);
  new StartPlace(window, place);
}

bool StartPlace::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Show) {
    return false;
  }
  // The native window exists by now, so the frame is known where the platform
  // knows it before the window is on the screen.
  const QScreen* screen = QGuiApplication::screenAt(place_);
  if (screen == nullptr) {
    screen = window_->screen();
  }
  if (screen != nullptr) {
    const QRect frame(place_, window_->frameGeometry().size());
    const QPoint fitted = fitInside(frame, screen->availableGeometry());
    if (fitted != window_->frameGeometry().topLeft()) {
      window_->move(fitted);
    }
  }
  window_->removeEventFilter(this);
  deleteLater();
  return false;
}

}  // namespace vkn
