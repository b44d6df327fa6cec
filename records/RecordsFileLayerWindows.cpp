// The file work on Windows. Every handle shares reading, writing and deleting.
// The lock that lets one copy of the game at a time update the file is a
// named mutex for the file itself (its volume and number, so that every name
// of it shares one), not a lock on the file: Windows refuses to replace a
// file that is open, so an update closes the records file, under the mutex,
// before it puts the new one in its place. A mutex whose owner ended without
// releasing it is handed to the next waiter at once. Where the replace is
// refused all the same (the file open elsewhere), the update goes on in
// place. The notes kept with a file are named streams, where the volume has
// them (NTFS; not FAT, nor Wine).

#include <windows.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "RecordsFileLayer.h"

namespace vkn {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(const FileHandle& file) {
  return reinterpret_cast<HANDLE>(file.native());
}

const wchar_t* wide(const QString& path) {
  return reinterpret_cast<const wchar_t*>(path.utf16());
}

// A file's path as Windows' file calls take it: one longer than MAX_PATH in
// its extended form (\\?\, absolute), which they take at any length even
// where the system does not allow long paths otherwise.
class FilePath {
 public:
  explicit FilePath(const QString& path) : text_(QDir::toNativeSeparators(path)) {
    if (text_.size() >= MAX_PATH && !text_.startsWith(QLatin1String("\\\\"))) {
      text_ = QStringLiteral("\\\\?\\") +
              QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
  }
  operator const wchar_t*() const { return wide(text_); }

 private:
  QString text_;
};

FileError errorOf(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return FileError::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileError::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return FileError::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError::NoRoom;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileError::Exists;
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      return FileError::Busy;
    default:
      return FileError::Failed;
  }
}

FileError lastError() {
  return errorOf(GetLastError());
}

FileError open(const QString& path, DWORD access, DWORD disposition, FileHandle& out,
               DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  const HANDLE handle =
      CreateFileW(FilePath(path), access, kShareAll, nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return lastError();
  }
  FileHandle file(reinterpret_cast<std::intptr_t>(handle));
  // Only a file on disk is a records file: no console, pipe or device.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    return FileError::NotRegular;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    return lastError();
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return FileError::NotRegular;
  }
  // A read-only file is not written, even by one whom the system would let
  // (Wine run by root).
  if ((access & GENERIC_WRITE) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    return FileError::Denied;
  }
  out = std::move(file);
  return FileError::None;
}

// The path of the open file, links resolved; empty on failure.
QString finalPath(const FileHandle& file) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length =
      GetFinalPathNameByHandleW(handleOf(file), buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH * 4) {
    return {};
  }
  return QString::fromWCharArray(buffer, static_cast<qsizetype>(length));
}

// What tells the open file apart from every other on the machine, through
// any of its names: its volume and its number there.
QByteArray identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    return {};
  }
  QByteArray identity;
  for (const DWORD part : {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow}) {
    for (int i = 0; i < 4; ++i) {
      identity.append(static_cast<char>((part >> (8 * i)) & 0xFF));
    }
  }
  return identity;
}

// The mutex and its token for the file, shared by every copy of the game on
// the machine, or failing that in this session, whichever name of the file
// each opened.
FileError openLock(const FileHandle& file, LockHandle& out) {
  const QByteArray identity = identityOf(handleOf(file));
  if (identity.isEmpty()) {
    return FileError::Failed;
  }
  const QString name =
      QStringLiteral("VelmoKrestikiNoliki.records.") + QString::fromLatin1(identity.toHex());
  FileError error = FileError::Failed;
  for (const QString& space : {QStringLiteral("Global\\"), QStringLiteral("Local\\")}) {
    const HANDLE mutex =
        CreateMutexW(nullptr, FALSE, wide(space + name + QStringLiteral(".mutex")));
    const HANDLE token =
        mutex ? CreateSemaphoreW(nullptr, 1, 1, wide(space + name + QStringLiteral(".token")))
              : nullptr;
    if (token) {
      out = LockHandle(reinterpret_cast<std::intptr_t>(mutex),
                       reinterpret_cast<std::intptr_t>(token));
      return FileError::None;
    }
    error = lastError();
    if (mutex) {
      CloseHandle(mutex);
    }
  }
  return error;
}

// Whether the volume of the open file keeps named streams.
bool keepsStreams(const FileHandle& file) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(handleOf(file), nullptr, 0, nullptr, nullptr, &flags,
                                       nullptr, 0) &&
         (flags & FILE_NAMED_STREAMS) != 0;
}

QString streamOf(const QString& path, const QString& name) {
  return path + QStringLiteral(":velmokrestikinoliki.") + name;
}

QString folderOf(const QString& path) {
  const qsizetype separator =
      std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return separator < 0 ? QStringLiteral(".") : path.left(separator + 1);
}

}  // namespace

