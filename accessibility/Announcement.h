#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace vkn {

// Words for a screen reader to say of its own accord, such as the moves of a
// round: an object only assistive technology sees (no widget, no place on
// screen, no child of anything), with the role of a notification. say()
// shows it with its words, and a screen reader speaks a notification as it
// is shown (Orca does, in its default settings). Each announcement takes an
// object of its own: a client keeps what it read of an object (Orca 48 read
// a second announcement by the first one's words).
class Announcement final : public QAccessibleInterface {
 public:
  // owner: the widget the words are about; the announcement belongs to its
  // window.
  explicit Announcement(QWidget* owner);

  void say(const QString& words);

  // QAccessibleInterface
  bool isValid() const override { return !owner_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override;

 private:
  QPointer<QWidget> owner_;
  QString words_;
};

}  // namespace vkn
