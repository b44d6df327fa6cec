#pragma once

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariant>

namespace vkn::atspi {

// One request of an AT-SPI client to one of the game's objects, as the
// screen in front of Qt's bridge (AtSpiScreen.h) has checked it: the object
// exists and has the interface asked for, and the arguments have the types
// the method takes. The answer goes back through it.
class Request {
 public:
  Request(QAccessibleInterface* object, const QDBusMessage& message,
          const QDBusConnection& connection);

  QAccessibleInterface* object() const { return object_; }
  const QDBusMessage& message() const { return message_; }
  const QDBusConnection& connection() const { return connection_; }

  int integer(int index) const;
  uint unsignedInteger(int index) const;
  QString string(int index) const;

  void reply(const QVariantList& values = {}) const;
  void fail(QDBusError::ErrorType type, const QString& why) const;
  // The reference of an object as AT-SPI gives it (bus name and path); the
  // null object's for none.
  QVariant reference(QAccessibleInterface* target) const;

 private:
  QAccessibleInterface* object_;
  QDBusMessage message_;
  QDBusConnection connection_;
};

// The object path of an interface on the bus: the application's is the
// root, an invalid or missing one the null path.
QString pathOf(QAccessibleInterface* target);

// Coordinates a client may give, AT-SPI's coordinate types; false for any
// other type.
bool toScreen(QAccessibleInterface* object, uint type, QPoint* point);
bool fromScreen(QAccessibleInterface* object, uint type, QRect* rect);

// The requests the game answers itself, each where Qt's bridge (6.4 and 6.8)
// would crash, never return or give a wrong answer. Each sends its answer.
namespace answer {

// Accessible
void childAtIndex(const Request& request);
// Component
void accessibleAtPoint(const Request& request);
// Text
void rangeExtents(const Request& request);
void boundedRanges(const Request& request);
void characterAtOffset(const Request& request);
void offsetAtPoint(const Request& request);
// EditableText
void insertText(const Request& request);
// Value
void setCurrentValue(const Request& request);
// Selection: the indices a client sends, screened before the bridge uses
// them; false when the bridge is to answer.
bool selectionOutOfRange(const Request& request);
// Table, every method and property
void table(const Request& request);
void tableProperty(const Request& request, const QString& property);

}  // namespace answer
}  // namespace vkn::atspi
