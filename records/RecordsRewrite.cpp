#include "RecordsRewrite.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "RecordEntry.h"
#include "RecordsJournal.h"
#include "RecordsProblems.h"

namespace vkn {

namespace {

enum class Outcome { Done, InPlace, Failed, NotSynced };

// How the replace went, and whether the file may be reached through another
// name or mount (so that an update in place needs a journal every copy finds).
struct Replaced {
  Outcome outcome = Outcome::Failed;
  bool elsewhere = false;
};

// The most a journal takes in memory; an update that would need more is not
// made in place.
constexpr qint64 kMaxJournalInMemory = qint64{1} << 24;

bool allZero(const char* data, qint64 size) {
  return std::all_of(data, data + size, [](char byte) { return byte == 0; });
}

// The old file's size in whole records and the bytes of its incomplete tail.
struct OldFile {
  qint64 whole = 0;
  qint64 size = 0;
};

OldFile measure(RecordsLock& lock, const RecordsEdit& edit, RecordsFileLayer& layer) {
  if (!edit.keepsRecords()) {
    return {0, 0};
  }
  const qint64 size = layer.size(lock.file());
  return {size < 0 ? -1 : recordOffset(wholeRecords(size)), size};
}

// One pass over the old file's whole records through a small buffer: the
// edit counts the round in each chunk, then `store(at, data, size, changed)`
// puts the chunk where it goes; `before`, if given, holds the chunk as read
// meanwhile. The first failure ends the pass.
template <class Store>
FileError passOverRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer,
                          const OldFile& old, Store store, std::vector<char>* before = nullptr) {
  const qint64 chunk = recordOffset(std::max<qint64>(wholeRecords(layer.chunkSize()), 1));
  std::vector<char> buffer(
      static_cast<std::size_t>(std::min(chunk, std::max<qint64>(old.whole, 1))));
  for (qint64 at = 0; at < old.whole;) {
    const qint64 size = std::min<qint64>(static_cast<qint64>(buffer.size()), old.whole - at);
    if (!layer.readFully(lock.file(), at, buffer.data(), size)) {
      return FileError::Failed;
    }
    if (before) {
      before->assign(buffer.begin(), buffer.begin() + size);
    }
    const bool changed = edit.edit(buffer.data(), static_cast<std::size_t>(wholeRecords(size)));
    if (const FileError stored = store(at, buffer.data(), size, changed);
        stored != FileError::None) {
      return stored;
    }
    at += size;
  }
  return FileError::None;
}

// The bytes of an incomplete last record; false if they cannot be read.
bool readTail(RecordsLock& lock, RecordsFileLayer& layer, const OldFile& old, QByteArray& tail) {
  if (old.size <= old.whole) {
    tail.clear();
    return true;
  }
  tail = QByteArray(old.size - old.whole, '\0');
  return layer.readFully(lock.file(), old.whole, tail.data(), tail.size());
}

// A failure to make the copy that a rewrite in place may yet get around.
bool inPlaceHelps(FileError error) {
  return error == FileError::Denied || error == FileError::NoRoom || error == FileError::Exists;
}

Replaced replaceWhole(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer) {
  const OldFile old = measure(lock, edit, layer);
  if (old.whole < 0) {
    return {Outcome::Failed};
  }
  // A new file would take only this one of the file's names; a file mounted
  // where it is cannot be replaced.
  const qint64 links = layer.linkCount(lock.file());
  if (links < 0) {
    return {Outcome::Failed};
  }
  if (links > 1 || layer.isMountPoint(lock.realPath())) {
    return {Outcome::InPlace, true};
  }
  const QString temporary = lock.realPath() + QStringLiteral(".tmp");
  layer.remove(temporary);  // left by a copy that was killed
  FileHandle copy;
  if (const FileError made = layer.createNew(temporary, &lock.file(), copy);
      made != FileError::None) {
    return {inPlaceHelps(made) ? Outcome::InPlace : Outcome::Failed};
  }
  auto drop = [&](FileError error) {
    copy.close();
    layer.remove(temporary);
    return Replaced{error == FileError::NoRoom ? Outcome::InPlace : Outcome::Failed};
  };

  const FileError copied =
      passOverRecords(lock, edit, layer, old, [&](qint64 at, const char* data, qint64 size, bool) {
        // Runs of empty records stay holes, so a sparse file stays sparse.
        return allZero(data, size) ? FileError::None : layer.writeAt(copy, at, data, size);
      });
  if (copied != FileError::None) {
    return drop(copied);
  }
  QByteArray tail;
  if (!readTail(lock, layer, old, tail)) {
    return drop(FileError::Failed);
  }
  const QByteArray ending = edit.ending(tail);
  for (const FileError step : {layer.writeAt(copy, old.whole, ending.constData(), ending.size()),
                               layer.resize(copy, old.whole + ending.size()), layer.sync(copy)}) {
    if (step != FileError::None) {
      return drop(step);
    }
  }
  copy.close();
  lock.setFileAside();
  if (const FileError replaced = layer.replace(temporary, lock.realPath());
      replaced != FileError::None) {
    // A replace either happens or leaves the old file as it was; wherever it
    // is refused, writing in place may still work. Refused as busy, the file
    // is a mount of its own.
    layer.remove(temporary);
    return {Outcome::InPlace, replaced == FileError::Busy};
  }
  // The new name on disk: until the folder is synced, a crash of the system
  // may bring the old file back.
  return {layer.syncFolder(lock.realPath()) == FileError::None ? Outcome::Done
                                                               : Outcome::NotSynced};
}

// A range of the file that the rewrite in place will write.
struct Span {
  qint64 at = 0;
  qint64 size = 0;
};

// Where a round changed a chunk: runs of whole records that differ from what
// the file holds.
template <class Found>
void changedRuns(qint64 at, const char* before, const char* after, qint64 size, Found found) {
  const auto record = static_cast<qint64>(kRecordSize);
  for (qint64 first = 0; first < size; first += record) {
    if (std::equal(before + first, before + first + record, after + first)) {
      continue;
    }
    qint64 last = first + record;
    while (last < size && !std::equal(before + last, before + last + record, after + last)) {
      last += record;
    }
    found(at + first, before + first, after + first, last - first);
    first = last;
  }
}

// Writes the changes in place without a journal (see rewriteRecords).
Rewritten writeWithoutJournal(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer,
                              const OldFile& old, qint64 oldSize, const std::vector<Span>& changes,
                              const QByteArray& ending, bool newEnding) {
  FileHandle& file = lock.file();
  // Room for every byte to be written, before any is: a full disk or quota
  // fails here, with nothing written.
  for (const Span& span : changes) {
    if (span.size > 0 && layer.reserve(file, span.at, span.size) != FileError::None) {
      // A reservation that could not keep the length may have grown the file.
      if (layer.size(file) > oldSize) {
        layer.resize(file, oldSize);
      }
      return Rewritten::Untouched;
    }
  }
  // Only the chunks the round changed are written back.
  edit.restart();
  const FileError edited = passOverRecords(
      lock, edit, layer, old, [&](qint64 at, const char* data, qint64 size, bool changed) {
        return changed ? layer.writeAt(file, at, data, size) : FileError::None;
      });
  if (edited != FileError::None) {
    return Rewritten::Damaged;
  }
  if (newEnding) {
    // The new end is written before the file is cut, so a reset never leaves
    // it empty.
    if (layer.writeAt(file, old.whole, ending.constData(), ending.size()) != FileError::None ||
        layer.resize(file, old.whole + ending.size()) != FileError::None) {
      return Rewritten::Damaged;
    }
  }
  if (layer.sync(file) != FileError::None ||
      (lock.created() && layer.syncFolder(lock.realPath()) != FileError::None)) {
    return Rewritten::Damaged;
  }
  return Rewritten::Done;
}

// Where the journal of an update in place was put, if anywhere.
struct Committed {
  std::optional<JournalPlace> place;
  FileError error = FileError::None;  // why not, when nowhere
  bool left = false;  // a journal that failed may be on disk: nothing must be tried again
};

Committed commitJournal(RecordsLock& lock, const QByteArray& bytes, bool elsewhere,
                        RecordsFileLayer& layer) {
  const FileError attached = writeJournal(lock, JournalPlace::WithTheFile, bytes, layer);
  if (attached == FileError::None) {
    return {JournalPlace::WithTheFile};
  }
  // A note that was set but could not be synced may be there all the same.
  if (attached != FileError::Unsupported &&
      removeJournal(lock, JournalPlace::WithTheFile, layer) != FileError::None) {
    return {std::nullopt, attached, true};
  }
  // A journal beside the file is found only through this name of it.
  if (elsewhere || (attached != FileError::Unsupported && attached != FileError::NoRoom &&
                    attached != FileError::Denied)) {
    return {std::nullopt, attached};
  }
  const FileError beside = writeJournal(lock, JournalPlace::Beside, bytes, layer);
  if (beside == FileError::None) {
    return {JournalPlace::Beside};
  }
  return {std::nullopt, beside};
}

Rewritten rewriteInPlace(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer,
                         RecordsProblems& problems, const std::vector<UnbookedFile>& unbooked,
                         bool elsewhere) {
  FileHandle& file = lock.file();
  const OldFile old = measure(lock, edit, layer);
  const qint64 oldSize = layer.size(file);
  if (old.whole < 0 || oldSize < 0) {
    return Rewritten::Untouched;
  }

  // A pass that writes nothing to the file: what will change, with what it
  // replaces, into the journal; and the new end.
  Journal journal;
  journal.oldSize = oldSize;
  journal.rounds = static_cast<quint32>(edit.rounds());
  qint64 journalSize = 0;
  std::vector<Span> changes;
  std::vector<char> before;
  auto note = [&](qint64 at, const char* was, const char* now, qint64 size) {
    journalSize += 12 + 2 * size;
    if (journalSize <= kMaxJournalInMemory) {
      journal.runs.push_back({at, QByteArray(was, size), QByteArray(now, size)});
    }
  };
  edit.restart();
  const FileError found = passOverRecords(
      lock, edit, layer, old,
      [&](qint64 at, const char* data, qint64 size, bool changed) {
        if (changed) {
          changes.push_back({at, size});
          changedRuns(at, before.data(), data, size, note);
        }
        return FileError::None;
      },
      &before);
  QByteArray tail;
  if (found != FileError::None || !readTail(lock, layer, old, tail)) {
    return Rewritten::Untouched;
  }
  const QByteArray ending = edit.ending(tail);
  const bool newEnding = ending != tail || !edit.keepsRecords();
  if (newEnding) {
    changes.push_back({old.whole, ending.size()});
    // What the end replaces: the tail, or for the reset the file's start.
    QByteArray was(std::clamp<qint64>(oldSize - old.whole, 0, ending.size()), '\0');
    if (!layer.readFully(file, old.whole, was.data(), was.size())) {
      return Rewritten::Untouched;
    }
    journalSize += 12 + was.size() + ending.size();
    if (journalSize <= kMaxJournalInMemory) {
      journal.runs.push_back({old.whole, was, ending});
    }
  }
  if (changes.empty()) {
    return Rewritten::Done;  // nothing to write, nothing to sync
  }
  journal.newSize = newEnding ? old.whole + ending.size() : oldSize;
  if (!unbooked.empty()) {
    journal.unbookedFolder = layer.folderIdentity(lock.realPath());
    if (journal.unbookedFolder.isEmpty()) {
      return Rewritten::Untouched;
    }
    for (const UnbookedFile& unbookedFile : unbooked) {
      journal.unbookedFiles.push_back({unbookedFile.name, unbookedFile.id});
    }
  }

  Committed committed;
  if (journalSize <= kMaxJournalInMemory) {
    committed = commitJournal(lock, encodeJournal(journal), elsewhere, layer);
  } else {
    committed.error = FileError::NoRoom;
  }
  if (committed.left) {
    return Rewritten::Damaged;
  }
  if (!committed.place) {
    const bool noJournalHere = committed.error == FileError::Denied ||
                               committed.error == FileError::NoRoom ||
                               committed.error == FileError::Unsupported;
    if (elsewhere) {
      if (committed.error == FileError::Unsupported) {
        problems.add(RecordsProblemKind::SharedNoJournal, lock.realPath());
        return Rewritten::Refused;
      }
      return Rewritten::Untouched;
    }
    // Unbooked rounds are booked under a journal only: without one a crash could
    // book them twice.
    if (!unbooked.empty() || !noJournalHere) {
      return Rewritten::Untouched;
    }
    return writeWithoutJournal(lock, edit, layer, old, oldSize, changes, ending, newEnding);
  }
  const JournalPlace place = *committed.place;

  // Bound to land from here on. Room for every byte first, so that a full
  // disk or quota fails before any is written; the journal then goes again.
  for (const Span& span : changes) {
    if (span.size > 0 && layer.reserve(file, span.at, span.size) != FileError::None) {
      // A reservation that could not keep the length has grown the file:
      // back to its length, then the journal may go.
      const qint64 now = layer.size(file);
      if (now < 0 || (now != oldSize && (layer.resize(file, oldSize) != FileError::None ||
                                         layer.sync(file) != FileError::None))) {
        return Rewritten::Damaged;
      }
      return removeJournal(lock, place, layer) == FileError::None ? Rewritten::Untouched
                                                                  : Rewritten::Damaged;
    }
  }
  if (playJournal(journal, file, layer) != FileError::None) {
    return Rewritten::Damaged;  // the journal stays; the next holder of the lock lands it
  }
  if (lock.created() && layer.syncFolder(lock.realPath()) != FileError::None) {
    return Rewritten::Damaged;
  }
  // The rounds are on disk: their unbooked files may go, and then the journal.
  // Where that fails the journal stays, and the next holder of the lock
  // finds the file as it says and finishes the rest.
  if (removeBookedFiles(lock, journal, layer) &&
      removeJournal(lock, place, layer) != FileError::None) {
    const bool withTheFile = place == JournalPlace::WithTheFile;
    problems.add(RecordsProblemKind::JournalStuck,
                 withTheFile ? lock.realPath() : journalPath(lock.realPath()), withTheFile);
  }
  return Rewritten::Done;
}

}  // namespace

Rewritten rewriteRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer,
                         RecordsProblems& problems, const std::vector<UnbookedFile>& unbooked) {
  Replaced replaced{Outcome::InPlace, false};
  if (unbooked.empty()) {
    replaced = replaceWhole(lock, edit, layer);
  } else if (const qint64 links = layer.linkCount(lock.file()); links != 1) {
    replaced.elsewhere = true;  // or not known
  } else {
    replaced.elsewhere = layer.isMountPoint(lock.realPath());
  }
  switch (replaced.outcome) {
    case Outcome::Done:
      return Rewritten::Done;
    case Outcome::NotSynced:
      return Rewritten::Damaged;  // in the file, but perhaps not on disk: not tried again
    case Outcome::InPlace:
      if (lock.reopenFile(layer) != FileError::None) {
        return Rewritten::Untouched;
      }
      return rewriteInPlace(lock, edit, layer, problems, unbooked, replaced.elsewhere);
    case Outcome::Failed:
      break;
  }
  return Rewritten::Untouched;
}

}  // namespace vkn
