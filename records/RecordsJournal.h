#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "FileHandle.h"
#include "RecordsFileLayer.h"

namespace vkn {

class RecordsLock;
class RecordsProblems;

// The journal of an update written where the file lies. It is on disk,
// whole, before the first byte of the records file changes; then the file is
// written and synced, the unbooked files whose rounds it books are removed, and
// the journal goes. Whoever next takes the lock, through any name of the
// file, finishes a journal a crashed copy left before anything else: the update
// lands whole or not at all.
//
// It is kept with the file itself where the file system keeps notes (see
// RecordsFileLayer::readNote), so that every name, hard link and mount of
// the file finds it; only where it keeps none, and the file has one name and
// is no mount, is it a file beside the records, "<file>.journal". A journal
// is never trusted blindly: it is played only when it asks for what an
// update of this program writes (see journalIsSound) and fits the file as
// it is (see JournalFit); a journal beside the file only when it is a plain
// file of this user's (RecordsFileLayer::openOwn).
//
// Layout: "VKNJRN02"; the old length, the new length (8 bytes each); the
// number of rounds the update books (0: the reset) and of runs (4 bytes
// each); per run its offset (8), its size (4), the bytes it replaces (as far
// as the old length reaches) and its new bytes; the identity of the folder
// of the unbooked files it books (1 byte of length, then the bytes), their number
// (4), per file the length of its name (2), the name and its identity (16
// bytes); then the SHA-256 of everything before it. Numbers are
// little-endian.
struct JournalRun {
  qint64 at = 0;
  QByteArray before;  // the bytes the run replaces inside the old length
  QByteArray after;   // the run's new bytes
};

// A unbooked file whose rounds an update books, by its name beside the records
// and its identity (unbookedFileId).
struct UnbookedFileRef {
  QString name;
  QByteArray id;
};

struct Journal {
  qint64 oldSize = 0;
  qint64 newSize = 0;
  quint32 rounds = 0;
  std::vector<JournalRun> runs;
  QByteArray unbookedFolder;  // RecordsFileLayer::folderIdentity of the unbooked files
  std::vector<UnbookedFileRef> unbookedFiles;
};

QByteArray encodeJournal(const Journal& journal);
// Nothing when the bytes are no whole journal (or their checksum is wrong).
std::optional<Journal> decodeJournal(QByteArrayView bytes);

// Whether a journal asks only for what an update of this program writes to
// the records file named `recordsName`: runs of whole records, in order, not
// overlapping, inside the old length, but for the new records a booking
// appends (at most two a round) where the whole records end; the reset's one
// record; unbooked files of that records file by name.
bool journalIsSound(const Journal& journal, const QString& recordsName);

// How a sound journal fits the file as it is now.
enum class JournalFit {
  Applied,   // the file holds all that the journal writes, at its new length
  Halfway,   // every byte is as before or as after (a crash in the midst)
  Mismatch,  // the file has changed since: the journal is not this file's now
  Failed,    // the file cannot be read
};
JournalFit fitOf(const Journal& journal, const FileHandle& records, RecordsFileLayer& layer);

// Writes the journal's runs, sets the new length and syncs the file.
FileError playJournal(const Journal& journal, FileHandle& records, RecordsFileLayer& layer);

// Where an update's journal is kept.
enum class JournalPlace { WithTheFile, Beside };

// The journal's file beside a records file (its real path).
QString journalPath(const QString& realPath);

// Puts a journal on disk, whole, at `place`; on failure nothing of it stays
// (as far as it could be removed).
FileError writeJournal(RecordsLock& lock, JournalPlace place, const QByteArray& bytes,
                       RecordsFileLayer& layer);
// Removes the journal at `place` for good.
FileError removeJournal(RecordsLock& lock, JournalPlace place, RecordsFileLayer& layer);

// Removes the unbooked files a journal has booked, once their rounds are on
// disk: those beside the locked file that still bear their identity. Where
// the journal's unbooked files lie in another folder (it was finished through
// another name of the file), the file keeps a note of their identities for
// the copies in that folder (see settleBookedFiles). False when one of
// them could not be removed or noted.
bool removeBookedFiles(RecordsLock& lock, const Journal& journal, RecordsFileLayer& layer);

// Under the lock, before any update: finishes or clears every journal a
// copy left, with the file or beside it, and removes unbooked files of this
// folder that another copy booked through another name. A journal that
// cannot be trusted or does not fit is never played (and is said, once, in
// `problems`). False when the file must not be updated now: a journal that
// must land could not be finished, or the state of the file is not known.
bool finishJournals(RecordsLock& lock, RecordsFileLayer& layer, RecordsProblems& problems);

// Whether a copy left a journal (with the open file or beside it) or a note
// of booked unbooked files for this folder.
bool journalLeft(const FileHandle& records, const QString& realPath, RecordsFileLayer& layer);

}  // namespace vkn
