#pragma once

#include <QObject>
#include <QPoint>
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
// knows then, and placed again once it is on the screen: a window manager
// tells the frame's size only once it has framed the window.
class StartPlace final : public QObject {
  Q_OBJECT
 public:
  static void apply(QWidget* window, QPoint place, QAbstractScrollArea* client = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StartPlace(QWidget* window, QPoint place, QAbstractScrollArea* client);
  void fit();

  QWidget* window_;
  QPoint place_;
  QAbstractScrollArea* client_;
  QSize size_;  // the window's own size, taken as it is first shown
};

// A window's client area of fixed size in a scroll area, for the window to
// hold in its place: the client area lies at the scroll area's top-left
// corner with nothing around it, and scroll bars appear only when the window
// is smaller than the client area. The scroll area itself takes no focus; a
// control that takes the focus is scrolled into view.
QScrollArea* scrollingClient(QWidget* client, QSize size, QWidget* parent);

}  // namespace vkn
