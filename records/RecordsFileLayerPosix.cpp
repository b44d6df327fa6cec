// The file work on POSIX systems: descriptors, pread/pwrite, flock, and on
// Linux extended attributes for the notes kept with a file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "RecordsFileLayer.h"

namespace vkn {

namespace {

int fd(const FileHandle& file) {
  return static_cast<int>(file.native());
}

FileError errorOf(int code) {
  switch (code) {
    case 0:
      return FileError::None;
    case ENOENT:
      return FileError::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileError::Denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::NoRoom;
    case EEXIST:
      return FileError::Exists;
    case EWOULDBLOCK:
    case EBUSY:
      return FileError::Busy;
    case EOPNOTSUPP:
    case E2BIG:
      return FileError::Unsupported;
    case EISDIR:
    case ELOOP:
    case ENXIO:
    case ENODEV:
      return FileError::NotRegular;
    default:
      return FileError::Failed;
  }
}

FileError lastError() {
  return errorOf(errno);
}

QByteArray native(const QString& path) {
  return QFile::encodeName(path);
}

QString folderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

#ifdef __linux__
QByteArray noteName(const QString& name) {
  return QByteArrayLiteral("user.velmokrestikinoliki.") + name.toUtf8();
}

// A note is on disk once the file's metadata is: a full sync, since a sync
// of the data alone need not carry an attribute.
FileError syncWhole(int descriptor) {
  int error = 0;
  do {
    error = ::fsync(descriptor) == 0 ? 0 : errno;
  } while (error == EINTR);
  return errorOf(error);
}
#endif

}  // namespace

void FileHandle::close() {
  if (native_ != kNone) {
    ::close(static_cast<int>(native_));
    native_ = kNone;
  }
}

PathKind RecordsFileLayer::inspect(const QString& path) {
  const QByteArray name = native(path);
  struct stat info {};
  if (::stat(name.constData(), &info) == 0) {
    return S_ISREG(info.st_mode)   ? PathKind::Regular
           : S_ISDIR(info.st_mode) ? PathKind::Directory
                                   : PathKind::Other;
  }
  // A link whose target is gone is there all the same.
  return ::lstat(name.constData(), &info) == 0 ? PathKind::Other : PathKind::Missing;
}

QString RecordsFileLayer::resolve(const QString& path) {
  char* real = ::realpath(native(path).constData(), nullptr);
  if (!real) {
    return {};
  }
  const QString resolved = QFile::decodeName(real);
  std::free(real);  // NOLINT: realpath's buffer comes from malloc
  return resolved;
}

FileError RecordsFileLayer::openExisting(const QString& path, bool writable, FileHandle& out) {
  // O_NONBLOCK: a FIFO or device swapped in after inspect() must not hang us.
  const int flags = (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int opened = ::open(native(path).constData(), flags);
  if (opened < 0) {
    return lastError();
  }
  FileHandle file(opened);
  struct stat info {};
  if (::fstat(opened, &info) != 0) {
    return lastError();
  }
  if (!S_ISREG(info.st_mode)) {
    return FileError::NotRegular;
  }
  out = std::move(file);
  return FileError::None;
}

FileError RecordsFileLayer::openOwn(const QString& path, FileHandle& out) {
  const QByteArray name = native(path);
  // Looked at first, so that not even a device is opened.
  struct stat seen {};
  if (::lstat(name.constData(), &seen) != 0) {
    return lastError();
  }
  if (!S_ISREG(seen.st_mode)) {
    return FileError::NotRegular;
  }
  const int opened =
      ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) {
    return errno == ELOOP ? FileError::NotRegular : lastError();
  }
  FileHandle file(opened);
  struct stat info {};
  if (::fstat(opened, &info) != 0) {
    return lastError();
  }
  if (!S_ISREG(info.st_mode) || info.st_dev != seen.st_dev || info.st_ino != seen.st_ino) {
    return FileError::NotRegular;
  }
  if (info.st_nlink != 1 || (info.st_uid != ::geteuid() && info.st_uid != 0)) {
    return FileError::NotOurs;
  }
  out = std::move(file);
  return FileError::None;
}

FileError RecordsFileLayer::createNew(const QString& path, const FileHandle* like,
                                      FileHandle& out) {
  const QByteArray name = native(path);
  const int opened = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            like ? 0600 : 0666);
  if (opened < 0) {
    return lastError();
  }
  FileHandle file(opened);
  if (like) {
    struct stat old {};
    struct stat made {};
    FileError error = FileError::None;
    if (::fstat(fd(*like), &old) != 0 || ::fstat(opened, &made) != 0) {
      error = lastError();
    } else if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) &&
               ::fchown(opened, old.st_uid, old.st_gid) != 0) {
      error = lastError();
    } else if (::fchmod(opened, old.st_mode & 07777) !=
               0) {  // after chown, which clears set-id bits
      error = lastError();
    }
    if (error != FileError::None) {
      file.close();
      ::unlink(name.constData());
      return error;
    }
  }
  out = std::move(file);
  return FileError::None;
}

