#pragma once

#include <QString>
#include <memory>

#include "RecordEntry.h"
#include "RecordsFileLayer.h"
#include "RecordsSnapshot.h"
#include "RoundResult.h"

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
  // created; an empty or short one holds no records. False on any failure,
  // and for RoundResult::None, with nothing written.
  bool save(RoundResult outcome, const QString& player1, const QString& player2);

  // Replaces the file by the one record "Игрок 1", 0, 0, 0; the same
  // guarantees.
  bool reset();

  // Opens the file for reading records one by one, without the lock; the
  // first records are read at once, so an unreadable file shows here.
  OpenedRecords open() const;

 private:
  bool update(RecordsEdit& edit);

  QString path_;
  RecordsFileLayer& layer_;
};

}  // namespace vkn
