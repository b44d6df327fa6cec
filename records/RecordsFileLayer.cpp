#include "RecordsFileLayer.h"

#include <thread>

namespace vkn {

bool RecordsFileLayer::readFully(const FileHandle& file, qint64 offset, char* data, qint64 size) {
  while (size > 0) {
    const qint64 got = readAt(file, offset, data, size);
    if (got <= 0) {
      return false;
    }
    offset += got;
    data += got;
    size -= got;
  }
  return true;
}

void RecordsFileLayer::waitForLock(std::chrono::milliseconds step) {
  std::this_thread::sleep_for(step);
}

RecordsFileLayer& RecordsFileLayer::plain() {
  static RecordsFileLayer layer;
  return layer;
}

}  // namespace vkn
