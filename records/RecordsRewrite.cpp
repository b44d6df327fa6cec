#include "RecordsRewrite.h"

#include <algorithm>
#include <vector>

#include "RecordEntry.h"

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
// puts the chunk where it goes. The first failure ends the pass.
template <class Store>
FileError passOverRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer,
                          const OldFile& old, Store store) {
  const qint64 chunk =
      std::max<qint64>(layer.chunkSize() / qint64{kRecordSize}, 1) * qint64{kRecordSize};
  std::vector<char> buffer(
      static_cast<std::size_t>(std::min(chunk, std::max<qint64>(old.whole, 1))));
  for (qint64 at = 0; at < old.whole;) {
    const qint64 size = std::min<qint64>(static_cast<qint64>(buffer.size()), old.whole - at);
    if (!layer.readFully(lock.file(), at, buffer.data(), size)) {
      return FileError::Failed;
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
  tail = QByteArray(old.size - old.whole, '\0');
  return layer.readFully(lock.file(), old.whole, tail.data(), tail.size());
}

// A failure that a rewrite in place may yet get around.
bool inPlaceHelps(FileError error) {
  return error == FileError::Denied || error == FileError::NoRoom || error == FileError::Exists;
}

Outcome replaceWhole(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer) {
  const OldFile old = measure(lock, edit, layer);
  if (old.whole < 0) {
    return Outcome::Failed;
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
  if (const FileError replaced = layer.replace(temporary, lock.realPath());
      replaced != FileError::None) {
    layer.remove(temporary);
    return replaced == FileError::Denied ? Outcome::InPlace : Outcome::Failed;
  }
  return Outcome::Done;
}

bool rewriteInPlace(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer) {
  FileHandle& file = lock.file();
  const OldFile old = measure(lock, edit, layer);
  if (old.whole < 0) {
    return false;
  }
  edit.restart();
  // Only the chunks the round changed are written back.
  const FileError edited = passOverRecords(
      lock, edit, layer, old, [&](qint64 at, const char* data, qint64 size, bool changed) {
        return changed ? layer.writeAt(file, at, data, size) : FileError::None;
      });
  QByteArray tail;
  if (edited != FileError::None || !readTail(lock, layer, old, tail)) {
    return false;
  }
  const QByteArray ending = edit.ending(tail);
  if (ending != tail || !edit.keepsRecords()) {
    // The new end is written before the file is cut, so a reset never leaves
    // it empty.
    if (layer.writeAt(file, old.whole, ending.constData(), ending.size()) != FileError::None ||
        layer.resize(file, old.whole + ending.size()) != FileError::None) {
      return false;
    }
  }
  return layer.sync(file) == FileError::None;
}

}  // namespace

bool rewriteRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer) {
  switch (replaceWhole(lock, edit, layer)) {
    case Outcome::Done:
      return true;
    case Outcome::InPlace:
      return lock.reopenFile(layer) == FileError::None && rewriteInPlace(lock, edit, layer);
    case Outcome::Failed:
      break;
  }
  return false;
}

}  // namespace vkn
