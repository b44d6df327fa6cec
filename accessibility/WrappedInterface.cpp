/*
 * Forwards accessibility requests to an interface made by Qt, so that a subclass overrides just
 * the answers it changes. The wrapper holds that interface by its registered id, looks it up
 * through qt() on each call and deletes it at its own end.
 */
#include "WrappedInterface.h"

namespace vkn {

// One flag shared by all wrappers, returned by reference so that makeQt() can set and clear it.
bool& WrappedInterface::makingQt() {
  static bool making = false;
  return making;
}

WrappedInterface::WrappedInterface(QObject* object, QAccessibleInterface* qt)
    : object_(object), qt_(QAccessible::uniqueId(qt)) {}

WrappedInterface::~WrappedInterface() {
  QAccessible::deleteAccessibleInterface(qt_);
}

QAccessibleInterface* WrappedInterface::qt() const {
  return QAccessible::accessibleInterface(qt_);
}

bool WrappedInterface::isValid() const {
  // The lookup gives null once Qt's interface has been deleted; the forwarding methods below need
  // it to be present.
  return qt() && qt()->isValid();
}
QObject* WrappedInterface::object() const {
  return object_;
}
QWindow* WrappedInterface::window() const {
  return qt()->window();
}
QList<QPair<QAccessibleInterface*, QAccessible::Relation>> WrappedInterface::relations(
    QAccessible::Relation match) const {
  return qt()->relations(match);
}
QAccessibleInterface* WrappedInterface::focusChild() const {
  return qt()->focusChild();
}
QAccessibleInterface* WrappedInterface::childAt(int x, int y) const {
  return qt()->childAt(x, y);
}
QAccessibleInterface* WrappedInterface::parent() const {
  return qt()->parent();
}
QAccessibleInterface* WrappedInterface::child(int index) const {
  return qt()->child(index);
}
int WrappedInterface::childCount() const {
  return qt()->childCount();
}
int WrappedInterface::indexOfChild(const QAccessibleInterface* child) const {
  return qt()->indexOfChild(child);
}
QString WrappedInterface::text(QAccessible::Text t) const {
  return qt()->text(t);
}
void WrappedInterface::setText(QAccessible::Text t, const QString& text) {
  qt()->setText(t, text);
}
QRect WrappedInterface::rect() const {
  return qt()->rect();
}
QAccessible::Role WrappedInterface::role() const {
  return qt()->role();
}
QAccessible::State WrappedInterface::state() const {
  return qt()->state();
}
void* WrappedInterface::interface_cast(QAccessible::InterfaceType type) {
  return qt()->interface_cast(type);
}

}  // namespace vkn
