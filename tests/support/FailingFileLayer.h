#pragma once

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>

#include "RecordFixture.h"
#include "RecordsFileLayer.h"

// Counts the steps of the file work and makes step number `failAt` fail
// (0: none fails) with `failure`, as well as every call named in `failOn`
// ("create", "replace", "reserve", "read"; "copy": a file made to take the
// place of another, given its owner; "note": notes kept with a file, which
// then fail as Unsupported, as on a file system that keeps none). Every
// call that changes a file is logged in `calls`, in order, with the names of
// the files it touches (the step counted or not), so that a test can check
// what happens before what. Reads and writes go a record at a time so that a
// file of a few records has many of them. A failing write first writes half
// its bytes, as a full disk would. Waiting for a lock takes no time: the
// waits are counted, and `onWait` may act meanwhile. Whole-file replaces
// that succeed are counted too. With `blocksReplace` set, readers keep files
// open no longer than Windows lets them, on any system. With
// `reverseListing`, a folder is listed in the reverse order of its names, as
// a system may list it in any order. With `reserveGrows`, room taken past
// the end grows the file with zeros, as on a file system that cannot keep
// the length.
class FailingFileLayer final : public vkn::RecordsFileLayer {
 public:
  using FileError = vkn::FileError;
  using FileHandle = vkn::FileHandle;

  int failAt = 0;
  int steps = 0;
  int waits = 0;
  int replaced = 0;
  int replaceStep = 0;  // the step number of the last replace
  bool blocksReplace = false;
  bool reverseListing = false;
  bool reserveGrows = false;
  qint64 bytesRead = 0;
  FileError failure = FileError::Failed;
  std::function<void()> onWait;
  QStringList calls;
  QStringList failOn;
  QStringList unremovable;

  void reset(int failAtStep = 0, FileError with = FileError::Failed) {
    failAt = failAtStep;
    failure = with;
    steps = 0;
    waits = 0;
    replaced = 0;
    bytesRead = 0;
    calls.clear();
    failOn.clear();
  }

