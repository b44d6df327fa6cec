#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#endif

#include "RecordFixture.h"
#include "RecordsFileLayer.h"

// A copy of the game that stops dead after its `lives`-th change to the disk
// (a write, a new length, a sync of a file or folder, a reservation, a note,
// a file made, replaced or removed), as one killed at that moment would: the
// next write puts half its bytes on the disk, and from then on nothing works,
// not even reading. -1: it never stops. The changes are logged in `calls`.
//
// crash() then plays what a crash of the whole system at that moment leaves
// on disk (POSIX only): the files made, replaced or removed since their
// folder was last synced are back as they were, and every file holds what it
// held when last synced; with Crash::Torn, the first write made since then
// reached the disk all the same, as one of many may. Notes kept with a file
// are on disk once written, as the layer promises.
//
// Switches: `refuseReplace`, no file may take another's place, refused with
// `refusal` (busy, as for a records file bind-mounted into a container, by
// default); `noNotes`, the file system
// keeps no notes with a file; `reserveGrows`, room taken past the end grows
// the file with zeros (a file system without FALLOC_FL_KEEP_SIZE, where
// posix_fallocate writes the zeros).
class DyingFileLayer final : public vkn::RecordsFileLayer {
 public:
  using FileError = vkn::FileError;
  using FileHandle = vkn::FileHandle;

  enum class Crash {
    Kill,       // the copy killed: everything it wrote stays
    PowerCut,   // the system down: what was not synced is lost
    TornPower,  // the same, but the first unsynced write of each file made it
  };

  int lives = -1;
  int changes = 0;
  bool dead = false;
  bool refuseReplace = false;
  FileError refusal = FileError::Busy;  // how a replace is refused
  bool noNotes = false;
  bool reserveGrows = false;
  qint64 chunk = vkn::testing::recordAt(64);
  QStringList calls;

  ~DyingFileLayer() override { forget(); }

  void revive(int livesLeft) {
    lives = livesLeft;
    changes = 0;
    dead = false;
    calls.clear();
    forget();
  }

