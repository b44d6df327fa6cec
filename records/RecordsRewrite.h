#pragma once

#include "RecordsFileLayer.h"
#include "RecordsLock.h"
#include "RecordsUpdate.h"

namespace vkn {

// How an update ended.
enum class Rewritten {
  Done,       // the edit is in the file
  Untouched,  // the file is as it was: the edit may be tried again
  Damaged,    // failed while writing in place: the edit may be in the file in
              // part, or in a journal that lands it later, so trying it
              // again could count it twice
};

// Applies an edit to the locked records file in one streaming pass through a
// small buffer, whatever the file's size. Normally the edited copy is written
// to one fixed temporary file beside the real file ("<file>.tmp", made again
// by every update, so a copy killed halfway leaves at most that one behind),
// given the old file's owner, group and permission bits, synced, and put in
// place of the old in one step (on Windows after the old file is closed, under
// the lock): a reader sees the old records or the new. Where that cannot be
// done, the file is rewritten in place under the same lock: when the folder
// takes no new file, the disk has no room for a second copy, the copy cannot
// be given the old file's owner, the file has a second name (a hard link,
// which a new file would split off), or the replace step fails (a file
// bind-mounted into a container, a file another program holds open on
// Windows), which leaves the old file as it was. In place, a first pass finds
// what will change, writes the new bytes to a journal beside the file (see
// JournalWriter) and makes room for them on the disk; only once the journal
// is synced are the changed records and the appended ones written, so that
// neither a full disk nor a crash leaves the file half booked. Where no
// journal can be made (the folder takes no new file, the disk has no room
// for it), the changes are written in place without one: a full disk still
// leaves the file untouched, but a crash in the midst can leave part of
// the edit.
Rewritten rewriteRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer);

}  // namespace vkn