void LockHandle::close() {
  // Never opened here: the lock is the open file's own.
  mutex_ = kNone;
  token_ = kNone;
  held_ = false;
}

FileError RecordsFileLayer::tryLock(FileHandle& file, LockHandle& /*lock*/) {
  // flock belongs to the open file, not to the process as fcntl locks do, so
  // closing another descriptor of the same file elsewhere in the program
  // cannot drop it.
  while (::flock(fd(file), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) {
      return lastError();
    }
  }
  return FileError::None;
}

bool RecordsFileLayer::sameFile(const FileHandle& file, const QString& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd(file), &open) == 0 && ::stat(native(path).constData(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

qint64 RecordsFileLayer::size(const FileHandle& file) {
  struct stat info {};
  return ::fstat(fd(file), &info) == 0 ? static_cast<qint64>(info.st_size) : -1;
}

qint64 RecordsFileLayer::readAt(const FileHandle& file, qint64 offset, char* data, qint64 size) {
  for (;;) {
    const ssize_t got = ::pread(fd(file), data, static_cast<std::size_t>(size), offset);
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

FileError RecordsFileLayer::writeSomeAt(FileHandle& file, qint64 offset, const char* data,
                                        qint64 size, qint64& written) {
  for (;;) {
    const ssize_t put = ::pwrite(fd(file), data, static_cast<std::size_t>(size), offset);
    if (put >= 0 || errno != EINTR) {
      written = std::max<qint64>(put, 0);
      return put >= 0 ? FileError::None : lastError();
    }
  }
}

qint64 RecordsFileLayer::linkCount(const FileHandle& file) {
  struct stat info {};
  return ::fstat(fd(file), &info) == 0 ? static_cast<qint64>(info.st_nlink) : -1;
}

FileError RecordsFileLayer::reserve(FileHandle& file, qint64 offset, qint64 size) {
  int error = 0;
#ifdef __linux__
  // Keeping the length: a failure later leaves no zeros at the end.
  do {
    error = ::fallocate(fd(file), FALLOC_FL_KEEP_SIZE, offset, size) == 0 ? 0 : errno;
  } while (error == EINTR);
  if (error != EOPNOTSUPP && error != ENOSYS) {
    return errorOf(error);
  }
#endif
  // Where the file system cannot keep the length (or is not Linux's), the
  // reserved bytes past the end become part of the file until the update
  // writes them or cuts the file back.
  do {
    error = ::posix_fallocate(fd(file), offset, size);
  } while (error == EINTR);
  // A file system that cannot reserve at all is written to as before.
  return error == EOPNOTSUPP || error == EINVAL ? FileError::None : errorOf(error);
}

FileError RecordsFileLayer::resize(FileHandle& file, qint64 size) {
  return ::ftruncate(fd(file), size) == 0 ? FileError::None : lastError();
}

FileError RecordsFileLayer::sync(FileHandle& file) {
  return ::fdatasync(fd(file)) == 0 ? FileError::None : lastError();
}

FileError RecordsFileLayer::syncFolder(const QString& path) {
  const int opened = ::open(native(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) {
    return lastError();
  }
  const FileHandle held(opened);
  int error = 0;
  do {
    error = ::fsync(opened) == 0 ? 0 : errno;
  } while (error == EINTR);
  // Some file systems take no sync of a folder; their folders are as kept as
  // they can be.
  return error == EINVAL || error == EBADF ? FileError::None : errorOf(error);
}

QStringList RecordsFileLayer::filesStartingWith(const QString& prefix) {
  const qsizetype slash = prefix.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash < 0    ? QStringLiteral(".")
                         : slash == 0 ? QStringLiteral("/")
                                      : prefix.left(slash);
  const QByteArray start = native(prefix.mid(slash + 1));
  QStringList found;
  DIR* listing = ::opendir(native(folder).constData());
  if (!listing) {
    return found;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strncmp(entry->d_name, start.constData(), static_cast<std::size_t>(start.size())) !=
        0) {
      continue;
    }
    const QString path =
        (slash < 0 ? QString() : prefix.left(slash + 1)) + QFile::decodeName(entry->d_name);
    if (inspect(path) == PathKind::Regular) {
      found.append(path);
    }
  }
  ::closedir(listing);
  return found;
}

FileError RecordsFileLayer::replace(const QString& from, const QString& to) {
  return ::rename(native(from).constData(), native(to).constData()) == 0 ? FileError::None
                                                                         : lastError();
}

bool RecordsFileLayer::remove(const QString& path) {
  return ::unlink(native(path).constData()) == 0;
}

bool RecordsFileLayer::openFileBlocksReplace() const {
  return false;
}

bool RecordsFileLayer::isMountPoint(const QString& path) {
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
  struct statx info {};
  if (::statx(AT_FDCWD, native(path).constData(), AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &info) ==
          0 &&
      (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
#else
  (void)path;
#endif
  return false;
}

QByteArray RecordsFileLayer::folderIdentity(const QString& path) {
  struct stat info {};
  if (::stat(native(folderOf(path)).constData(), &info) != 0) {
    return {};
  }
  QByteArray identity;
  for (const auto value : {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)}) {
    for (int i = 0; i < 8; ++i) {
      identity.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
  }
  return identity;
}

#ifdef __linux__
FileError RecordsFileLayer::readNote(const FileHandle& file, const QString&, const QString& name,
                                     QByteArray& out) {
  QByteArray buffer(kMaxNote, '\0');
  ssize_t got = -1;
  do {
    got = ::fgetxattr(fd(file), noteName(name).constData(), buffer.data(),
                      static_cast<std::size_t>(buffer.size()));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // ERANGE: larger than any note the game writes.
    return errno == ENODATA  ? FileError::Missing
           : errno == ERANGE ? FileError::Unsupported
                             : lastError();
  }
  buffer.truncate(got);
  out = buffer;
  return FileError::None;
}

FileError RecordsFileLayer::writeNote(FileHandle& file, const QString&, const QString& name,
                                      const QByteArray& bytes) {
  if (bytes.size() > kMaxNote) {
    return FileError::Unsupported;
  }
  // ERANGE: a value larger than this file system keeps (XFS and others).
  // ext4 says ENOSPC for one that does not fit its block (about 4 KB), as
  // for a full disk: a note of more than a few records is taken as one it
  // cannot keep.
  if (::fsetxattr(fd(file), noteName(name).constData(), bytes.constData(),
                  static_cast<std::size_t>(bytes.size()), 0) != 0) {
    const bool tooLarge = errno == ERANGE || (errno == ENOSPC && bytes.size() > 1024);
    return tooLarge ? FileError::Unsupported : lastError();
  }
  return syncWhole(fd(file));
}

FileError RecordsFileLayer::removeNote(FileHandle& file, const QString&, const QString& name) {
  if (::fremovexattr(fd(file), noteName(name).constData()) != 0) {
    return errno == ENODATA ? FileError::None : lastError();
  }
  return syncWhole(fd(file));
}
#else
// Elsewhere no notes are kept: a file is written in place only where it has
// one name.
FileError RecordsFileLayer::readNote(const FileHandle&, const QString&, const QString&,
                                     QByteArray&) {
  return FileError::Unsupported;
}

FileError RecordsFileLayer::writeNote(FileHandle&, const QString&, const QString&,
                                      const QByteArray&) {
  return FileError::Unsupported;
}

FileError RecordsFileLayer::removeNote(FileHandle&, const QString&, const QString&) {
  return FileError::Unsupported;
}
#endif

}  // namespace vkn
