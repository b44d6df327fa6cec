#include "RecordsFileLayer.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>

namespace vkn {

bool RecordsFileLayer::lock(QLockFile& lock) {
  return lock.tryLock(static_cast<int>(lockTimeout().count()));
}

bool RecordsFileLayer::openForReading(QFile& file) {
  // Unbuffered: the whole file is read in large chunks anyway.
  return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 RecordsFileLayer::read(QFile& file, char* data, qint64 maxSize) {
  return file.read(data, maxSize);
}

bool RecordsFileLayer::openForReplacing(QSaveFile& file) {
  return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 RecordsFileLayer::write(QSaveFile& file, const char* data, qint64 size) {
  return file.write(data, size);
}

bool RecordsFileLayer::commit(QSaveFile& file) {
  return file.commit();
}

RecordsFileLayer& RecordsFileLayer::plain() {
  static RecordsFileLayer layer;
  return layer;
}

}  // namespace vkn
