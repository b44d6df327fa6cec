#include "RecordsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>

#include "RecordsFileLayer.h"
#include "RecordsUpdate.h"

namespace vkn {

namespace {

bool replaceContents(RecordsFileLayer& layer, const QString& path, const QByteArray& contents) {
  // Uncommitted, the QSaveFile's temporary file is removed when it goes, and
  // the old file was never touched.
  QSaveFile file(path);
  if (!layer.openForReplacing(file)) {
    return false;
  }
  const qint64 chunk = std::max<qint64>(layer.chunkSize(), 1);
  for (qint64 done = 0; done < contents.size();) {
    const qint64 size = std::min(chunk, contents.size() - done);
    if (layer.write(file, contents.constData() + done, size) != size) {
      return false;
    }
    done += size;
  }
  return layer.commit(file);
}

QString lockPath(const QString& path) {
  return path + QStringLiteral(".lock");
}

}  // namespace

QString recordsFilePath() {
  return QStringLiteral("records.dat");
}

RecordsFileContents readRecordsFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    return {RecordsFileState::Missing, {}};
  }
  RecordsFileLayer& layer = recordsFileLayer();
  QFile file(path);
  if (!layer.openForReading(file)) {
    return {RecordsFileState::Unreadable, {}};
  }
  // The file is never rewritten in place, so the size taken at opening holds.
  QByteArray bytes(file.size(), Qt::Uninitialized);
  const qint64 chunk = std::max<qint64>(layer.chunkSize(), 1);
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 got = layer.read(file, bytes.data() + done, std::min(chunk, bytes.size() - done));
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

LoadedRecords loadRecords(const QString& path) {
  const RecordsFileContents contents = readRecordsFile(path);
  return {contents.state, decodeRecords(contents.bytes)};
}

bool saveRecords(const QString& path, RoundResult outcome, const QString& player1,
                 const QString& player2) {
  if (outcome == RoundResult::None) {
    return false;
  }
  RecordsFileLayer& layer = recordsFileLayer();
  QLockFile lock(lockPath(path));
  if (!layer.lock(lock)) {
    return false;
  }
  RecordsFileContents old = readRecordsFile(path);
  if (old.state == RecordsFileState::Unreadable) {
    return false;
  }
  return replaceContents(
      layer, path,
      recordsAfterRound(std::move(old.bytes), outcome, storedName(player1), storedName(player2)));
}

bool resetRecords(const QString& path) {
  RecordsFileLayer& layer = recordsFileLayer();
  QLockFile lock(lockPath(path));
  if (!layer.lock(lock)) {
    return false;
  }
  return replaceContents(layer, path, recordsAfterReset());
}

}  // namespace vkn
