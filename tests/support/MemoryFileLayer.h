#pragma once

// A file system in memory for the records code: regular files with any
// number of names in any folders, notes kept with them, handles, a disk of
// limited room with reservations, a lock another copy may hold, and switches
// for a folder that takes no new file, a replace step that is refused, a
// records file that is a mount of its own, a file system that keeps no notes,
// and reservations that grow a file (as posix_fallocate's zeros do). A
// folder lists its files in the reverse order of their names. It checks as it
// goes that a file is synced before it takes another's place, that the
// records file is not written while a journal beside it is not on disk, and
// that kept rounds are not removed before the records are on disk.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "RecordsFileLayer.h"
#include "RecordsOracle.h"

namespace vkn::testing {

class MemoryFileLayer final : public vkn::RecordsFileLayer {
 public:
  using FileError = vkn::FileError;
  using FileHandle = vkn::FileHandle;

  struct Node {
    QByteArray bytes;
    qint64 reservedEnd = 0;  // room taken up to here, past the end too
    bool unsynced = false;
    std::map<QString, QByteArray> notes;
  };

  // Switches.
  bool folderRefusesNewFiles = false;
  bool replaceRefused = false;
  bool lockHeldElsewhere = false;
  bool blocksReplace = false;
  bool noNotes = false;
  bool reserveGrows = false;
  QString mountPoint;  // a path that is a mount of its own: never replaced
  qint64 room = -1;    // bytes the disk holds; -1: no limit

  // The file a name leads to; null when there is none.
  std::shared_ptr<Node> node(const QString& path) const {
    const auto found = names_.find(path);
    return found == names_.end() ? nullptr : found->second;
  }
  void put(const QString& path, const QByteArray& bytes) {
    auto made = std::make_shared<Node>();
    made->bytes = bytes;
    names_[path] = made;
  }
  void link(const QString& existing, const QString& second) { names_[second] = names_[existing]; }
  bool exists(const QString& path) const { return names_.count(path) != 0; }
  qint64 used() const {
    qint64 total = 0;
    std::map<const Node*, bool> seen;
    for (const auto& [name, file] : names_) {
      if (!seen[file.get()]) {
        seen[file.get()] = true;
        total += std::max<qint64>(file->bytes.size(), file->reservedEnd);
      }
    }
    return total;
  }

  // Whether the name `path` was made, moved or removed since its folder was
  // last synced.
  bool nameUnsynced(const QString& path) const { return unsyncedNames_.count(path) != 0; }

