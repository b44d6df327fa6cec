#pragma once

#include <QtGlobal>
#include <chrono>

class QFile;
class QLockFile;
class QSaveFile;

namespace vkn {

// Every step of the records' file work that can fail, one call each, so that
// a test can make any single one of them fail (tests run as root, and
// permission bits do not stop root). The program uses plain() as it is.
class RecordsFileLayer {
 public:
  virtual ~RecordsFileLayer() = default;

  // Takes the lock that serialises the update between copies of the game.
  // A stale lock (its owner died) is taken over.
  virtual bool lock(QLockFile& lock);
  virtual bool openForReading(QFile& file);
  // As QIODevice::read: bytes read, 0 at the end, -1 on failure.
  virtual qint64 read(QFile& file, char* data, qint64 maxSize);
  virtual bool openForReplacing(QSaveFile& file);
  // As QIODevice::write; anything short of `size` is a failure.
  virtual qint64 write(QSaveFile& file, const char* data, qint64 size);
  // Flushes, syncs and puts the new file in place of the old in one step.
  virtual bool commit(QSaveFile& file);

  // How long a lock held by a live copy of the game is waited for.
  virtual std::chrono::milliseconds lockTimeout() const { return std::chrono::seconds(5); }
  // The most read or written in one call.
  virtual qint64 chunkSize() const { return qint64{1} << 20; }

  // The layer that does exactly what its calls say. It holds no state.
  static RecordsFileLayer& plain();
};

}  // namespace vkn
