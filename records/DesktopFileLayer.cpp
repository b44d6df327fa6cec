/*
 * Turns each lock-wait step into a desktop pause of equal milliseconds.
 */
#include "DesktopFileLayer.h"

#include "Desktop.h"

namespace vkn {

void DesktopFileLayer::waitForLock(std::chrono::milliseconds step) {
  desktop_.pause(static_cast<int>(step.count()));
}

}  // namespace vkn
