#include "RecordsFile.h"

#include <QDir>

#include "RecordsRewrite.h"
#include "RecordsUpdate.h"

namespace vkn {

RecordsFile::RecordsFile(QString path, RecordsFileLayer& layer)
    : path_(std::move(path)), layer_(layer) {}

namespace {

// Marks an object busy for as long as it lives.
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
};

Rewritten update(const QString& path, RecordsEdit& edit, RecordsFileLayer& layer,
                 RecordsLock::Wait wait) {
  RecordsLock lock(path, layer, wait);
  if (!lock.locked()) {
    return Rewritten::Untouched;
  }
  const Rewritten done = rewriteRecords(lock, edit, layer);
  if (done != Rewritten::Done && lock.created()) {  // still ours: we hold its lock
    layer.remove(lock.realPath());
  }
  return done;
}

}  // namespace

RecordsFile::Booked RecordsFile::book(const Round& round, RecordsLock::Wait wait) {
  RoundBooking booking(round.outcome, round.name1, round.name2);
  switch (update(path_, booking, layer_, wait)) {
    case Rewritten::Done:
      return Booked::Yes;
    case Rewritten::Untouched:
      return Booked::NotYet;
    case Rewritten::Damaged:
      break;
  }
  return Booked::Lost;
}

RecordsFile::Booked RecordsFile::bookInOrder(RecordsLock::Wait wait) {
  Booked result = Booked::Yes;
  while (!pending_.empty()) {
    const Booked booked = book(pending_.front(), wait);
    if (booked == Booked::NotYet) {
      return booked;
    }
    if (booked == Booked::Lost) {
      result = booked;
    }
    pending_.pop_front();
  }
  return result;
}

bool RecordsFile::save(RoundResult outcome, const QString& player1, const QString& player2) {
  if (outcome == RoundResult::None) {
    return false;
  }
  pending_.push_back({outcome, storedName(player1), storedName(player2)});
  if (updating_) {
    return false;
  }
  const Busy busy(updating_);
  return bookInOrder(RecordsLock::Wait::Yes) == Booked::Yes;
}

bool RecordsFile::bookPending(RecordsLock::Wait wait) {
  if (updating_) {
    return false;
  }
  const Busy busy(updating_);
  bookInOrder(wait);
  return pending_.empty();
}

bool RecordsFile::reset() {
  if (updating_) {
    return false;
  }
  const Busy busy(updating_);
  RecordsReset reset;
  if (update(path_, reset, layer_, RecordsLock::Wait::Yes) != Rewritten::Done) {
    return false;
  }
  pending_.clear();
  return true;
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
