/*
 * Waits for a lock by pausing the platform for one step.
 */
#include "PlatformFileLayer.h"

#include "Platform.h"

namespace vkn {

void PlatformFileLayer::waitForLock(std::chrono::milliseconds step) {
  platform_.pause(static_cast<int>(step.count()));
}

}  // namespace vkn
