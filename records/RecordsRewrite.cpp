#include "RecordsRewrite.h"

#include <algorithm>
#include <vector>

#include "RecordEntry.h"
#include "RecordsJournal.h"

namespace vkn {

namespace {

enum class Outcome { Done, InPlace, Failed };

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
  const auto record = static_cast<qint64>(kRecordSize);
  return {size < 0 ? -1 : size - size % record, size};
}

// One pass over the old file's whole records through a small buffer: the
// edit counts the round in each chunk, then `store(at, data, size, changed)`
// puts the chunk where it goes; `before`, if given, holds the chunk as read
// meanwhile. The first failure ends the pass.
template <class Store>
FileError passOverRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer,
                          const OldFile& old, Store store, std::vector<char>* before = nullptr) {
  const qint64 chunk =
      std::max<qint64>(layer.chunkSize() / qint64{kRecordSize}, 1) * qint64{kRecordSize};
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
    const bool changed = edit.edit(buffer.data(), static_cast<std::size_t>(size) / kRecordSize);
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

Outcome replaceWhole(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer) {
  const OldFile old = measure(lock, edit, layer);
  if (old.whole < 0) {
    return Outcome::Failed;
  }
  // A new file would take only this one of the file's names.
  const qint64 links = layer.linkCount(lock.file());
  if (links < 0) {
    return Outcome::Failed;
  }
  if (links > 1) {
    return Outcome::InPlace;
  }
  const QString temporary = lock.realPath() + QStringLiteral(".tmp");
  layer.remove(temporary);  // left by a copy that was killed
  FileHandle copy;
  if (const FileError made = layer.createNew(temporary, &lock.file(), copy);
      made != FileError::None) {
    return inPlaceHelps(made) ? Outcome::InPlace : Outcome::Failed;
  }
  auto drop = [&](FileError error) {
    copy.close();
    layer.remove(temporary);
    return error == FileError::NoRoom ? Outcome::InPlace : Outcome::Failed;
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
  if (layer.replace(temporary, lock.realPath()) != FileError::None) {
    // A replace either happens or leaves the old file as it was; wherever it
    // is refused, writing in place may still work.
    layer.remove(temporary);
    return Outcome::InPlace;
  }
  return Outcome::Done;
}

// A range of the file that the rewrite in place will write.
struct Span {
  qint64 at = 0;
  qint64 size = 0;
};

// Whether the journal's failure leaves writing in place without one: the
// folder takes no new file, or the disk has no room even for the journal.
bool journalImpossible(FileError error) {
  return error == FileError::Denied || error == FileError::NoRoom;
}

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
    found(at + first, after + first, last - first);
    first = last;
  }
}

Rewritten rewriteInPlace(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer) {
  FileHandle& file = lock.file();
  const OldFile old = measure(lock, edit, layer);
  const qint64 oldSize = layer.size(file);
  if (old.whole < 0 || oldSize < 0) {
    return Rewritten::Untouched;
  }
  // The journal first, where the folder lets one be made; where it does not,
  // the file is written in place all the same, as it was before journals.
  JournalWriter journal(layer, journalPath(lock.realPath()));
  FileError journaling = journal.begin(oldSize);
  if (journaling != FileError::None && (!journal.abandon() || !journalImpossible(journaling))) {
    return Rewritten::Untouched;
  }
  auto unjournal = [&](FileError error) {
    journaling = error;
    return journal.abandon() && journalImpossible(error);
  };

  // A pass that writes nothing to the file: what will change (into the
  // journal), and the new end.
  std::vector<Span> changes;
  std::vector<char> before;
  edit.restart();
  QByteArray tail;
  const FileError found = passOverRecords(
      lock, edit, layer, old,
      [&](qint64 at, const char* data, qint64 size, bool changed) {
        if (!changed) {
          return FileError::None;
        }
        changes.push_back({at, size});
        if (journaling != FileError::None) {
          return FileError::None;
        }
        FileError added = FileError::None;
        changedRuns(at, before.data(), data, size,
                    [&](qint64 runAt, const char* run, qint64 runSize) {
                      if (added == FileError::None) {
                        added = journal.add(runAt, run, runSize);
                      }
                    });
        if (added != FileError::None && !unjournal(added)) {
          return added;
        }
        return FileError::None;
      },
      &before);
  if (found != FileError::None || !readTail(lock, layer, old, tail)) {
    return Rewritten::Untouched;
  }
  const QByteArray ending = edit.ending(tail);
  const bool newEnding = ending != tail || !edit.keepsRecords();
  if (newEnding) {
    changes.push_back({old.whole, ending.size()});
    if (journaling == FileError::None) {
      if (const FileError added = journal.add(old.whole, ending.constData(), ending.size());
          added != FileError::None && !unjournal(added)) {
        return Rewritten::Untouched;
      }
    }
  }
  if (changes.empty()) {
    return Rewritten::Done;  // nothing to write, nothing to sync
  }
  // Room for every byte to be written, before any is: a full disk or quota
  // fails here, with nothing written.
  for (const Span& span : changes) {
    if (span.size > 0 && layer.reserve(file, span.at, span.size) != FileError::None) {
      return Rewritten::Untouched;
    }
  }

  if (journaling == FileError::None) {
    const qint64 newSize = newEnding ? old.whole + ending.size() : oldSize;
    if (const FileError committed = journal.commit(newSize); committed != FileError::None) {
      // A journal that may be whole and stays would be played later: the
      // round must then not be tried again.
      return journal.abandon() ? Rewritten::Untouched : Rewritten::Damaged;
    }
    // Bound to land from here on: if playing fails, the journal stays and
    // the next holder of the lock plays it.
    return playJournal(file, journalPath(lock.realPath()), layer) == FileError::None
               ? Rewritten::Done
               : Rewritten::Damaged;
  }

  // No journal: only the chunks the round changed are written back.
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
  return layer.sync(file) == FileError::None ? Rewritten::Done : Rewritten::Damaged;
}

}  // namespace

Rewritten rewriteRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer) {
  switch (replaceWhole(lock, edit, layer)) {
    case Outcome::Done:
      return Rewritten::Done;
    case Outcome::InPlace:
      if (lock.reopenFile(layer) != FileError::None) {
        return Rewritten::Untouched;
      }
      return rewriteInPlace(lock, edit, layer);
    case Outcome::Failed:
      break;
  }
  return Rewritten::Untouched;
}

}  // namespace vkn