  // Whether crash() can play a crash of the system here.
  static bool crashesTheSystem() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
  }

  // What the disk holds after `how`, from the copy's last change on.
  void crash(Crash how) {
#ifndef _WIN32
    if (how != Crash::Kill) {
      for (auto op = folderOps_.rbegin(); op != folderOps_.rend(); ++op) {
        undo(*op);
      }
      for (auto& [key, file] : files_) {
        QByteArray content = file.durable;
        if (how == Crash::TornPower && !file.unsynced.empty()) {
          apply(content, file.unsynced.front());
        }
        if (!file.unsynced.empty()) {
          (void)::ftruncate(file.descriptor, 0);
          (void)::pwrite(file.descriptor, content.constData(),
                         static_cast<std::size_t>(content.size()), 0);
        }
      }
    }
#endif
    (void)how;
    forget();
  }

  vkn::PathKind inspect(const QString& path) override {
    return dead ? vkn::PathKind::Other : RecordsFileLayer::inspect(path);
  }
  QString resolve(const QString& path) override {
    return dead ? QString() : RecordsFileLayer::resolve(path);
  }
  FileError openExisting(const QString& path, bool writable, FileHandle& out) override {
    return dead ? FileError::Failed : RecordsFileLayer::openExisting(path, writable, out);
  }
  FileError openOwn(const QString& path, FileHandle& out) override {
    return dead ? FileError::Failed : RecordsFileLayer::openOwn(path, out);
  }
  FileError createNew(const QString& path, const FileHandle* like, FileHandle& out) override {
    if (!change(QStringLiteral("create ") + QFileInfo(path).fileName())) {
      return FileError::Failed;
    }
    const FileError made = RecordsFileLayer::createNew(path, like, out);
    if (made == FileError::None) {
      folderOps_.push_back({FolderOp::Create, path, {}, {}});
      track(out, true);
    }
    return made;
  }
  FileError tryLock(FileHandle& file, vkn::LockHandle& lock) override {
    return dead ? FileError::Failed : RecordsFileLayer::tryLock(file, lock);
  }
  bool sameFile(const FileHandle& file, const QString& path) override {
    return !dead && RecordsFileLayer::sameFile(file, path);
  }
  qint64 size(const FileHandle& file) override {
    return dead ? -1 : RecordsFileLayer::size(file);
  }
  qint64 linkCount(const FileHandle& file) override {
    return dead ? -1 : RecordsFileLayer::linkCount(file);
  }
  qint64 readAt(const FileHandle& file, qint64 offset, char* data, qint64 size) override {
    return dead ? -1 : RecordsFileLayer::readAt(file, offset, data, size);
  }
  FileError writeSomeAt(FileHandle& file, qint64 offset, const char* data, qint64 size,
                        qint64& written) override {
    const bool alive = !dead;
    if (change(QStringLiteral("write"))) {
      track(file, false).unsynced.push_back({offset, QByteArray(data, size), -1});
      return RecordsFileLayer::writeSomeAt(file, offset, data, size, written);
    }
    if (alive) {  // killed in the midst of this write
      track(file, false).unsynced.push_back({offset, QByteArray(data, size / 2), -1});
      RecordsFileLayer::writeAt(file, offset, data, size / 2);
    }
    written = 0;
    return FileError::Failed;
  }
  FileError resize(FileHandle& file, qint64 size) override {
    if (!change(QStringLiteral("resize"))) {
      return FileError::Failed;
    }
    track(file, false).unsynced.push_back({0, {}, size});
    return RecordsFileLayer::resize(file, size);
  }
  FileError reserve(FileHandle& file, qint64 offset, qint64 size) override {
    if (!change(QStringLiteral("reserve"))) {
      return FileError::Failed;
    }
    if (reserveGrows) {
      const qint64 now = RecordsFileLayer::size(file);
      if (offset + size > now) {
        track(file, false).unsynced.push_back({0, {}, offset + size});
        return RecordsFileLayer::resize(file, offset + size);
      }
      return FileError::None;
    }
    return RecordsFileLayer::reserve(file, offset, size);
  }
  FileError sync(FileHandle& file) override {
    if (!change(QStringLiteral("sync"))) {
      return FileError::Failed;
    }
    const FileError synced = RecordsFileLayer::sync(file);
    if (synced == FileError::None) {
      Tracked& tracked = track(file, false);
      tracked.durable = contentOf(tracked.descriptor);
      tracked.unsynced.clear();
    }
    return synced;
  }
  FileError syncFolder(const QString& path) override {
    if (!change(QStringLiteral("sync folder"))) {
      return FileError::Failed;
    }
    const QString folder = QFileInfo(path).absolutePath();
    std::erase_if(folderOps_,
                  [&](const FolderOp& op) { return QFileInfo(op.path).absolutePath() == folder; });
    return RecordsFileLayer::syncFolder(path);
  }
  QStringList filesStartingWith(const QString& prefix) override {
    return dead ? QStringList() : RecordsFileLayer::filesStartingWith(prefix);
  }
  FileError replace(const QString& from, const QString& to) override {
    if (!change(QStringLiteral("replace"))) {
      return FileError::Failed;
    }
    if (refuseReplace) {
      return refusal;
    }
    const QString backup = keep(to);
    const FileError replaced = RecordsFileLayer::replace(from, to);
    if (replaced == FileError::None) {
      folderOps_.push_back({FolderOp::Replace, to, from, backup});
    }
    return replaced;
  }
  bool remove(const QString& path) override {
    if (!change(QStringLiteral("remove ") + QFileInfo(path).fileName())) {
      return false;
    }
    const QString backup = keep(path);
    const bool removed = RecordsFileLayer::remove(path);
    if (removed) {
      folderOps_.push_back({FolderOp::Remove, path, {}, backup});
    }
    return removed;
  }
  FileError readNote(const FileHandle& file, const QString& path, const QString& name,
                     QByteArray& out) override {
    if (dead) {
      return FileError::Failed;
    }
    return noNotes ? FileError::Unsupported : RecordsFileLayer::readNote(file, path, name, out);
  }
  FileError writeNote(FileHandle& file, const QString& path, const QString& name,
                      const QByteArray& bytes) override {
    if (!change(QStringLiteral("write note ") + name)) {
      return FileError::Failed;
    }
    const FileError written =
        noNotes ? FileError::Unsupported : RecordsFileLayer::writeNote(file, path, name, bytes);
    if (written == FileError::Unsupported) {
      calls.last() += QStringLiteral(" (none kept)");
    }
    return written;
  }
  FileError removeNote(FileHandle& file, const QString& path, const QString& name) override {
    if (!change(QStringLiteral("remove note ") + name)) {
      return FileError::Failed;
    }
    return noNotes ? FileError::Unsupported : RecordsFileLayer::removeNote(file, path, name);
  }
  void waitForLock(std::chrono::milliseconds) override {}
  qint64 chunkSize() const override {
    return chunk;
  }

 private:
  // A change to a file's bytes since its last sync: a write, or a new length.
  struct Change {
    qint64 at = 0;
    QByteArray bytes;
    qint64 length = -1;  // a new length, when not -1
  };
  struct Tracked {
    int descriptor = -1;  // a descriptor of its own, so that it reaches the file however named
    QByteArray durable;   // what the disk holds of it
    std::vector<Change> unsynced;
  };
  // A change to a folder since its last sync, and how to undo it: `backup`
  // is a second name the test keeps for what the change took away.
  struct FolderOp {
    enum Kind { Create, Replace, Remove } kind;
    QString path;
    QString from;
    QString backup;
  };

  static void apply(QByteArray& content, const Change& change) {
    if (change.length >= 0) {
      content.resize(change.length, '\0');
      return;
    }
    if (content.size() < change.at + change.bytes.size()) {
      content.resize(change.at + change.bytes.size(), '\0');
    }
    content.replace(change.at, change.bytes.size(), change.bytes);
  }

