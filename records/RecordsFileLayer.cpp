#include "RecordsFileLayer.h"

#include <thread>

namespace vkn {

void RecordsFileLayer::waitForLock(std::chrono::milliseconds step) {
  std::this_thread::sleep_for(step);
}

RecordsFileLayer& RecordsFileLayer::plain() {
  static RecordsFileLayer layer;
  return layer;
}

}  // namespace vkn
