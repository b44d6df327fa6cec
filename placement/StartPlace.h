#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace vkn {

// Puts a top-level window at its place on the screen at start: its frame's
// top-left corner at `place` when the whole frame fits there inside the
// available area of the screen; otherwise moved just far enough, the title
// bar never outside the area. A window whose client area scrolls (`client`)
// and that does not fit the area even so is made as small as the area, with
// room for the scroll bar it then needs; one that fits keeps its size.
//
// The window is placed as it is about to be shown, by the frame the platform
// knows then, and placed again once it is on the screen and again once the
// window manager has told the frame's size, which under X it does only once
// it has framed the window (_NET_FRAME_EXTENTS, sometimes only after the
// window is first shown).
class StartPlace final : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  static void apply(QWidget* window, QPoint place, QAbstractScrollArea* client = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  StartPlace(QWidget* window, QPoint place, QAbstractScrollArea* client);
  ~StartPlace() override;
  QMargins frameMargins() const;
  static bool underWayland();
  void fit();
  // Places the window again if its frame has changed since it was placed,
  // or the window is elsewhere (a few times); done for good once the window
  // system has told (`configured`) that the framed window is in place.
  void fitToNewFrame(bool configured);

  QWidget* window_;
  QPoint place_;
  QAbstractScrollArea* client_;
  QSize size_;        // the window's own size, taken as it is first shown
  QMargins margins_;  // the frame by which the window was placed last
  quintptr nativeId_ = 0;
  bool watchingNative_ = false;
  bool exposed_ = false;
  QRect placed_;  // where the client area was asked to go last
  int corrections_ = 0;
};

// A window's client area of fixed size in a scroll area, for the window to
// hold in its place: the client area lies at the scroll area's top-left
// corner with nothing around it, and scroll bars appear only when the window
// is smaller than the client area. The scroll area itself takes no focus; a
// control that takes the focus is scrolled into view. Its accessible name is
// the parent window's title, which must be set by then.
QScrollArea* scrollingClient(QWidget* client, QSize size, QWidget* parent);

}  // namespace vkn
