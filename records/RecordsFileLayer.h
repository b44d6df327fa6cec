#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>

#include "FileHandle.h"
#include "RecordEntry.h"

namespace vkn {

// How a step of the file work failed. The kinds decide what an update does
// next: when the temporary copy beside the records cannot be made (Denied,
// NoRoom, Exists) or written (NoRoom), the update writes the file in place, as
// it does after any failure to put the copy in the file's place.
enum class FileError {
  None,
  Missing,      // no such file (or note)
  NotRegular,   // a folder, FIFO, socket, device or dangling link; for openOwn() any link
  NotOurs,      // another user's file, or one with a second name (openOwn())
  Denied,       // no rights (to the file, the folder, or to give a file its owner)
  NoRoom,       // disk full or over quota
  Exists,       // an exclusive create found the name taken
  Busy,         // the lock is held by another copy of the game; a replace onto a mount
  Unsupported,  // the file system keeps no notes with a file, or none this large
  Failed,       // anything else
};

// What a path names, links followed. A link that leads nowhere is Other.
enum class PathKind { Missing, Regular, Directory, Other };

// Every step of the records' file work that can fail, one call each, so that
// a test can make any single one of them fail (tests run as root, and
// permission bits do not stop root). The game uses DesktopFileLayer, which
// waits for a lock through the desktop; plain() serves tools and tests.
// Nothing here ever blocks on a FIFO or device: only regular files are opened.
class RecordsFileLayer {
 public:
  virtual ~RecordsFileLayer() = default;

  virtual PathKind inspect(const QString& path);
  // The path of the regular file that `path` names, links resolved; empty on
  // failure.
  virtual QString resolve(const QString& path);
  // Opens an existing regular file; NotRegular for anything else.
  virtual FileError openExisting(const QString& path, bool writable, FileHandle& out);
  // Opens for reading a file the game itself left beside the records (a
  // journal, unbooked rounds), trusting nothing about it: a link is not followed
  // (NotRegular, as for anything but a plain file), and a file that belongs
  // to another user than this one or root, or has a second name, is NotOurs.
  virtual FileError openOwn(const QString& path, FileHandle& out);
  // Creates a file that must not exist yet, for reading and writing. With
  // `like`, the new file gets that file's owner, group and permission bits
  // (Denied when they cannot be given; the half-made file is then removed).
  virtual FileError createNew(const QString& path, const FileHandle* like, FileHandle& out);
  // Locks the open file against every other opening of it, in this process
  // or another: Busy while another holds it. The system releases the lock
  // when the process ends, however it ends. On POSIX the lock is on the open
  // file itself and goes when it is closed; on Windows it is a named mutex
  // for the file's path, kept in `lock` from the first try to the last, and
  // the file may be closed under it.
  virtual FileError tryLock(FileHandle& file, LockHandle& lock);
  // Whether `path` still names the open file (it may have been replaced).
  virtual bool sameFile(const FileHandle& file, const QString& path);
  // The size in bytes, -1 on failure.
  virtual qint64 size(const FileHandle& file);
  // How many names (hard links) the file has, -1 on failure.
  virtual qint64 linkCount(const FileHandle& file);
  // As pread: bytes read, 0 at the end, -1 on failure.
  virtual qint64 readAt(const FileHandle& file, qint64 offset, char* data, qint64 size);
  // Reads all of it through readAt(); false if the file fails or ends first.
  bool readFully(const FileHandle& file, qint64 offset, char* data, qint64 size);
  // One write of the system's, as pwrite: `written` tells how much of it
  // went out, which may be less than asked.
  virtual FileError writeSomeAt(FileHandle& file, qint64 offset, const char* data, qint64 size,
                                qint64& written);
  // Writes all of it through writeSomeAt(), or fails.
  FileError writeAt(FileHandle& file, qint64 offset, const char* data, qint64 size);
  virtual FileError resize(FileHandle& file, qint64 size);
  // Makes room on the disk for `size` bytes from `offset` on, past the end
  // too, so that writing them cannot run out of room; the file's length stays
  // as it is where the system can keep it. NoRoom when the disk is full.
  virtual FileError reserve(FileHandle& file, qint64 offset, qint64 size);
  virtual FileError sync(FileHandle& file);
  // Makes the files made in or removed from the folder that holds `path`
  // stay made or removed after a crash of the system (a file's own sync
  // need not keep its name). Where the system keeps its folders so by
  // itself, this does nothing.
  virtual FileError syncFolder(const QString& path);
  // The paths of the regular files whose paths begin with `prefix` (a
  // folder, then the start of a name), in the order the system lists them.
  virtual QStringList filesStartingWith(const QString& prefix);
  // Puts `from` in place of `to` in one step.
  virtual FileError replace(const QString& from, const QString& to);
  // Removes a file; false if there was none or it could not be removed.
  virtual bool remove(const QString& path);
  // Whether `path` is a mount of its own (a file bind-mounted into its
  // folder, as into a container), which other names elsewhere may reach.
  // False where the system cannot tell.
  virtual bool isMountPoint(const QString& path);
  // What tells the folder that holds `path` apart from every other folder on
  // the machine, through whatever name or mount it is reached (its device and
  // number); empty on failure.
  virtual QByteArray folderIdentity(const QString& path);

  // Notes kept with the open file itself, apart from its bytes, shared by
  // every name, link and mount of the file: extended attributes ("user.…")
  // on Linux, named streams on Windows (NTFS). `path` names the same file
  // (Windows opens streams by name). Writing and removing a note are on disk
  // when they return. Unsupported where the file system keeps no notes, or
  // none of that size; Missing when there is no such note (removing one that
  // is not there succeeds).
  virtual FileError readNote(const FileHandle& file, const QString& path, const QString& name,
                             QByteArray& out);
  virtual FileError writeNote(FileHandle& file, const QString& path, const QString& name,
                              const QByteArray& bytes);
  virtual FileError removeNote(FileHandle& file, const QString& path, const QString& name);
  // The largest note read or written.
  static constexpr qint64 kMaxNote = 1 << 16;

  // Whether a file that is open anywhere cannot be replaced (Windows, Wine):
  // a reader then opens it only while it reads.
  virtual bool openFileBlocksReplace() const;

  // Waits between two tries of a lock another copy holds. Plain sleep here;
  // the game waits as its pause does.
  virtual void waitForLock(std::chrono::milliseconds step);

  // How long a lock held by a live copy of the game is waited for, in steps.
  virtual std::chrono::milliseconds lockTimeout() const { return std::chrono::seconds(5); }
  virtual std::chrono::milliseconds lockStep() const { return std::chrono::milliseconds(50); }
  // The most read or written in one call; a whole number of records.
  virtual qint64 chunkSize() const { return recordOffset(2048); }

  // The layer that does exactly what its calls say. It holds no state.
  static RecordsFileLayer& plain();
};

}  // namespace vkn
