#pragma once

#include "RecordsFileLayer.h"
#include "RecordsLock.h"
#include "RecordsUpdate.h"

namespace vkn {

// Applies an edit to the locked records file in one streaming pass through a
// small buffer, whatever the file's size. Normally the edited copy is written
// to one fixed temporary file beside the real file ("<file>.tmp", made again
// by every update, so a copy killed halfway leaves at most that one behind),
// given the old file's owner, group and permission bits, synced, and put in
// place of the old in one step (on Windows after the old file is closed, under
// the lock): a reader sees the old records or the new. Where
// that cannot be done, because the folder takes no new file, the disk has no
// room for a second copy, or the copy cannot be given the old file's owner,
// the file is rewritten in place under the same lock: only the records that
// change are written, then the appended ones. False if the update failed;
// writes done in place before a failure stay.
bool rewriteRecords(RecordsLock& lock, RecordsEdit& edit, RecordsFileLayer& layer);

}  // namespace vkn
