#pragma once

#include <algorithm>
#include <functional>

#include "RecordsFileLayer.h"

// Counts the steps of the file work and makes step number `failAt` fail
// (0: none fails) with `failure`. Reads and writes go in 44-byte chunks so
// that a file of a few records has many of them. A failing write first
// writes half its bytes, as a full disk would. Waiting for a lock takes no
// time: the waits are counted, and `onWait` may act meanwhile. Whole-file
// replaces that succeed are counted too. With `blocksReplace` set,
// readers keep files open no longer than Windows lets them, on any system.
class FailingFileLayer final : public vkn::RecordsFileLayer {
 public:
  using FileError = vkn::FileError;
  using FileHandle = vkn::FileHandle;

  int failAt = 0;
  int steps = 0;
  int waits = 0;
  int replaced = 0;
  bool blocksReplace = false;
  qint64 bytesRead = 0;
  FileError failure = FileError::Failed;
  std::function<void()> onWait;

  void reset(int failAtStep = 0, FileError with = FileError::Failed) {
    failAt = failAtStep;
    failure = with;
    steps = 0;
    waits = 0;
    replaced = 0;
    bytesRead = 0;
  }

  vkn::PathKind inspect(const QString& path) override {
    return pass() ? RecordsFileLayer::inspect(path) : vkn::PathKind::Other;
  }
  QString resolve(const QString& path) override {
    return pass() ? RecordsFileLayer::resolve(path) : QString();
  }
  FileError openExisting(const QString& path, bool writable, FileHandle& out) override {
    return pass() ? RecordsFileLayer::openExisting(path, writable, out) : failure;
  }
  FileError createNew(const QString& path, const FileHandle* like, FileHandle& out) override {
    return pass() ? RecordsFileLayer::createNew(path, like, out) : failure;
  }
  FileError tryLock(FileHandle& file, vkn::LockHandle& lock) override {
    return pass() ? RecordsFileLayer::tryLock(file, lock) : failure;
  }
  qint64 size(const FileHandle& file) override {
    return pass() ? RecordsFileLayer::size(file) : -1;
  }
  qint64 readAt(const FileHandle& file, qint64 offset, char* data, qint64 size) override {
    if (!pass()) {
      return -1;
    }
    const qint64 got = RecordsFileLayer::readAt(file, offset, data, size);
    bytesRead += std::max<qint64>(got, 0);
    return got;
  }
  FileError writeAt(FileHandle& file, qint64 offset, const char* data, qint64 size) override {
    if (pass()) {
      return RecordsFileLayer::writeAt(file, offset, data, size);
    }
    RecordsFileLayer::writeAt(file, offset, data, size / 2);
    return failure;
  }
  FileError resize(FileHandle& file, qint64 size) override {
    return pass() ? RecordsFileLayer::resize(file, size) : failure;
  }
  FileError sync(FileHandle& file) override {
    return pass() ? RecordsFileLayer::sync(file) : failure;
  }
  FileError replace(const QString& from, const QString& to) override {
    if (!pass()) {
      return failure;
    }
    const FileError done = RecordsFileLayer::replace(from, to);
    replaced += done == FileError::None ? 1 : 0;
    return done;
  }
  // Not a step: removing what a failed update left is its clean-up.
  bool remove(const QString& path) override { return RecordsFileLayer::remove(path); }

  bool openFileBlocksReplace() const override {
    return blocksReplace || RecordsFileLayer::openFileBlocksReplace();
  }

  void waitForLock(std::chrono::milliseconds) override {
    ++waits;
    if (onWait) {
      onWait();
    }
  }

  std::chrono::milliseconds lockTimeout() const override { return std::chrono::milliseconds(300); }
  qint64 chunkSize() const override { return 44; }

 private:
  bool pass() { return ++steps != failAt; }
};