#ifndef _WIN32
  static QByteArray contentOf(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
      return {};
    }
    QByteArray bytes(static_cast<qsizetype>(info.st_size), '\0');
    const ssize_t got =
        ::pread(descriptor, bytes.data(), static_cast<std::size_t>(bytes.size()), 0);
    bytes.truncate(std::max<ssize_t>(got, 0));
    return bytes;
  }

  // The file behind a handle, tracked from its first change on; a file made
  // here holds nothing on disk until synced.
  Tracked& track(const FileHandle& file, bool made) {
    struct stat info {};
    ::fstat(static_cast<int>(file.native()), &info);
    const std::pair<dev_t, ino_t> key{info.st_dev, info.st_ino};
    auto found = files_.find(key);
    if (found == files_.end()) {
      Tracked tracked;
      tracked.descriptor = ::dup(static_cast<int>(file.native()));
      tracked.durable = made ? QByteArray() : contentOf(tracked.descriptor);
      found = files_.emplace(key, std::move(tracked)).first;
    }
    return found->second;
  }

  // A second name for what is at `path`, if anything, to bring it back.
  QString keep(const QString& path) {
    const QString backup = backups_.filePath(QString::number(++backupCount_));
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) == 0
               ? backup
               : QString();
  }

  static void undo(const FolderOp& op) {
    const QByteArray path = QFile::encodeName(op.path);
    switch (op.kind) {
      case FolderOp::Create:
        ::unlink(path.constData());
        break;
      case FolderOp::Replace:
        ::rename(path.constData(), QFile::encodeName(op.from).constData());
        restore(op.backup, path);
        break;
      case FolderOp::Remove:
        restore(op.backup, path);
        break;
    }
  }

  // Brings a file back by the name it had, with no second name left.
  static void restore(const QString& backup, const QByteArray& path) {
    if (!backup.isEmpty()) {
      const QByteArray kept = QFile::encodeName(backup);
      ::link(kept.constData(), path.constData());
      ::unlink(kept.constData());
    }
  }

  void forget() {
    for (auto& [key, file] : files_) {
      ::close(file.descriptor);
    }
    files_.clear();
    folderOps_.clear();
  }

  std::map<std::pair<dev_t, ino_t>, Tracked> files_;
#else
  // Windows: only the copy's own death is played.
  static QByteArray contentOf(int) {
    return {};
  }
  Tracked& track(const FileHandle&, bool) {
    return untracked_;
  }
  QString keep(const QString&) {
    return {};
  }
  void forget() {
    folderOps_.clear();
  }
  Tracked untracked_;
#endif

  // Whether this change may happen; the first one past the last life kills.
  bool change(const QString& call) {
    if (dead) {
      return false;
    }
    if (changes == lives) {
      dead = true;
      return false;
    }
    ++changes;
    calls.append(call);
    return true;
  }

  std::vector<FolderOp> folderOps_;
  QTemporaryDir backups_;
  int backupCount_ = 0;
};