void LockHandle::close() {
  const auto mutex = reinterpret_cast<HANDLE>(mutex_);
  const auto token = reinterpret_cast<HANDLE>(token_);
  if (held_) {
    ReleaseSemaphore(token, 1, nullptr);
    ReleaseMutex(mutex);
  }
  if (token) {
    CloseHandle(token);
  }
  if (mutex) {
    CloseHandle(mutex);
  }
  mutex_ = kNone;
  token_ = kNone;
  held_ = false;
}

void FileHandle::close() {
  if (native_ != kNone) {
    CloseHandle(reinterpret_cast<HANDLE>(native_));
    native_ = kNone;
  }
}

PathKind RecordsFileLayer::inspect(const QString& path) {
  const DWORD attributes = GetFileAttributesW(FilePath(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? PathKind::Missing
                                                                        : PathKind::Other;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // A link or junction: judged by what it leads to, if anything.
    FileHandle target;
    const FileError opened = open(path, 0, OPEN_EXISTING, target);
    if (opened == FileError::None) {
      return PathKind::Regular;
    }
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Directory : PathKind::Other;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return PathKind::Directory;
  }
  return attributes & FILE_ATTRIBUTE_DEVICE ? PathKind::Other : PathKind::Regular;
}

QString RecordsFileLayer::resolve(const QString& path) {
  FileHandle file;
  if (open(path, 0, OPEN_EXISTING, file) != FileError::None) {
    return {};
  }
  return finalPath(file);
}

FileError RecordsFileLayer::openExisting(const QString& path, bool writable, FileHandle& out) {
  return open(path, GENERIC_READ | (writable ? GENERIC_WRITE : 0), OPEN_EXISTING, out);
}

FileError RecordsFileLayer::openOwn(const QString& path, FileHandle& out) {
  // A link or junction is opened as itself, and refused: never followed.
  const HANDLE handle = CreateFileW(FilePath(path), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return lastError();
  }
  FileHandle file(reinterpret_cast<std::intptr_t>(handle));
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return FileError::NotRegular;
  }
  // Owners are the folder's business on Windows (the user's own profile);
  // a second name is not the game's doing.
  if (info.nNumberOfLinks != 1) {
    return FileError::NotOurs;
  }
  out = std::move(file);
  return FileError::None;
}

FileError RecordsFileLayer::createNew(const QString& path, const FileHandle* like,
                                      FileHandle& out) {
  // A new file takes the folder's inherited permissions; the old file's
  // owner and rights are not copied on Windows, but a hidden file stays
  // hidden.
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  BY_HANDLE_FILE_INFORMATION info{};
  if (like != nullptr && GetFileInformationByHandle(handleOf(*like), &info)) {
    const DWORD kept = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    attributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  }
  return open(path, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW, out, attributes);
}

FileError RecordsFileLayer::tryLock(FileHandle& file, LockHandle& lock) {
  if (!lock.isOpen()) {
    if (const FileError opened = openLock(file, lock); opened != FileError::None) {
      return opened;
    }
  }
  const auto mutex = reinterpret_cast<HANDLE>(lock.mutex());
  const DWORD owned = WaitForSingleObject(mutex, 0);
  if (owned == WAIT_TIMEOUT) {
    return FileError::Busy;
  }
  if (owned != WAIT_OBJECT_0 && owned != WAIT_ABANDONED) {
    return lastError();
  }
  // The mutex is this thread's now. Its token is free unless another lock
  // of this thread holds it; or, when the mutex was abandoned, unless the
  // copy that ended holding both had it, and then it is ours with the mutex.
  const DWORD token = WaitForSingleObject(reinterpret_cast<HANDLE>(lock.token()), 0);
  if (token == WAIT_OBJECT_0 || (token == WAIT_TIMEOUT && owned == WAIT_ABANDONED)) {
    lock.setHeld();
    return FileError::None;
  }
  const FileError error = token == WAIT_TIMEOUT ? FileError::Busy : lastError();
  ReleaseMutex(mutex);
  return error;
}

bool RecordsFileLayer::sameFile(const FileHandle& file, const QString& path) {
  FileHandle named;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return open(path, 0, OPEN_EXISTING, named) == FileError::None &&
         GetFileInformationByHandle(handleOf(file), &a) &&
         GetFileInformationByHandle(handleOf(named), &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

qint64 RecordsFileLayer::size(const FileHandle& file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handleOf(file), &size) ? static_cast<qint64>(size.QuadPart) : -1;
}

qint64 RecordsFileLayer::readAt(const FileHandle& file, qint64 offset, char* data, qint64 size) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min<qint64>(size, 1 << 30));
  if (!ReadFile(handleOf(file), data, wanted, &got, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<qint64>(got);
}

FileError RecordsFileLayer::writeSomeAt(FileHandle& file, qint64 offset, const char* data,
                                        qint64 size, qint64& written) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD put = 0;
  const auto wanted = static_cast<DWORD>(std::min<qint64>(size, 1 << 30));
  const bool done = WriteFile(handleOf(file), data, wanted, &put, &at);
  written = static_cast<qint64>(put);
  return done ? FileError::None : lastError();
}

