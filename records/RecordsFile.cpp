#include "RecordsFile.h"

#include <QDir>

#include "RecordsLock.h"
#include "RecordsRewrite.h"
#include "RecordsUpdate.h"

namespace vkn {

RecordsFile::RecordsFile(QString path, RecordsFileLayer& layer)
    : path_(std::move(path)), layer_(layer) {}

bool RecordsFile::update(RecordsEdit& edit) {
  RecordsLock lock(path_, layer_);
  if (!lock.locked()) {
    return false;
  }
  if (rewriteRecords(lock, edit, layer_)) {
    return true;
  }
  if (lock.created()) {  // still ours: we hold its lock
    layer_.remove(lock.realPath());
  }
  return false;
}

bool RecordsFile::save(RoundResult outcome, const QString& player1, const QString& player2) {
  if (outcome == RoundResult::None) {
    return false;
  }
  RoundBooking booking(outcome, storedName(player1), storedName(player2));
  return update(booking);
}

bool RecordsFile::reset() {
  RecordsReset reset;
  return update(reset);
}

OpenedRecords RecordsFile::open() const {
  switch (layer_.inspect(path_)) {
    case PathKind::Missing:
    case PathKind::Directory:  // a folder is no file: as if there were none
      return {RecordsFileState::Missing, nullptr};
    case PathKind::Other:
      return {RecordsFileState::Unreadable, nullptr};
    case PathKind::Regular:
      break;
  }
  FileHandle file;
  const FileError opened = layer_.openExisting(path_, false, file);
  if (opened == FileError::Missing) {
    return {RecordsFileState::Missing, nullptr};
  }
  const qint64 size = opened == FileError::None ? layer_.size(file) : -1;
  if (size < 0) {
    return {RecordsFileState::Unreadable, nullptr};
  }
  // Absolute: opening it again must not depend on the working folder.
  auto snapshot = std::make_unique<RecordsSnapshot>(std::move(file), size,
                                                    QDir().absoluteFilePath(path_), layer_);
  if (snapshot->count() > 0 && !snapshot->record(0)) {
    return {RecordsFileState::Unreadable, nullptr};
  }
  return {RecordsFileState::Read, std::move(snapshot)};
}

}  // namespace vkn
