#include "RecordsLock.h"

namespace vkn {

namespace {

// Each try either finds the path changed by another copy, which has then
// finished its update, or ends; the bound only guards against a path that
// some other program keeps swapping.
constexpr int kTries = 100;

}  // namespace

RecordsLock::RecordsLock(const QString& path, RecordsFileLayer& layer, Wait wait) : waits_(wait) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    error_ = take(path, layer);
    if (error_ != FileError::Exists) {
      break;
    }
  }
  if (error_ == FileError::Exists) {
    error_ = FileError::Failed;
  }
  // An empty file made here and then not locked is no one's records.
  if (error_ != FileError::None && created_ && layer.sameFile(file_, path)) {
    layer.remove(path);
  }
}

// Exists means: the path changed under us; try again.
FileError RecordsLock::take(const QString& path, RecordsFileLayer& layer) {
  file_.close();
  lock_ = LockHandle();
  created_ = false;
  switch (layer.inspect(path)) {
    case PathKind::Missing: {
      const FileError made = layer.createNew(path, nullptr, file_);
      if (made != FileError::None) {
        return made;  // Exists: another copy made it first
      }
      created_ = true;
      break;
    }
    case PathKind::Regular: {
      const FileError opened = layer.openExisting(path, true, file_);
      if (opened != FileError::None) {
        return opened == FileError::Missing ? FileError::Exists : opened;
      }
      break;
    }
    case PathKind::Directory:
    case PathKind::Other:
      return FileError::NotRegular;
  }
  if (const FileError waited = wait(layer); waited != FileError::None) {
    return waited;
  }
  // Another copy may have put a new file in place while we waited; its lock
  // is on that one.
  if (!layer.sameFile(file_, path)) {
    return FileError::Exists;
  }
  realPath_ = created_ ? path : layer.resolve(path);
  return realPath_.isEmpty() ? FileError::Failed : FileError::None;
}

FileError RecordsLock::wait(RecordsFileLayer& layer) {
  const auto step = layer.lockStep();
  for (auto waited = decltype(step){0};; waited += step) {
    const FileError tried = layer.tryLock(file_, lock_);
    if (tried != FileError::Busy || waits_ == Wait::No || waited >= layer.lockTimeout()) {
      return tried;
    }
    layer.waitForLock(step);
  }
}

void RecordsLock::setFileAside() {
  if (lock_.held()) {
    file_.close();
  }
}

FileError RecordsLock::reopenFile(RecordsFileLayer& layer) {
  return file_.isOpen() ? FileError::None : layer.openExisting(realPath_, true, file_);
}

}  // namespace vkn
