#pragma once

#include <QSaveFile>

#include "RecordsFileLayer.h"

// Counts the steps of the file work and makes step number `failAt` fail
// (0: none fails). Reads and writes go in 44-byte chunks so that a file of a
// few records has many of them. A failing write first writes half its bytes,
// as a full disk would.
class FailingFileLayer final : public vkn::RecordsFileLayer {
 public:
  int failAt = 0;
  int steps = 0;

  void reset(int failAtStep = 0) {
    failAt = failAtStep;
    steps = 0;
  }

  bool lock(QLockFile& lock) override { return pass() && RecordsFileLayer::lock(lock); }
  bool openForReading(QFile& file) override {
    return pass() && RecordsFileLayer::openForReading(file);
  }
  qint64 read(QFile& file, char* data, qint64 maxSize) override {
    return pass() ? RecordsFileLayer::read(file, data, maxSize) : -1;
  }
  bool openForReplacing(QSaveFile& file) override {
    return pass() && RecordsFileLayer::openForReplacing(file);
  }
  qint64 write(QSaveFile& file, const char* data, qint64 size) override {
    if (pass()) {
      return RecordsFileLayer::write(file, data, size);
    }
    RecordsFileLayer::write(file, data, size / 2);
    return -1;
  }
  bool commit(QSaveFile& file) override { return pass() && RecordsFileLayer::commit(file); }

  std::chrono::milliseconds lockTimeout() const override { return std::chrono::milliseconds(300); }
  qint64 chunkSize() const override { return 44; }

 private:
  bool pass() { return ++steps != failAt; }
};
