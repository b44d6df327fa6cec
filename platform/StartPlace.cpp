/*
 * Places a window in two passes driven by event filters. The object first listens on the widget,
 * and its Show event records the window's size and runs the first fit. It then moves its filter to
 * the native window, whose first exposed Expose event runs the fit again with the frame known by
 * then. After that it deletes itself, as it does when there is no native window.
 */
#include "StartPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include "ScreenFit.h"

namespace vkn {

StartPlace::StartPlace(QWidget* window, QPoint place, QAbstractScrollArea* client)
    : QObject(window), window_(window), place_(place), client_(client) {
  window->installEventFilter(this);
}

void StartPlace::apply(QWidget* window, QPoint place, QAbstractScrollArea* client) {
  window->move(place);
  // The window is the parent, so it destroys this object if it goes before the second pass.
  new StartPlace(window, place, client);
}

void StartPlace::fit() {
  // Null when the place lies on no screen; the window's own screen then stands in.
  const QScreen* screen = QGuiApplication::screenAt(place_);
  if (screen == nullptr) {
    screen = window_->screen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->availableGeometry();
  const QRect frame = window_->frameGeometry();
  const QRect inside = window_->geometry();
  const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                         frame.right() - inside.right(), frame.bottom() - inside.bottom());
  // Starts from the size at first show, not the current one, so a second pass does not build on
  // the first pass's shrinking.
  QSize size = size_;
  if (client_ != nullptr) {
    const QSize room = area.size().shrunkBy(margins);
    const int bar = client_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, client_);
    bool across = size.width() > room.width();  // a horizontal scroll bar
    bool down = size.height() > room.height();  // a vertical one
    // One scroll bar takes room from the other direction and may force the second. With room
    // 800x600, a bar of 16 and a size of 790x700, 790 + 16 exceeds 800, so both bars are counted
    // and 806x716 is cut to 800x600.
    if (down && !across) {
      across = size.width() + bar > room.width();
    }
    if (across && !down) {
      down = size.height() + bar > room.height();
    }
    size += QSize(down ? bar : 0, across ? bar : 0);
    size = size.boundedTo(room).expandedTo(QSize(1, 1));
    if (size != window_->size()) {
      // A fixed-size window ignores a plain resize beyond its limits, so the limits move with it.
      if (window_->minimumSize() == window_->maximumSize()) {
        window_->setFixedSize(size);
      } else {
        window_->resize(size);
      }
    }
  }
  const QRect wanted(place_, size.grownBy(margins));
  const QPoint fitted = fitInside(wanted, area);
  if (fitted != window_->frameGeometry().topLeft()) {
    window_->move(fitted);
  }
}

bool StartPlace::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show) {
    // The native window exists by now, so the frame is known where the
    // platform knows it before the window is on the screen.
    window_->removeEventFilter(this);
    size_ = window_->size();
    fit();
    if (QWindow* native = window_->windowHandle()) {
      native->installEventFilter(this);
    } else {
      deleteLater();
    }
  } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose &&
             window_->windowHandle()->isExposed()) {
    // On the screen: a window manager has framed the window by now and told
    // the frame (_NET_FRAME_EXTENTS under X), so place it by the real frame.
    watched->removeEventFilter(this);
    fit();
    deleteLater();
  }
  return false;
}

QScrollArea* scrollingClient(QWidget* client, QSize size, QWidget* parent) {
  auto* scroller = new QScrollArea(parent);
  scroller->setObjectName(QStringLiteral("clientScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The scroll area leaves the client at its fixed size instead of stretching it to the viewport.
  scroller->setWidgetResizable(false);
  client->setFixedSize(size);
  scroller->setWidget(client);
  return scroller;
}

}  // namespace vkn
