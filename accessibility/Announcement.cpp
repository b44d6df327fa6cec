/*
 * Keeps the latest words and offers them as the name of an object without a widget; say() stores
 * them before raising the event, so a client that reads the name in response gets the new words.
 */
#include "Announcement.h"

#include <QWindow>

#include "Accessibility.h"

namespace vkn {

Announcement::Announcement(QWidget* owner) : owner_(owner) {}

void Announcement::say(const QString& words) {
  words_ = words;
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  accessibility::announce(shown);
}

QWindow* Announcement::window() const {
  // Null too while the owner's window has no native window yet.
  return owner_ ? owner_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* Announcement::parent() const {
  return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
}

QString Announcement::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? words_ : QString();
}

QAccessible::State Announcement::state() const {
  QAccessible::State state;
  state.readOnly = true;
  return state;
}

}  // namespace vkn
