/*
 * Turns the virtual single-call steps, which may move fewer bytes than asked, into whole reads and
 * writes, so an override that fails one step fails these loops too.
 */
#include "RecordsFileLayer.h"

#include <thread>

namespace vkn {

bool RecordsFileLayer::readFully(const FileHandle& file, qint64 offset, char* data, qint64 size) {
  while (size > 0) {
    const qint64 got = readAt(file, offset, data, size);
    // With 100 bytes wanted and 60 left, the passes get 60, then 0: false, with `data` partly
    // filled.
    if (got <= 0) {
      return false;
    }
    offset += got;
    data += got;
    size -= got;
  }
  return true;
}

FileError RecordsFileLayer::writeAt(FileHandle& file, qint64 offset, const char* data,
                                    qint64 size) {
  while (size > 0) {
    qint64 written = 0;
    // Bytes written by earlier passes stay in the file when a later one fails.
    if (const FileError error = writeSomeAt(file, offset, data, size, written);
        error != FileError::None) {
      return error;
    }
    if (written <= 0) {
      return FileError::NoRoom;  // the system took nothing and said nothing
    }
    offset += written;
    data += written;
    size -= written;
  }
  return FileError::None;
}

void RecordsFileLayer::waitForLock(std::chrono::milliseconds step) {
  std::this_thread::sleep_for(step);
}

RecordsFileLayer& RecordsFileLayer::plain() {
  static RecordsFileLayer layer;
  return layer;
}

}  // namespace vkn
