#include "RecordsFile.h"

#include <QDir>
#include <cstdint>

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

namespace {

// The most rounds booked in one update (whole unbooked files; the first one
// whatever its size).
constexpr std::size_t kMaxRoundsAtOnce = 4096;

}  // namespace

QString RecordsFile::realPath() const {
  const QString real = layer_.resolve(path_);
  return real.isEmpty() ? path_ : real;
}

bool RecordsFile::settle(RecordsLock& lock) {
  return finishJournals(lock, layer_, problems_);
}

void RecordsFile::finishLeftJournal() const {
  // Held by a copy at work: its journal is no crashed copy's, and the reader
  // sees the file as that copy leaves it.
  RecordsLock lock(path_, layer_, RecordsLock::Wait::No);
  if (lock.locked()) {
    finishJournals(lock, layer_, problems_);
    if (lock.created()) {
      layer_.remove(lock.realPath());
    }
  }
}

bool RecordsFile::othersLeftWork() const {
  const QString real = realPath();
  if (!layer_.filesStartingWith(unbookedFilePrefix(real)).isEmpty()) {
    return true;
  }
  FileHandle file;
  if (layer_.openExisting(path_, false, file) == FileError::None) {
    return journalLeft(file, real, layer_);
  }
  return layer_.inspect(journalPath(real)) != PathKind::Missing;
}

RecordsFile::Booked RecordsFile::bookAll(RecordsLock::Wait wait) {
  RecordsLock lock(path_, layer_, wait);
  if (!lock.locked() || !settle(lock)) {
    if (lock.locked() && lock.created()) {  // made only to be locked: no one's records
      layer_.remove(lock.realPath());
    }
    return Booked::NotYet;
  }
  // The rounds other copies kept, in the order they were kept, then this
  // copy's own: one update, in place under a journal that names the
  // unbooked files (see rewriteRecords).
  const std::vector<UnbookedFile> files =
      readUnbookedFiles(lock.realPath(), layer_, kMaxRoundsAtOnce);
  if (!files.empty()) {
    std::vector<UnbookedRound> rounds;
    for (const UnbookedFile& file : files) {
      rounds.insert(rounds.end(), file.rounds.begin(), file.rounds.end());
    }
    rounds.insert(rounds.end(), unbooked_.begin(), unbooked_.end());
    if (const std::optional<Booked> booked = bookUnder(lock, std::move(rounds), files)) {
      return *booked;
    }
    // The unbooked files wait; this copy's rounds go on their own.
  }
  Booked booked = Booked::Yes;
  if (!unbooked_.empty()) {
    if (const std::optional<Booked> own =
            bookUnder(lock, {unbooked_.begin(), unbooked_.end()}, {})) {
      return *own;
    }
    booked = Booked::NotYet;
  }
  if (lock.created()) {  // made only to be locked: no one's records
    layer_.remove(lock.realPath());
  }
  return booked;
}

std::optional<RecordsFile::Booked> RecordsFile::bookUnder(RecordsLock& lock,
                                                          std::vector<UnbookedRound> rounds,
                                                          const std::vector<UnbookedFile>& files) {
  RoundBooking booking(std::move(rounds));
  switch (rewriteRecords(lock, booking, layer_, problems_, files)) {
    case Rewritten::Done:
      unbooked_.clear();
      return Booked::Yes;
    case Rewritten::Damaged:
      unbooked_.clear();
      return Booked::Lost;
    case Rewritten::Untouched:
    case Rewritten::Refused:
      break;
  }
  return std::nullopt;
}

bool RecordsFile::save(RoundResult outcome, const QString& player1, const QString& player2) {
  if (outcome == RoundResult::None) {
    return false;
  }
  unbooked_.push_back({outcome, storedName(player1), storedName(player2)});
  if (updating_) {
    return false;
  }
  const Busy busy(updating_);
  return bookAll(RecordsLock::Wait::Yes) == Booked::Yes;
}

bool RecordsFile::bookUnbooked(RecordsLock::Wait wait) {
  if (updating_) {
    return false;
  }
  const Busy busy(updating_);
  if (unbooked_.empty() && !othersLeftWork()) {
    return true;
  }
  bookAll(unbooked_.empty() ? RecordsLock::Wait::No : wait);
  return unbooked_.empty();
}

bool RecordsFile::keepUnbooked() {
  if (unbooked_.empty()) {
    return true;
  }
  if (updating_) {
    return false;
  }
  const QString real = realPath();
  const QByteArray bytes = encodeUnbookedFile({unbooked_.begin(), unbooked_.end()});
  for (int attempt = 0; attempt < 10; ++attempt) {
    const QString unbooked = unbookedFilePath(real, attempt);
    FileHandle file;
    const FileError made = layer_.createNew(unbooked, nullptr, file);
    if (made == FileError::Exists) {
      continue;
    }
    if (made != FileError::None) {
      return false;
    }
    if (layer_.writeAt(file, 0, bytes.constData(), bytes.size()) != FileError::None ||
        layer_.sync(file) != FileError::None) {
      file.close();
      layer_.remove(unbooked);
      return false;
    }
    file.close();
    // Once in the file, the rounds are no longer this copy's to book; its
    // name is on disk once the folder is.
    unbooked_.clear();
    return layer_.syncFolder(unbooked) == FileError::None;
  }
  return false;
}

bool RecordsFile::reset() {
  if (updating_) {
    return false;
  }
  const Busy busy(updating_);
  RecordsLock lock(path_, layer_, RecordsLock::Wait::Yes);
  if (!lock.locked()) {
    return false;
  }
  RecordsReset reset;
  const Rewritten done =
      settle(lock) ? rewriteRecords(lock, reset, layer_, problems_) : Rewritten::Untouched;
  if (done != Rewritten::Done) {
    if (done != Rewritten::Damaged && lock.created()) {  // made only to be locked
      layer_.remove(lock.realPath());
    }
    return false;
  }
  unbooked_.clear();
  // What other copies kept goes with the file, once the reset is on disk.
  bool removed = false;
  for (const UnbookedFile& file : readUnbookedFiles(lock.realPath(), layer_, SIZE_MAX)) {
    removed = layer_.remove(file.path) || removed;
  }
  if (removed) {
    layer_.syncFolder(lock.realPath());
  }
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
  if (opened != FileError::None) {
    return {RecordsFileState::Unreadable, nullptr};
  }
  // A journal a crashed copy left is finished first; the file is the same
  // one afterwards, as it is written where it lies.
  if (journalLeft(file, realPath(), layer_)) {
    finishLeftJournal();
  }
  const qint64 size = layer_.size(file);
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
