#include "RecordsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>

#include "RecordsUpdate.h"

namespace vkn {

namespace {

QString lockPath(const QString& path) {
  return path + QStringLiteral(".lock");
}

}  // namespace

RecordsFile::RecordsFile(QString path, RecordsFileLayer& layer)
    : path_(std::move(path)), layer_(layer) {}

bool RecordsFile::replaceContents(const QByteArray& contents) {
  // Uncommitted, the QSaveFile's temporary file is removed when it goes, and
  // the old file was never touched.
  QSaveFile file(path_);
  if (!layer_.openForReplacing(file)) {
    return false;
  }
  const qint64 chunk = std::max<qint64>(layer_.chunkSize(), 1);
  for (qint64 done = 0; done < contents.size();) {
    const qint64 size = std::min(chunk, contents.size() - done);
    if (layer_.write(file, contents.constData() + done, size) != size) {
      return false;
    }
    done += size;
  }
  return layer_.commit(file);
}

RecordsFileContents RecordsFile::read() const {
  if (!QFileInfo::exists(path_)) {
    return {RecordsFileState::Missing, {}};
  }
  QFile file(path_);
  if (!layer_.openForReading(file)) {
    return {RecordsFileState::Unreadable, {}};
  }
  // The file is never rewritten in place, so the size taken at opening holds.
  QByteArray bytes(file.size(), Qt::Uninitialized);
  const qint64 chunk = std::max<qint64>(layer_.chunkSize(), 1);
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 got = layer_.read(file, bytes.data() + done, std::min(chunk, bytes.size() - done));
    if (got < 0) {
      return {RecordsFileState::Unreadable, {}};
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  bytes.truncate(done);
  return {RecordsFileState::Read, std::move(bytes)};
}

LoadedRecords RecordsFile::load() const {
  const RecordsFileContents contents = read();
  return {contents.state, decodeRecords(contents.bytes)};
}

bool RecordsFile::save(RoundResult outcome, const QString& player1, const QString& player2) {
  if (outcome == RoundResult::None) {
    return false;
  }
  QLockFile lock(lockPath(path_));
  if (!layer_.lock(lock)) {
    return false;
  }
  RecordsFileContents old = read();
  if (old.state == RecordsFileState::Unreadable) {
    return false;
  }
  return replaceContents(
      recordsAfterRound(std::move(old.bytes), outcome, storedName(player1), storedName(player2)));
}

bool RecordsFile::reset() {
  QLockFile lock(lockPath(path_));
  if (!layer_.lock(lock)) {
    return false;
  }
  return replaceContents(recordsAfterReset());
}

}  // namespace vkn
