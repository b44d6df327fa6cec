#pragma once

#include <QString>

#include "FileHandle.h"
#include "RecordsFileLayer.h"

namespace vkn {

// The records file opened for an update and locked against every other copy
// of the game. The lock is the system's own on the records file itself, so it
// goes with the process that holds it, however that process ends, and leaves
// nothing beside the file. A missing file is created (empty, which holds no
// records) so that there is something to lock.
class RecordsLock {
 public:
  RecordsLock(const QString& path, RecordsFileLayer& layer);

  // Whether the lock is held; if not, why not.
  bool locked() const { return error_ == FileError::None; }
  FileError error() const { return error_; }

  FileHandle& file() { return file_; }
  // The regular file the records path leads to, links resolved: the one to
  // replace, with its temporary file beside it.
  const QString& realPath() const { return realPath_; }
  // Whether this lock made the file; an update that fails removes it again.
  bool created() const { return created_; }

 private:
  FileError take(const QString& path, RecordsFileLayer& layer);
  FileError wait(RecordsFileLayer& layer);

  FileHandle file_;
  QString realPath_;
  bool created_ = false;
  FileError error_ = FileError::Failed;
};

}  // namespace vkn
