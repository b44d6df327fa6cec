#pragma once

#include <vector>

#include "RecordsFileLayer.h"
#include "RecordsLock.h"
#include "RecordsUpdate.h"
#include "UnbookedFiles.h"

namespace vkn {

class RecordsProblems;

// How an update ended.
enum class Rewritten {
  Done,       // the edit is in the file, on disk
  Untouched,  // the file is as it was: the edit may be tried again
  Damaged,    // failed while writing in place: the edit may be in the file in
              // part, or in a journal that lands it later, so trying it
              // again could count it twice
  Refused,    // the file is as it was, and cannot be updated safely where it
              // is (said in the problems): trying again does not help until
              // the file or its file system changes
};

// Applies an edit to the locked records file in one streaming pass through a
// small buffer, whatever the file's size, and returns once it is on disk.
//
// Normally the edited copy is written to one fixed temporary file beside the
// real file ("<file>.tmp", made again by every update, so a copy killed
// halfway leaves at most that one behind), given the old file's owner, group
// and permission bits, synced, put in place of the old in one step (on
// Windows after the old file is closed, under the lock), and the folder is
// synced: a reader sees the old records or the new, and after a crash the
// disk holds one or the other.
//
// Where that cannot be done, the file is rewritten where it lies under the
// same lock: when the folder takes no new file, the disk has no room for a
// second copy, the copy cannot be given the old file's owner, the file has a
// second name (a hard link, which a new file would split off) or is a mount
// of its own, or the replace step fails (a file another program holds open
// on Windows), which leaves the old file as it was. A first pass finds what
// will change and writes it, with the bytes it replaces, to a journal (see
// RecordsJournal.h); room for the new bytes is made on the disk; only then
// are they written, so that neither a full disk nor a crash leaves the file
// half booked. Where no journal can be kept (the folder takes no new file and
// the file system keeps no notes, or the disk has no room even for the
// journal), the changes are written in place without one: a full disk still
// leaves the file untouched, but a crash in the midst can leave part of the
// edit. That is never done to a file with another name or mount, which a
// copy elsewhere could find half written: Refused.
//
// With `unbooked`, the edit books the rounds of those unbooked files (ahead of any
// others): the update is then made in place under a journal that names
// them, and they are removed once the rounds are on disk, so that a crash
// at any point books them once.
Rewritten rewriteRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer,
                         RecordsProblems& problems, const std::vector<UnbookedFile>& unbooked = {});

}  // namespace vkn