  vkn::PathKind inspect(const QString& path) override {
    return pass() ? RecordsFileLayer::inspect(path) : vkn::PathKind::Other;
  }
  QString resolve(const QString& path) override {
    return pass() ? RecordsFileLayer::resolve(path) : QString();
  }
  FileError openExisting(const QString& path, bool writable, FileHandle& out) override {
    return named(path, out, pass() ? RecordsFileLayer::openExisting(path, writable, out) : failure);
  }
  FileError createNew(const QString& path, const FileHandle* like, FileHandle& out) override {
    log(QStringLiteral("create ") + QFileInfo(path).fileName());
    const bool passes = pass("create") && !(like && failOn.contains(QLatin1String("copy")));
    return named(path, out, passes ? RecordsFileLayer::createNew(path, like, out) : failure);
  }
  FileError openOwn(const QString& path, FileHandle& out) override {
    return named(path, out, pass() ? RecordsFileLayer::openOwn(path, out) : failure);
  }
  FileError readNote(const FileHandle& file, const QString& path, const QString& name,
                     QByteArray& out) override {
    if (failOn.contains(QLatin1String("note"))) {
      return FileError::Unsupported;
    }
    return pass() ? RecordsFileLayer::readNote(file, path, name, out) : failure;
  }
  FileError writeNote(FileHandle& file, const QString& path, const QString& name,
                      const QByteArray& bytes) override {
    const FileError written = failOn.contains(QLatin1String("note")) ? FileError::Unsupported
                              : pass() ? RecordsFileLayer::writeNote(file, path, name, bytes)
                                       : failure;
    log(QStringLiteral("write note ") + name +
        (written == FileError::Unsupported ? QStringLiteral(" (none kept)")
                                           : QStringLiteral(" of ") + nameOf(file)));
    return written;
  }
  FileError removeNote(FileHandle& file, const QString& path, const QString& name) override {
    log(QStringLiteral("remove note ") + name + QStringLiteral(" of ") + nameOf(file));
    if (failOn.contains(QLatin1String("note"))) {
      return FileError::Unsupported;
    }
    return pass() ? RecordsFileLayer::removeNote(file, path, name) : failure;
  }
  QStringList filesStartingWith(const QString& prefix) override {
    QStringList found = RecordsFileLayer::filesStartingWith(prefix);
    if (reverseListing) {
      std::sort(found.begin(), found.end(), std::greater<>());
    }
    return found;
  }
  FileError tryLock(FileHandle& file, vkn::LockHandle& lock) override {
    return pass() ? RecordsFileLayer::tryLock(file, lock) : failure;
  }
  qint64 size(const FileHandle& file) override {
    return pass() ? RecordsFileLayer::size(file) : -1;
  }
  qint64 readAt(const FileHandle& file, qint64 offset, char* data, qint64 size) override {
    if (!pass("read")) {
      return -1;
    }
    const qint64 got = RecordsFileLayer::readAt(file, offset, data, size);
    bytesRead += std::max<qint64>(got, 0);
    return got;
  }
  FileError writeSomeAt(FileHandle& file, qint64 offset, const char* data, qint64 size,
                        qint64& written) override {
    log(QStringLiteral("write ") + nameOf(file));
    if (pass()) {
      return RecordsFileLayer::writeSomeAt(file, offset, data, size, written);
    }
    RecordsFileLayer::writeAt(file, offset, data, size / 2);
    written = 0;
    return failure;
  }
  FileError resize(FileHandle& file, qint64 size) override {
    log(QStringLiteral("resize ") + nameOf(file));
    return pass() ? RecordsFileLayer::resize(file, size) : failure;
  }
  FileError reserve(FileHandle& file, qint64 offset, qint64 size) override {
    log(QStringLiteral("reserve ") + nameOf(file));
    const bool passes = pass("reserve");
    if (reserveGrows) {
      // As posix_fallocate where the length cannot be kept: zeros written,
      // and on a full disk only some of them.
      const qint64 end = offset + (passes ? size : size / 2);
      if (end > RecordsFileLayer::size(file)) {
        RecordsFileLayer::resize(file, end);
      }
      return passes ? FileError::None : failure;
    }
    return passes ? RecordsFileLayer::reserve(file, offset, size) : failure;
  }
  FileError sync(FileHandle& file) override {
    log(QStringLiteral("sync ") + nameOf(file));
    return pass() ? RecordsFileLayer::sync(file) : failure;
  }
  FileError syncFolder(const QString& path) override {
    log(QStringLiteral("sync folder of ") + QFileInfo(path).fileName());
    return pass() ? RecordsFileLayer::syncFolder(path) : failure;
  }
  FileError replace(const QString& from, const QString& to) override {
    log(QStringLiteral("replace ") + QFileInfo(from).fileName() + QLatin1Char(' ') +
        QFileInfo(to).fileName());
    const bool passes = pass("replace");
    replaceStep = steps;
    if (!passes) {
      return failure;
    }
    const FileError done = RecordsFileLayer::replace(from, to);
    replaced += done == FileError::None ? 1 : 0;
    return done;
  }
  // Not a step: removing what a failed update left is its clean-up. The
  // files named in `unremovable` stay, as in another's sticky folder.
  bool remove(const QString& path) override {
    log(QStringLiteral("remove ") + QFileInfo(path).fileName());
    return !unremovable.contains(QFileInfo(path).fileName()) && RecordsFileLayer::remove(path);
  }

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
  qint64 chunkSize() const override { return vkn::testing::kRecordLength; }

 private:
  bool pass(const char* call = nullptr) {
    return ++steps != failAt && !(call && failOn.contains(QLatin1String(call)));
  }
  void log(const QString& call) { calls.append(call); }
  // Remembers which file an opened handle is, for the log.
  FileError named(const QString& path, const FileHandle& file, FileError error) {
    if (error == FileError::None) {
      names_[file.native()] = QFileInfo(path).fileName();
    }
    return error;
  }
  QString nameOf(const FileHandle& file) const {
    const auto found = names_.find(file.native());
    return found == names_.end() ? QStringLiteral("?") : found->second;
  }

  std::map<std::intptr_t, QString> names_;
};