  vkn::PathKind inspect(const QString& path) override {
    return exists(path) ? vkn::PathKind::Regular : vkn::PathKind::Missing;
  }
  QString resolve(const QString& path) override { return exists(path) ? path : QString(); }
  FileError openExisting(const QString& path, bool, FileHandle& out) override {
    const auto file = node(path);
    if (!file) {
      return FileError::Missing;
    }
    out = open(file);
    return FileError::None;
  }
  FileError openOwn(const QString& path, FileHandle& out) override {
    const auto file = node(path);
    if (!file) {
      return FileError::Missing;
    }
    out = open(file);
    return linkCount(out) == 1 ? FileError::None : FileError::NotOurs;
  }
  FileError createNew(const QString& path, const FileHandle*, FileHandle& out) override {
    if (exists(path)) {
      return FileError::Exists;
    }
    if (folderRefusesNewFiles) {
      return FileError::Denied;
    }
    names_[path] = std::make_shared<Node>();
    unsyncedNames_.insert(path);
    out = open(names_[path]);
    return FileError::None;
  }
  FileError tryLock(FileHandle&, vkn::LockHandle&) override {
    return lockHeldElsewhere ? FileError::Busy : FileError::None;
  }
  bool sameFile(const FileHandle& file, const QString& path) override {
    return of(file) == node(path).get();
  }
  qint64 size(const FileHandle& file) override { return of(file)->bytes.size(); }
  qint64 linkCount(const FileHandle& file) override {
    qint64 links = 0;
    for (const auto& [name, named] : names_) {
      links += named.get() == of(file) ? 1 : 0;
    }
    return links;
  }
  qint64 readAt(const FileHandle& file, qint64 offset, char* data, qint64 size) override {
    const QByteArray& bytes = of(file)->bytes;
    const qint64 got = std::max<qint64>(0, std::min<qint64>(size, bytes.size() - offset));
    std::copy_n(bytes.constData() + offset, got, data);
    return got;
  }
  FileError writeSomeAt(FileHandle& file, qint64 offset, const char* data, qint64 size,
                        qint64& written) override {
    Node& target = *of(file);
    checkJournalSynced(target);
    const qint64 end = offset + size;
    qint64 fits = size;
    if (room >= 0) {
      const qint64 taken = std::max<qint64>(target.bytes.size(), target.reservedEnd);
      const qint64 free = room - used();
      fits = end <= taken ? size : std::max<qint64>(0, std::min(size, taken + free - offset));
    }
    written = fits;
    if (fits == 0) {
      return FileError::NoRoom;
    }
    if (offset + fits > target.bytes.size()) {
      target.bytes.resize(offset + fits, '\0');
    }
    std::copy_n(data, fits, target.bytes.data() + offset);
    target.unsynced = true;
    return FileError::None;
  }
  FileError resize(FileHandle& file, qint64 size) override {
    Node& target = *of(file);
    checkJournalSynced(target);
    const qint64 taken = std::max<qint64>(target.bytes.size(), target.reservedEnd);
    if (room >= 0 && size > taken && size - taken > room - used()) {
      return FileError::NoRoom;
    }
    target.bytes.resize(size, '\0');
    target.unsynced = true;
    return FileError::None;
  }
  FileError reserve(FileHandle& file, qint64 offset, qint64 size) override {
    Node& target = *of(file);
    const qint64 taken = std::max<qint64>(target.bytes.size(), target.reservedEnd);
    const qint64 end = offset + size;
    if (end <= taken) {
      return FileError::None;
    }
    if (room >= 0 && end - taken > room - used()) {
      return FileError::NoRoom;
    }
    target.reservedEnd = end;
    if (reserveGrows && end > target.bytes.size()) {
      checkJournalSynced(target);
      target.bytes.resize(end, '\0');
      target.unsynced = true;
    }
    return FileError::None;
  }
  FileError sync(FileHandle& file) override {
    of(file)->unsynced = false;
    return FileError::None;
  }
  FileError syncFolder(const QString& path) override {
    const QString folder = folderOf(path);
    std::erase_if(unsyncedNames_, [&](const QString& name) { return folderOf(name) == folder; });
    return FileError::None;
  }
  QStringList filesStartingWith(const QString& prefix) override {
    QStringList found;
    for (const auto& [name, file] : names_) {
      if (name.startsWith(prefix)) {
        found.prepend(name);
      }
    }
    return found;
  }
  bool isMountPoint(const QString& path) override { return path == mountPoint; }
  QByteArray folderIdentity(const QString& path) override { return folderOf(path).toUtf8(); }
  FileError readNote(const FileHandle& file, const QString&, const QString& name,
                     QByteArray& out) override {
    if (noNotes) {
      return FileError::Unsupported;
    }
    const auto& notes = of(file)->notes;
    const auto found = notes.find(name);
    if (found == notes.end()) {
      return FileError::Missing;
    }
    out = found->second;
    return FileError::None;
  }
  FileError writeNote(FileHandle& file, const QString&, const QString& name,
                      const QByteArray& bytes) override {
    if (noNotes || bytes.size() > 4000) {  // ext4 keeps a note in one block
      return FileError::Unsupported;
    }
    if (room >= 0 && room - used() < bytes.size()) {
      return FileError::NoRoom;
    }
    of(file)->notes[name] = bytes;
    return FileError::None;
  }
  FileError removeNote(FileHandle& file, const QString&, const QString& name) override {
    if (noNotes) {
      return FileError::Unsupported;
    }
    of(file)->notes.erase(name);
    return FileError::None;
  }
  FileError replace(const QString& from, const QString& to) override {
    const auto moved = node(from);
    if (!moved) {
      return FileError::Missing;
    }
    if (moved->unsynced) {
      std::abort();  // a copy that may not be on disk would take the file's place
    }
    if (to == mountPoint) {
      return FileError::Busy;
    }
    if (replaceRefused) {
      return FileError::Failed;
    }
    names_[to] = moved;
    names_.erase(from);
    unsyncedNames_.insert(to);
    unsyncedNames_.insert(from);
    return FileError::None;
  }
  bool remove(const QString& path) override {
    if (path.contains(QStringLiteral(".pending-"))) {
      // Kept rounds go only once the records that book them are on disk.
      const auto records = node(path.left(path.indexOf(QStringLiteral(".pending-"))));
      if (records && records->unsynced) {
        std::abort();
      }
    }
    if (names_.erase(path) == 0) {
      return false;
    }
    unsyncedNames_.insert(path);
    return true;
  }
  bool openFileBlocksReplace() const override { return blocksReplace; }
  void waitForLock(std::chrono::milliseconds) override {}
  qint64 chunkSize() const override { return vkn::testing::recordAt(3); }

 private:
  static QString folderOf(const QString& path) { return path.left(path.lastIndexOf('/')); }

  // A file whose journal is there but not on disk must not change.
  void checkJournalSynced(const Node& target) const {
    for (const auto& [name, file] : names_) {
      if (file.get() == &target) {
        const QString beside = name + QStringLiteral(".journal");
        const auto journal = node(beside);
        if (journal && (journal->unsynced || nameUnsynced(beside))) {
          std::abort();
        }
      }
    }
  }

  // Numbers no system gives a descriptor, so closing one closes nothing.
  static constexpr std::intptr_t kFirstHandle = std::intptr_t{1} << 24;

  FileHandle open(const std::shared_ptr<Node>& file) {
    const std::intptr_t number = kFirstHandle + nextHandle_++;
    handles_[number] = file;
    return FileHandle(number);
  }
  Node* of(const FileHandle& file) const { return handles_.at(file.native()).get(); }

  std::map<QString, std::shared_ptr<Node>> names_;
  std::set<QString> unsyncedNames_;
  std::map<std::intptr_t, std::shared_ptr<Node>> handles_;
  std::intptr_t nextHandle_ = 0;
};

}  // namespace vkn::testing