qint64 RecordsFileLayer::linkCount(const FileHandle& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handleOf(file), &info)
             ? static_cast<qint64>(info.nNumberOfLinks)
             : -1;
}

FileError RecordsFileLayer::reserve(FileHandle& file, qint64 offset, qint64 size) {
  // The clusters up to the new end are taken at once (or ERROR_DISK_FULL);
  // the end of the file stays where it is. Within the file there is nothing
  // to take: Windows files have no holes unless made sparse.
  const qint64 end = offset + size;
  const qint64 now = this->size(file);
  if (now < 0) {
    return lastError();
  }
  if (end <= now) {
    return FileError::None;
  }
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = end;
  if (SetFileInformationByHandle(handleOf(file), FileAllocationInfo, &allocation,
                                 sizeof allocation)) {
    return FileError::None;
  }
  // Only a full disk stops the update here. A system that cannot reserve
  // (Wine refuses this call) is written to as before, and the writes report
  // their own errors.
  const FileError error = lastError();
  return error == FileError::NoRoom ? error : FileError::None;
}

FileError RecordsFileLayer::resize(FileHandle& file, qint64 size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end)
             ? FileError::None
             : lastError();
}

FileError RecordsFileLayer::sync(FileHandle& file) {
  return FlushFileBuffers(handleOf(file)) ? FileError::None : lastError();
}

FileError RecordsFileLayer::syncFolder(const QString&) {
  // NTFS logs every change to a folder before it makes it: a file made or
  // removed stays so without a flush of the folder.
  return FileError::None;
}

QStringList RecordsFileLayer::filesStartingWith(const QString& prefix) {
  const QString native = QDir::toNativeSeparators(prefix);
  const qsizetype slash = native.lastIndexOf(QLatin1Char('\\'));
  const QString folder = slash < 0 ? QString() : prefix.left(slash + 1);
  const QString start = native.mid(slash + 1);
  QStringList found;
  WIN32_FIND_DATAW entry{};
  const HANDLE listing = FindFirstFileExW(FilePath(prefix + QLatin1Char('*')), FindExInfoBasic,
                                          &entry, FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) {
    return found;
  }
  do {
    // The pattern matches short names too: the long one must begin so.
    const QString name = QString::fromWCharArray(entry.cFileName);
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
        name.startsWith(start, Qt::CaseInsensitive)) {
      found.append(folder + name);
    }
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  return found;
}

FileError RecordsFileLayer::replace(const QString& from, const QString& to) {
  return MoveFileExW(FilePath(from), FilePath(to),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? FileError::None
             : lastError();
}

bool RecordsFileLayer::remove(const QString& path) {
  return DeleteFileW(FilePath(path)) != 0;
}

bool RecordsFileLayer::openFileBlocksReplace() const {
  return true;
}

bool RecordsFileLayer::isMountPoint(const QString&) {
  return false;  // a file is mounted nowhere else on Windows
}

QByteArray RecordsFileLayer::folderIdentity(const QString& path) {
  const HANDLE folder = CreateFileW(FilePath(folderOf(path)), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    return {};
  }
  const FileHandle held(reinterpret_cast<std::intptr_t>(folder));
  return identityOf(folder);
}

FileError RecordsFileLayer::readNote(const FileHandle& file, const QString& path,
                                     const QString& name, QByteArray& out) {
  if (!keepsStreams(file)) {
    return FileError::Unsupported;
  }
  FileHandle stream;
  if (const FileError opened = open(streamOf(path, name), GENERIC_READ, OPEN_EXISTING, stream);
      opened != FileError::None) {
    return opened;
  }
  const qint64 size = this->size(stream);
  if (size < 0) {
    return FileError::Failed;
  }
  if (size > kMaxNote) {
    return FileError::Unsupported;
  }
  QByteArray bytes(size, '\0');
  if (!readFully(stream, 0, bytes.data(), size)) {
    return FileError::Failed;
  }
  out = bytes;
  return FileError::None;
}

FileError RecordsFileLayer::writeNote(FileHandle& file, const QString& path, const QString& name,
                                      const QByteArray& bytes) {
  if (!keepsStreams(file) || bytes.size() > kMaxNote) {
    return FileError::Unsupported;
  }
  FileHandle stream;
  if (const FileError opened =
          open(streamOf(path, name), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, stream);
      opened != FileError::None) {
    return opened;
  }
  if (const FileError written = writeAt(stream, 0, bytes.constData(), bytes.size());
      written != FileError::None) {
    return written;
  }
  return sync(stream);
}

FileError RecordsFileLayer::removeNote(FileHandle& file, const QString& path, const QString& name) {
  if (!keepsStreams(file)) {
    return FileError::Unsupported;
  }
  if (DeleteFileW(FilePath(streamOf(path, name)))) {
    return FileError::None;
  }
  const FileError error = lastError();
  return error == FileError::Missing ? FileError::None : error;
}

}  // namespace vkn
