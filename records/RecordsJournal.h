#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include "FileHandle.h"
#include "RecordsFileLayer.h"

namespace vkn {

class RecordsLock;

// The journal of an update written in place: "<file>.journal" beside the
// records file, holding the new bytes of every range the update will write
// and the file's new length. It is written and synced before the first byte
// of the records file changes, then played onto the file, which is synced,
// and removed. Playing it is idempotent, so a crash at any point leaves
// either no journal and the old file, an incomplete journal (never played,
// the old file), or a complete one, which the next holder of the lock plays
// to the end: the update lands whole or not at all.
//
// Layout: "VKNJRN01", the old length (8 bytes); entries of an offset
// (8 bytes), a size (4 bytes, at most kMaxEntry) and that many bytes; then
// "VKNJEND1", the number of entries (8 bytes), the new length (8 bytes) and
// the SHA-256 of everything before it. Numbers are little-endian.
class JournalWriter {
 public:
  static constexpr qint64 kMaxEntry = 1 << 16;

  JournalWriter(RecordsFileLayer& layer, QString path) : layer_(layer), path_(std::move(path)) {}
  ~JournalWriter() { abandon(); }
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // Makes the journal (it must not exist) and writes its head.
  FileError begin(qint64 oldSize);
  // Adds the bytes that go to `at`; a long range becomes several entries.
  FileError add(qint64 at, const char* data, qint64 size);
  // Writes the end and syncs the journal and its folder: from here on the
  // update is bound to land. The journal is then closed and stays.
  FileError commit(qint64 newSize);
  // Removes a journal not committed (or not to be played); false if one may
  // be left behind.
  bool abandon();

 private:
  FileError put(const QByteArray& bytes);

  RecordsFileLayer& layer_;
  QString path_;
  FileHandle file_;
  bool made_ = false;
  bool committed_ = false;
  qint64 written_ = 0;
  quint64 entries_ = 0;
  QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// The journal's path for a records file (its real path).
QString journalPath(const QString& realPath);

// Plays the journal at `path` onto the open records file, or clears it if it
// is incomplete (see finishJournal), and removes it. None when no journal is
// left.
FileError playJournal(FileHandle& records, const QString& path, RecordsFileLayer& layer);

// Finishes or clears a journal left beside the locked records file: a
// complete one is played onto the file, which is synced, and removed; an
// incomplete one is removed, after cutting off what the update it began may
// have added to the file's end (zeros of a reservation). A journal beside a
// file that this lock has just made belongs to a file that is gone and is
// removed unplayed. None when no journal is left.
FileError finishJournal(RecordsLock& lock, RecordsFileLayer& layer);

}  // namespace vkn
