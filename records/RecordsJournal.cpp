/*
 * Makes an in-place update of the records file land whole or not at all, by writing the new bytes
 * to a second file first and copying them over afterwards. The writer runs begin, add for each
 * range, then commit, with a running hash over everything written; abandon drops a journal that
 * was not committed. On the playing side the whole journal is checked against that hash before the
 * records file is touched. A journal that passes is played, one that does not only has its
 * leftover growth cut back, and the journal is removed after either succeeds.
 */
#include "RecordsJournal.h"

#include <algorithm>
#include <vector>

#include "RecordsLock.h"

namespace vkn {

namespace {

constexpr char kHeadMagic[] = "VKNJRN01";
// Both marks are compared and written by kMagicSize, which leaves out the literal's closing NUL.
constexpr char kEndMagic[] = "VKNJEND1";
constexpr qint64 kMagicSize = 8;
constexpr qint64 kHeadSize = kMagicSize + 8;
constexpr qint64 kEntryHeadSize = 8 + 4;
constexpr qint64 kEndSize = kMagicSize + 8 + 8 + 32;
constexpr qint64 kHashed = kEndSize - 32;  // the end's own bytes that its hash covers
constexpr qint64 kBlock = 1 << 16;

// Lowest byte first: 0x0102 at width 4 becomes 02 01 00 00. numberAt must mirror this.
void appendNumber(QByteArray& bytes, quint64 value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

quint64 numberAt(const char* bytes, int width) {
  quint64 value = 0;
  for (int i = width - 1; i >= 0; --i) {
    // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and overwrite the
    // higher bytes already gathered.
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

// What a journal on disk says, once checked whole.
struct Journal {
  qint64 oldSize = -1;  // -1: not even its head can be read
  bool complete = false;
  quint64 entries = 0;
  qint64 newSize = 0;
  qint64 entriesEnd = 0;  // where the entries stop and the end begins
};

Journal readJournal(const FileHandle& file, RecordsFileLayer& layer) {
  Journal journal;
  const qint64 size = layer.size(file);
  char head[kHeadSize];
  if (size < kHeadSize || !layer.readFully(file, 0, head, kHeadSize) ||
      QByteArrayView(head, kMagicSize) != QByteArrayView(kHeadMagic, kMagicSize)) {
    return journal;
  }
  // Set before the end is checked, so that an incomplete journal still tells cutBack where the old
  // file stopped.
  journal.oldSize = static_cast<qint64>(numberAt(head + kMagicSize, 8));
  char end[kEndSize];
  // The smallest whole journal is 16 + 56 = 72 bytes; in anything shorter the head and the end
  // would overlap.
  if (size < kHeadSize + kEndSize || !layer.readFully(file, size - kEndSize, end, kEndSize) ||
      QByteArrayView(end, kMagicSize) != QByteArrayView(kEndMagic, kMagicSize)) {
    return journal;
  }
  journal.entriesEnd = size - kEndSize;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<char> block(static_cast<std::size_t>(kBlock));
  // Starts at 0, so the head is hashed too, in the same order as put() and commit() fed the
  // writer's hash.
  for (qint64 at = 0; at < journal.entriesEnd;) {
    const qint64 part = std::min(kBlock, journal.entriesEnd - at);
    if (!layer.readFully(file, at, block.data(), part)) {
      return journal;
    }
    hash.addData(QByteArrayView(block.data(), part));
    at += part;
  }
  hash.addData(QByteArrayView(end, kHashed));
  if (hash.result() != QByteArrayView(end + kHashed, 32)) {
    return journal;
  }
  journal.entries = numberAt(end + kMagicSize, 8);
  journal.newSize = static_cast<qint64>(numberAt(end + kMagicSize + 8, 8));
  // A stored length above the qint64 range turns negative in the cast and makes the journal count
  // as incomplete.
  journal.complete = journal.newSize >= 0;
  return journal;
}

// Writes every entry of a complete journal where it goes, sets the length
// and syncs the records file.
FileError play(const FileHandle& journalFile, const Journal& journal, FileHandle& records,
               RecordsFileLayer& layer) {
  std::vector<char> data(static_cast<std::size_t>(JournalWriter::kMaxEntry));
  qint64 at = kHeadSize;
  // Stopping partway leaves some ranges written. That is recoverable because the journal is kept
  // and a later play starts again from the first entry.
  for (quint64 entry = 0; entry < journal.entries; ++entry) {
    char head[kEntryHeadSize];
    if (at + kEntryHeadSize > journal.entriesEnd ||
        !layer.readFully(journalFile, at, head, kEntryHeadSize)) {
      return FileError::Failed;
    }
    const auto offset = static_cast<qint64>(numberAt(head, 8));
    const auto size = static_cast<qint64>(numberAt(head + 8, 4));
    at += kEntryHeadSize;
    // Checked before the read, so a size can neither overrun the buffer nor reach into the end
    // block.
    if (offset < 0 || size > JournalWriter::kMaxEntry || at + size > journal.entriesEnd ||
        !layer.readFully(journalFile, at, data.data(), size)) {
      return FileError::Failed;
    }
    if (const FileError written = layer.writeAt(records, offset, data.data(), size);
        written != FileError::None) {
      return written;
    }
    at += size;
  }
  // The entry count and the bytes must agree exactly before the length is changed.
  if (at != journal.entriesEnd) {
    return FileError::Failed;
  }
  if (const FileError cut = layer.resize(records, journal.newSize); cut != FileError::None) {
    return cut;
  }
  return layer.sync(records);
}

// Cuts the records file back to its length before an update that did not
// commit, where all it has past that is zeros (a reservation that could not
// keep the length); anything else there is not that update's.
FileError cutBack(FileHandle& records, qint64 oldSize, RecordsFileLayer& layer) {
  const qint64 size = layer.size(records);
  // An unreadable head gives -1 here, and then the records file is left as it is.
  if (oldSize < 0 || size <= oldSize) {
    return FileError::None;
  }
  std::vector<char> block(static_cast<std::size_t>(kBlock));
  for (qint64 at = oldSize; at < size;) {
    const qint64 part = std::min(kBlock, size - at);
    if (!layer.readFully(records, at, block.data(), part)) {
      return FileError::Failed;
    }
    // The whole excess is scanned before anything is cut. With an old length of 1000 and a size of
    // 1500, one nonzero byte among the last 500 keeps all 1500.
    if (std::any_of(block.begin(), block.begin() + part, [](char byte) { return byte != 0; })) {
      return FileError::None;
    }
    at += part;
  }
  if (const FileError cut = layer.resize(records, oldSize); cut != FileError::None) {
    return cut;
  }
  return layer.sync(records);
}

}  // namespace

QString journalPath(const QString& realPath) {
  return realPath + QStringLiteral(".journal");
}

FileError JournalWriter::begin(qint64 oldSize) {
  if (const FileError made = layer_.createNew(path_, nullptr, file_); made != FileError::None) {
    return made;
  }
  // Set only once the file exists, so abandon() never deletes a journal that was already there
  // when createNew failed.
  made_ = true;
  QByteArray head(kHeadMagic, kMagicSize);
  appendNumber(head, static_cast<quint64>(oldSize), 8);
  return put(head);
}

FileError JournalWriter::add(qint64 at, const char* data, qint64 size) {
  QByteArray bytes;
  while (size > 0) {
    // A range of 150000 bytes at offset 100 becomes entries of 65536, 65536 and 18928 bytes at
    // 100, 65636 and 131172. A size of 0 adds no entry.
    const qint64 part = std::min(size, kMaxEntry);
    bytes.clear();
    appendNumber(bytes, static_cast<quint64>(at), 8);
    appendNumber(bytes, static_cast<quint64>(part), 4);
    bytes.append(data, part);
    if (const FileError written = put(bytes); written != FileError::None) {
      return written;
    }
    ++entries_;
    at += part;
    data += part;
    size -= part;
  }
  return FileError::None;
}

FileError JournalWriter::commit(qint64 newSize) {
  QByteArray end(kEndMagic, kMagicSize);
  appendNumber(end, entries_, 8);
  appendNumber(end, static_cast<quint64>(newSize), 8);
  // The end's own fields go into the hash before the result is taken, matching the kHashed bytes
  // that readJournal adds last.
  hash_.addData(end);
  const QByteArray sealed = end + hash_.result();
  const qint64 at = written_;
  written_ += sealed.size();
  // The braces fix the order as write, file sync, folder sync; all three have run by the time the
  // first result is looked at.
  for (const FileError step : {layer_.writeAt(file_, at, sealed.constData(), sealed.size()),
                               layer_.sync(file_), layer_.syncFolder(path_)}) {
    if (step != FileError::None) {
      return step;
    }
  }
  // Turns abandon() into a no-op, so the destructor leaves the journal in place for playJournal.
  committed_ = true;
  file_.close();
  return FileError::None;
}

bool JournalWriter::abandon() {
  if (!made_ || committed_) {
    return true;
  }
  file_.close();
  made_ = false;
  // A failed remove still counts as success if nothing is at the path. Later calls return true
  // without trying again, so the first answer is the one to act on.
  return layer_.remove(path_) || layer_.inspect(path_) == PathKind::Missing;
}

FileError JournalWriter::put(const QByteArray& bytes) {
  const qint64 at = written_;
  // Advanced before the write and not rolled back, so after a failure the writer is fit only for
  // abandon().
  written_ += bytes.size();
  hash_.addData(bytes);
  return layer_.writeAt(file_, at, bytes.constData(), bytes.size());
}

FileError playJournal(FileHandle& records, const QString& path, RecordsFileLayer& layer) {
  FileHandle journalFile;
  if (const FileError opened = layer.openExisting(path, false, journalFile);
      opened != FileError::None) {
    return opened == FileError::Missing ? FileError::None : opened;
  }
  const Journal journal = readJournal(journalFile, layer);
  const FileError done = journal.complete ? play(journalFile, journal, records, layer)
                                          : cutBack(records, journal.oldSize, layer);
  journalFile.close();
  if (done != FileError::None) {
    return done;  // the journal stays for the next try
  }
  // Comes after the records file is synced; removing the journal earlier could lose the only full
  // copy of the update in a crash.
  if (!layer.remove(path)) {
    return FileError::Failed;
  }
  return layer.syncFolder(path);
}

FileError finishJournal(RecordsLock& lock, RecordsFileLayer& layer) {
  const QString path = journalPath(lock.realPath());
  switch (layer.inspect(path)) {
    case PathKind::Missing:
      return FileError::None;
    case PathKind::Regular:
      break;
    case PathKind::Directory:
    case PathKind::Other:
      return FileError::NotRegular;  // no update while something else is there
  }
  if (lock.created()) {
    return layer.remove(path) ? FileError::None : FileError::Failed;
  }
  // The file may have been closed by setFileAside() while the lock stayed held.
  if (const FileError opened = lock.reopenFile(layer); opened != FileError::None) {
    return opened;
  }
  return playJournal(lock.file(), path, layer);
}

}  // namespace vkn
