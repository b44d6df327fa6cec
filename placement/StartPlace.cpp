#include "StartPlace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstring>

#include "ScreenFit.h"

namespace vkn {

StartPlace::StartPlace(QWidget* window, QPoint place, QAbstractScrollArea* client)
    : QObject(window), window_(window), place_(place), client_(client) {
  window->installEventFilter(this);
}

StartPlace::~StartPlace() {
  if (watchingNative_) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

void StartPlace::apply(QWidget* window, QPoint place, QAbstractScrollArea* client) {
  window->move(place);
  new StartPlace(window, place, client);
}

QMargins StartPlace::frameMargins() const {
  // Asked of the native window: the widget keeps the frame it knew at the
  // window's last move, and a window manager may tell the frame later.
  if (const QWindow* native = window_->windowHandle()) {
    return toldFrame(native->frameMargins(), QGuiApplication::platformName() == "xcb");
  }
  const QRect frame = window_->frameGeometry();
  const QRect inside = window_->geometry();
  return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
          frame.bottom() - inside.bottom()};
}

bool StartPlace::underWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void StartPlace::fitToNewFrame(bool configured) {
  // A window manager may also place the window by rules of its own as it
  // frames it (a dialog over its parent): the place is asked again, a few
  // times at most, until the user first handles the window.
  const bool moved = exposed_ && window_->windowHandle() != nullptr &&
                     window_->windowHandle()->geometry() != placed_;
  if (frameMargins() != margins_ || (moved && corrections_ < 5)) {
    corrections_ += moved ? 1 : 0;
    fit();
  } else if (configured && exposed_ && !margins_.isNull() && !moved) {
    // Framed, and the window system says it is in place: from now on the
    // window's place is the user's.
    deleteLater();
  }
}

bool StartPlace::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  // An X property of the window changed: among them the frame's extents,
  // which Qt reads again when next asked, once it has handled this event.
  constexpr std::uint8_t kPropertyNotify = 28;
  constexpr std::uint8_t kConfigureNotify = 22;
  if (eventType != "xcb_generic_event_t") {
    return false;
  }
  const auto* bytes = static_cast<const unsigned char*>(message);
  std::uint32_t window = 0;
  std::memcpy(&window, bytes + 4, sizeof window);
  const std::uint8_t type = bytes[0] & 0x7f;
  if ((type == kPropertyNotify || type == kConfigureNotify) && window == nativeId_) {
    const bool configured = type == kConfigureNotify;
    QMetaObject::invokeMethod(
        this, [this, configured] { fitToNewFrame(configured); }, Qt::QueuedConnection);
  }
  return false;
}

void StartPlace::fit() {
  const QScreen* screen = QGuiApplication::screenAt(place_);
  if (screen == nullptr) {
    screen = window_->screen();
  }
  if (screen == nullptr) {
    return;
  }
  QRect area = screen->availableGeometry();
  const qreal scale = window_->devicePixelRatioF();
  if (scale != qreal(int(scale))) {
    // At a fractional scale the area's edges and the frame's size are
    // rounded to whole logical pixels, up to a pixel each way: keep clear of
    // the right and bottom edges by that much.
    area.adjust(0, 0, -2, -2);
  }
  QMargins margins = frameMargins();
  margins_ = margins;
  if (underWayland()) {
    area = waylandArea(area);
    margins = waylandFrame(margins);
  }
  QSize size = size_;
  if (client_ != nullptr) {
    const QSize room = area.size().shrunkBy(margins);
    const int bar = client_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, client_);
    bool across = size.width() > room.width();  // a horizontal scroll bar
    bool down = size.height() > room.height();  // a vertical one
    if (down && !across) {
      across = size.width() + bar > room.width();
    }
    if (across && !down) {
      down = size.height() + bar > room.height();
    }
    size += QSize(down ? bar : 0, across ? bar : 0);
    size = size.boundedTo(room).expandedTo(QSize(1, 1));
  }
  const QRect wanted(place_, size.grownBy(margins));
  const QPoint fitted = fitInside(wanted, area);
  const bool fixedSize = window_->minimumSize() == window_->maximumSize();
  QWindow* native = window_->windowHandle();
  if (!exposed_ || native == nullptr) {
    // Not on the screen yet: the widget's own calls, which place its frame.
    if (size != window_->size()) {
      if (fixedSize) {
        window_->setFixedSize(size);
      } else {
        window_->resize(size);
      }
    }
    if (fitted != window_->frameGeometry().topLeft()) {
      window_->move(fitted);
    }
    return;
  }
  // On the screen, the frame known: one request for the client area's
  // place and size, as the frame's place asks, so that no later request
  // for the one takes back the other.
  if (fixedSize && size != window_->size()) {
    window_->setFixedSize(size);
  }
  const QRect client(fitted + QPoint(margins.left(), margins.top()), size);
  placed_ = client;
  if (native->geometry() != client) {
    native->setGeometry(client);
  }
}

bool StartPlace::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::WindowStateChange:
      // The user's turn: from now on the window's place is theirs.
      if (exposed_ && watched->isWidgetType() &&
          static_cast<QWidget*>(watched)->window() == window_) {
        deleteLater();
      }
      return false;
    default:
      break;
  }
  if (watched == window_ && event->type() == QEvent::Show) {
    // The native window exists by now, so the frame is known where the
    // platform knows it before the window is on the screen.
    window_->removeEventFilter(this);
    size_ = window_->size();
    fit();
    QWindow* native = window_->windowHandle();
    if (native == nullptr) {
      deleteLater();
      return false;
    }
    if (underWayland()) {
      // The compositor places the window and may give it a size of its own
      // (a tiling one gives it the tile) as it first shows it: that stands,
      // never asked back, so the window does not change as it goes on.
      deleteLater();
      return false;
    }
    native->installEventFilter(this);
    nativeId_ = static_cast<quintptr>(native->winId());
    QCoreApplication::instance()->installNativeEventFilter(this);
    watchingNative_ = true;
  } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose &&
             window_->windowHandle()->isExposed()) {
    // On the screen: a window manager has mostly framed the window by now
    // and told the frame, so place it by the real frame. Without a window
    // manager there is no frame; the window stays as placed, and so it does
    // should a frame come later than this.
    watched->removeEventFilter(this);
    exposed_ = true;
    fit();
    QCoreApplication::instance()->installEventFilter(this);
  }
  return false;
}

QScrollArea* scrollingClient(QWidget* client, QSize size, QWidget* parent) {
  auto* scroller = new QScrollArea(parent);
  scroller->setObjectName(QStringLiteral("clientScroller"));
  // Read out as the window it fills.
  scroller->setAccessibleName(parent->windowTitle());
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroller->setWidgetResizable(false);
  client->setFixedSize(size);
  scroller->setWidget(client);
  return scroller;
}

}  // namespace vkn
