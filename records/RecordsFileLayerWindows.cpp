// The file work on Windows. Every handle shares reading, writing and deleting,
// so that no copy of the game keeps another from replacing the file; the lock
// is LockFileEx on one byte far past the end of the records file, since a
// locked range cannot be read by others on Windows. Where the replace is
// refused all the same (an open handle without delete sharing, elsewhere),
// the update goes on in place.

#include <windows.h>

#include <algorithm>

#include "RecordsFileLayer.h"

namespace vkn {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLockOffsetHigh = 0x40000000;  // byte 2^62: never a record

HANDLE handleOf(const FileHandle& file) {
  return reinterpret_cast<HANDLE>(file.native());
}

const wchar_t* wide(const QString& path) {
  return reinterpret_cast<const wchar_t*>(path.utf16());
}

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

FileError open(const QString& path, DWORD access, DWORD disposition, FileHandle& out) {
  const HANDLE handle = CreateFileW(wide(path), access, kShareAll, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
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
  out = std::move(file);
  return FileError::None;
}

}  // namespace

void FileHandle::close() {
  if (native_ != kNone) {
    CloseHandle(reinterpret_cast<HANDLE>(native_));
    native_ = kNone;
  }
}

PathKind RecordsFileLayer::inspect(const QString& path) {
  const DWORD attributes = GetFileAttributesW(wide(path));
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
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length =
      GetFinalPathNameByHandleW(handleOf(file), buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH * 4) {
    return {};
  }
  return QString::fromWCharArray(buffer, static_cast<qsizetype>(length));
}

FileError RecordsFileLayer::openExisting(const QString& path, bool writable, FileHandle& out) {
  return open(path, GENERIC_READ | (writable ? GENERIC_WRITE : 0), OPEN_EXISTING, out);
}

FileError RecordsFileLayer::createNew(const QString& path, const FileHandle* like,
                                      FileHandle& out) {
  // A new file takes the folder's inherited permissions; the old file's
  // owner and rights are not copied on Windows.
  (void)like;
  return open(path, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW, out);
}

FileError RecordsFileLayer::tryLock(FileHandle& file) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &at)
             ? FileError::None
             : lastError();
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

FileError RecordsFileLayer::writeAt(FileHandle& file, qint64 offset, const char* data,
                                    qint64 size) {
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD put = 0;
    const auto wanted = static_cast<DWORD>(std::min<qint64>(size, 1 << 30));
    if (!WriteFile(handleOf(file), data, wanted, &put, &at)) {
      return lastError();
    }
    if (put == 0) {
      return FileError::NoRoom;
    }
    data += put;
    offset += put;
    size -= put;
  }
  return FileError::None;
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

FileError RecordsFileLayer::replace(const QString& from, const QString& to) {
  return MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? FileError::None
             : lastError();
}

bool RecordsFileLayer::remove(const QString& path) {
  return DeleteFileW(wide(path)) != 0;
}

}  // namespace vkn
