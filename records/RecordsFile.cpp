#include "RecordsFile.h"

#include <QDir>

#include "RecordsJournal.h"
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

}  // namespace

Rewritten RecordsFile::rewrite(RecordsLock& lock, RecordsEdit& edit) {
  const Rewritten done = rewriteRecords(lock, edit, layer_);
  if (done != Rewritten::Done && lock.created()) {  // still ours: we hold its lock
    layer_.remove(lock.realPath());
  }
  return done;
}

bool RecordsFile::settle(RecordsLock& lock) {
  if (finishJournal(lock, layer_) != FileError::None) {
    if (lock.created()) {  // made only to be locked: no one's records
      layer_.remove(lock.realPath());
    }
    return false;  // the file's state is not known: no update on top of it
  }
  takeOverKeptRounds(lock);
  return true;
}

void RecordsFile::takeOverKeptRounds(RecordsLock& lock) {
  std::vector<PendingRound> taken;
  bool removed = false;
  for (const QString& kept : layer_.filesStartingWith(keptRoundsPrefix(lock.realPath()))) {
    FileHandle file;
    if (layer_.openExisting(kept, false, file) != FileError::None) {
      continue;
    }
    const qint64 size = layer_.size(file);
    if (size < 0 || size > kMaxKeptRoundsSize) {
      continue;
    }
    QByteArray bytes(size, '\0');
    if (!layer_.readFully(file, 0, bytes.data(), size)) {
      continue;
    }
    file.close();
    // Incomplete: still being written by a copy that is ending, or cut
    // short by a crash. Left alone.
    const std::optional<std::vector<PendingRound>> rounds = decodeKeptRounds(bytes);
    if (!rounds) {
      continue;
    }
    // The rounds are this copy's once the file is gone, and only then: a
    // file that cannot be removed would be taken over again.
    if (!layer_.remove(kept)) {
      continue;
    }
    removed = true;
    taken.insert(taken.end(), rounds->begin(), rounds->end());
  }
  if (removed) {
    layer_.syncFolder(keptRoundsPrefix(lock.realPath()));
  }
  pending_.insert(pending_.begin(), taken.begin(), taken.end());
}

void RecordsFile::finishLeftJournal() const {
  QString real = layer_.resolve(path_);
  if (real.isEmpty() || layer_.inspect(journalPath(real)) == PathKind::Missing) {
    return;
  }
  // Held by a copy at work: its journal is not left behind, and the reader
  // sees the file as that copy leaves it.
  RecordsLock lock(path_, layer_, RecordsLock::Wait::No);
  if (lock.locked()) {
    finishJournal(lock, layer_);
    if (lock.created()) {
      layer_.remove(lock.realPath());
    }
  }
}

bool RecordsFile::leftBehind() const {
  QString real = layer_.resolve(path_);
  if (real.isEmpty()) {
    real = path_;
  }
  return layer_.inspect(journalPath(real)) != PathKind::Missing ||
         !layer_.filesStartingWith(keptRoundsPrefix(real)).isEmpty();
}

RecordsFile::Booked RecordsFile::bookFront(RecordsLock::Wait wait) {
  RecordsLock lock(path_, layer_, wait);
  if (!lock.locked() || !settle(lock)) {
    return Booked::NotYet;
  }
  if (pending_.empty()) {
    if (lock.created()) {  // made only to be locked: no one's records
      layer_.remove(lock.realPath());
    }
    return Booked::Yes;
  }
  const PendingRound& round = pending_.front();
  RoundBooking booking(round.outcome, round.name1, round.name2);
  switch (rewrite(lock, booking)) {
    case Rewritten::Done:
      pending_.pop_front();
      return Booked::Yes;
    case Rewritten::Untouched:
      return Booked::NotYet;
    case Rewritten::Damaged:
      break;
  }
  pending_.pop_front();
  return Booked::Lost;
}

RecordsFile::Booked RecordsFile::bookInOrder(RecordsLock::Wait wait) {
  Booked result = Booked::Yes;
  do {
    const Booked booked = bookFront(wait);
    if (booked == Booked::NotYet) {
      return booked;
    }
    if (booked == Booked::Lost) {
      result = booked;
    }
  } while (!pending_.empty());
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
  if (pending_.empty() && !leftBehind()) {
    return true;
  }
  bookInOrder(pending_.empty() ? RecordsLock::Wait::No : wait);
  return pending_.empty();
}

bool RecordsFile::keepPending() {
  if (pending_.empty()) {
    return true;
  }
  if (updating_) {
    return false;
  }
  QString real = layer_.resolve(path_);
  if (real.isEmpty()) {
    real = path_;
  }
  const QByteArray bytes = encodeKeptRounds({pending_.begin(), pending_.end()});
  for (int attempt = 0; attempt < 10; ++attempt) {
    const QString kept = keptRoundsPath(real, attempt);
    FileHandle file;
    const FileError made = layer_.createNew(kept, nullptr, file);
    if (made == FileError::Exists) {
      continue;
    }
    if (made != FileError::None) {
      return false;
    }
    if (layer_.writeAt(file, 0, bytes.constData(), bytes.size()) != FileError::None ||
        layer_.sync(file) != FileError::None) {
      file.close();
      layer_.remove(kept);
      return false;
    }
    file.close();
    // Once in the file, the rounds are no longer this copy's to book.
    pending_.clear();
    layer_.syncFolder(kept);
    return true;
  }
  return false;
}

bool RecordsFile::reset() {
  if (updating_) {
    return false;
  }
  const Busy busy(updating_);
  RecordsLock lock(path_, layer_, RecordsLock::Wait::Yes);
  if (!lock.locked() || !settle(lock)) {
    return false;
  }
  RecordsReset reset;
  if (rewrite(lock, reset) != Rewritten::Done) {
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
  finishLeftJournal();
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
