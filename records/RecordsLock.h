#pragma once

#include <QString>

#include "FileHandle.h"
#include "RecordsFileLayer.h"

namespace vkn {

// The records file opened for an update and locked against every other copy
// of the game. The lock is the system's own (on POSIX on the records file
// itself, on Windows a named mutex for its path), so it goes with the process
// that holds it, however that process ends, and leaves nothing beside the
// file. A missing file is created (empty, which holds no records) so that
// there is something to lock.
class RecordsLock {
 public:
  RecordsLock(const QString& path, RecordsFileLayer& layer);

  // Whether the lock is held.
  bool locked() const { return error_ == FileError::None; }

  FileHandle& file() { return file_; }
  // The regular file the records path leads to, links resolved: the one to
  // replace, with its temporary file beside it.
  const QString& realPath() const { return realPath_; }
  // Whether this lock made the file; an update that fails removes it again.
  bool created() const { return created_; }

  // Closes the file where the lock stands without it (Windows, where an open
  // file cannot be replaced); elsewhere closing it would give up the lock,
  // and it stays open. reopenFile() opens it again under the same lock.
  void setFileAside();
  FileError reopenFile(RecordsFileLayer& layer);

 private:
  FileError take(const QString& path, RecordsFileLayer& layer);
  FileError wait(RecordsFileLayer& layer);

  LockHandle lock_;  // before the file: the file is closed before the lock goes
  FileHandle file_;
  QString realPath_;
  bool created_ = false;
  FileError error_ = FileError::Failed;
};

}  // namespace vkn
