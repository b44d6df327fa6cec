#pragma once

#include <QFileInfo>
#include <QStringList>

#include "RecordsFileLayer.h"

// A copy of the game that stops dead after its `lives`-th change to the disk
// (a write, a new length, a sync of a file or folder, a reservation, a file
// made, replaced or removed), as one killed at that moment would: the next
// write puts half its bytes on the disk, and from then on nothing works,
// not even reading. -1: it never stops. The changes are logged in `calls`.
// With `refuseReplace`, no file may take another's place, as with a records
// file bind-mounted into a container.
class DyingFileLayer final : public vkn::RecordsFileLayer {
 public:
  using FileError = vkn::FileError;
  using FileHandle = vkn::FileHandle;

  int lives = -1;
  int changes = 0;
  bool dead = false;
  bool refuseReplace = false;
  qint64 chunk = 44 * 64;
  QStringList calls;

  void revive(int livesLeft) {
    lives = livesLeft;
    changes = 0;
    dead = false;
    calls.clear();
  }

  vkn::PathKind inspect(const QString& path) override {
    return dead ? vkn::PathKind::Other : RecordsFileLayer::inspect(path);
  }
  QString resolve(const QString& path) override {
    return dead ? QString() : RecordsFileLayer::resolve(path);
  }
  FileError openExisting(const QString& path, bool writable, FileHandle& out) override {
    return dead ? FileError::Failed : RecordsFileLayer::openExisting(path, writable, out);
  }
  FileError createNew(const QString& path, const FileHandle* like, FileHandle& out) override {
    return change(QStringLiteral("create ") + QFileInfo(path).fileName())
               ? RecordsFileLayer::createNew(path, like, out)
               : FileError::Failed;
  }
  FileError tryLock(FileHandle& file, vkn::LockHandle& lock) override {
    return dead ? FileError::Failed : RecordsFileLayer::tryLock(file, lock);
  }
  bool sameFile(const FileHandle& file, const QString& path) override {
    return !dead && RecordsFileLayer::sameFile(file, path);
  }
  qint64 size(const FileHandle& file) override { return dead ? -1 : RecordsFileLayer::size(file); }
  qint64 linkCount(const FileHandle& file) override {
    return dead ? -1 : RecordsFileLayer::linkCount(file);
  }
  qint64 readAt(const FileHandle& file, qint64 offset, char* data, qint64 size) override {
    return dead ? -1 : RecordsFileLayer::readAt(file, offset, data, size);
  }
  FileError writeSomeAt(FileHandle& file, qint64 offset, const char* data, qint64 size,
                        qint64& written) override {
    const bool alive = !dead;
    if (change(QStringLiteral("write"))) {
      return RecordsFileLayer::writeSomeAt(file, offset, data, size, written);
    }
    if (alive) {  // killed in the midst of this write
      RecordsFileLayer::writeAt(file, offset, data, size / 2);
    }
    written = 0;
    return FileError::Failed;
  }
  FileError resize(FileHandle& file, qint64 size) override {
    return change(QStringLiteral("resize")) ? RecordsFileLayer::resize(file, size)
                                            : FileError::Failed;
  }
  FileError reserve(FileHandle& file, qint64 offset, qint64 size) override {
    return change(QStringLiteral("reserve")) ? RecordsFileLayer::reserve(file, offset, size)
                                             : FileError::Failed;
  }
  FileError sync(FileHandle& file) override {
    return change(QStringLiteral("sync")) ? RecordsFileLayer::sync(file) : FileError::Failed;
  }
  FileError syncFolder(const QString& path) override {
    return change(QStringLiteral("sync folder")) ? RecordsFileLayer::syncFolder(path)
                                                 : FileError::Failed;
  }
  QStringList filesStartingWith(const QString& prefix) override {
    return dead ? QStringList() : RecordsFileLayer::filesStartingWith(prefix);
  }
  FileError replace(const QString& from, const QString& to) override {
    if (!change(QStringLiteral("replace"))) {
      return FileError::Failed;
    }
    return refuseReplace ? FileError::Busy : RecordsFileLayer::replace(from, to);
  }
  bool remove(const QString& path) override {
    return change(QStringLiteral("remove ") + QFileInfo(path).fileName()) &&
           RecordsFileLayer::remove(path);
  }
  void waitForLock(std::chrono::milliseconds) override {}
  qint64 chunkSize() const override { return chunk; }

 private:
  // Whether this change may happen; the first one past the last life kills.
  bool change(const QString& call) {
    if (dead) {
      return false;
    }
    if (changes == lives) {
      dead = true;
      return false;
    }
    ++changes;
    calls.append(call);
    return true;
  }
};
