/*
 * Sets NO_AT_BRIDGE in the constructor and removes it again in done(), only where the constructor
 * set it itself.
 */
#include "GtkBridgeOff.h"

#include <QByteArray>
#include <QtGlobal>

namespace vkn {

GtkBridgeOff::GtkBridgeOff() {
#ifdef Q_OS_LINUX
  if (!qEnvironmentVariableIsSet("NO_AT_BRIDGE")) {
    asked_ = qputenv("NO_AT_BRIDGE", QByteArrayLiteral("1"));
  }
#endif
}

void GtkBridgeOff::done() {
  if (asked_) {
    qunsetenv("NO_AT_BRIDGE");
    asked_ = false;
  }
}

}  // namespace vkn
