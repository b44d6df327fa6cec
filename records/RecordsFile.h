#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "RecordEntry.h"
#include "RecordsFileLayer.h"
#include "RecordsLock.h"
#include "RecordsProblems.h"
#include "RecordsRewrite.h"
#include "RecordsSnapshot.h"
#include "RoundResult.h"
#include "UnbookedFiles.h"

namespace vkn {

class RecordsEdit;

enum class RecordsFileState {
  Read,        // open for reading; may hold no records
  Missing,     // no such file, or a folder by that name
  Unreadable,  // there, but not a regular file that can be read
};

struct OpenedRecords {
  RecordsFileState state = RecordsFileState::Missing;
  std::unique_ptr<RecordsSnapshot> snapshot;  // set when Read
};

// "records.dat": the file of every name's wins, losses and draws, with the
// operations on it. Only a regular file is a records file; a link is followed
// to a regular file only. Anything else by that name (a FIFO, socket, device,
// a link to one or to nothing) is never opened for reading or writing, never
// replaced, and every operation fails on it at once.
class RecordsFile {
 public:
  // Bound to "records.dat" in the current working directory unless another
  // path is given. The layer does the file work; tests hand in one that fails
  // on purpose. It must outlive this object.
  explicit RecordsFile(QString path = QStringLiteral("records.dat"),
                       RecordsFileLayer& layer = RecordsFileLayer::plain());

  // Books a finished round under both players' names (see RoundBooking), in
  // one pass over the file (see rewriteRecords), under the system's lock for
  // the file (see RecordsLock), which serialises copies of the game; a lock
  // held by a live copy is waited for a few seconds. A missing file is
  // created; an empty or short one holds no records. When it returns true,
  // the round is on disk.
  // Whoever takes the lock first finishes what a copy that crashed left (a
  // journal of an update in place, see finishJournals) and books the rounds
  // other copies kept as they ended (see keepUnbooked), in the order they
  // were kept and ahead of its own, all in one update. The unbooked
  // rounds are booked with it, in the order they were played. A round that
  // cannot be booked now, with the file left as it was (the lock still held
  // after the wait, a file that cannot be written), stays unbooked in memory,
  // and so do the rounds after it, until bookUnbooked() or the next save books
  // them. Each round lands once: one whose update in place failed after its
  // journal was complete (it lands when the journal is finished), or halfway
  // where there is no journal, is not tried again. False when this round is
  // not on disk yet or a round was lost; and for RoundResult::None, with
  // nothing written or kept.
  bool save(RoundResult outcome, const QString& player1, const QString& player2);

  // Books the unbooked rounds, if the lock can be had. With Wait::No a lock
  // held by another copy is given up on at once, so a retry never keeps the
  // window waiting. True when none is left unbooked. Does nothing while
  // another records operation of this object is running (a retry from
  // inside that operation's wait).
  // With none unbooked, it still takes the lock (without waiting) if a copy
  // left a journal or unbooked rounds, to finish and book them: the game does so
  // as it starts.
  bool bookUnbooked(RecordsLock::Wait wait);
  std::size_t unbookedRounds() const { return unbooked_.size(); }

  // Keeps the unbooked rounds in a file beside the records, written and
  // synced without the lock, for the next copy that takes it (see
  // UnbookedFiles.h): the game's last step when a round is still unbooked as it
  // ends. True when none is left unbooked in memory.
  bool keepUnbooked();

  // Replaces the file by the one record "Игрок 1", 0, 0, 0; the same
  // guarantees. Once done, the unbooked rounds are forgotten with the file,
  // and so are the rounds other copies kept beside it.
  bool reset();

  // Opens the file for reading records one by one, without the lock; the
  // first records are read at once, so an unreadable file shows here. A
  // journal that a crashed copy left is finished first, under the lock if
  // it is free at once.
  OpenedRecords open() const;

  // What the operations met that the player should be told of (see
  // RecordsProblems), each once; those met since the last call.
  std::vector<RecordsProblem> takeProblems() { return problems_.take(); }

 private:
  enum class Booked { Yes, NotYet, Lost };

  // Takes the lock, settles what other copies left, and books the rounds
  // they kept and this copy's unbooked ones.
  Booked bookAll(RecordsLock::Wait wait);
  // One update of the rounds, under the journal of `files` if any: what it
  // booked, the memory's unbooked rounds forgotten once they are on disk (or
  // lost); nothing when the file was left as it was.
  std::optional<Booked> bookUnder(RecordsLock& lock, std::vector<UnbookedRound> rounds,
                                  const std::vector<UnbookedFile>& files);
  // Under the lock: finishes what other copies left (see finishJournals).
  bool settle(RecordsLock& lock);
  // Finishes a journal a crashed copy left, if the lock is free at once.
  void finishLeftJournal() const;
  // Whether a copy left a journal or unbooked rounds beside the file.
  bool othersLeftWork() const;
  // The path of the regular file the records path leads to, or the path.
  QString realPath() const;

  QString path_;
  RecordsFileLayer& layer_;
  std::deque<UnbookedRound> unbooked_;
  bool updating_ = false;
  mutable RecordsProblems problems_;
};

}  // namespace vkn
