#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

#include "RecordEntry.h"
#include "RecordsFileLayer.h"
#include "RoundResult.h"

namespace vkn {

// The messages the callers show when a records operation fails.
inline constexpr QStringView kSaveRecordsFailedText = u"ошибка сохранения рекордов!";
inline constexpr QStringView kResetRecordsFailedText = u"ошибка очистки рекордов!";
inline constexpr QStringView kRecordsUnreadableText = u"нет доступа к файлу рекордов!";

enum class RecordsFileState {
  Read,        // read in full; may hold no records
  Missing,     // no such file
  Unreadable,  // there, but could not be read (a directory, no rights, ...)
};

struct RecordsFileContents {
  RecordsFileState state = RecordsFileState::Missing;
  QByteArray bytes;  // empty unless Read
};

struct LoadedRecords {
  RecordsFileState state = RecordsFileState::Missing;
  std::vector<TRecordEntry> records;  // empty unless Read
};

// "records.dat": the file of every name's wins, losses and draws, with the
// operations on it. The file is opened only inside one operation.
class RecordsFile {
 public:
  // Bound to "records.dat" in the current working directory unless another
  // path is given. The layer does the file work; tests hand in one that fails
  // on purpose. It must outlive this object.
  explicit RecordsFile(QString path = QStringLiteral("records.dat"),
                       RecordsFileLayer& layer = RecordsFileLayer::plain());

  const QString& path() const { return path_; }

  // Books a finished round under both players' names (see recordsAfterRound).
  // All or nothing: the new contents replace the file in one atomic step,
  // under a lock file beside it ("<path>.lock") that serialises copies of the
  // game. False on any failure, including a lock not had in a few seconds, in
  // which case the file is as it was. A missing file is created; an empty or
  // short one holds no records. False, with nothing written, for
  // RoundResult::None.
  bool save(RoundResult outcome, const QString& player1, const QString& player2);

  // Replaces the file by the one record "Игрок 1", 0, 0, 0; the same
  // guarantees.
  bool reset();

  // Reads without the lock: the file is only ever replaced whole, so a reader
  // sees either the old contents or the new.
  RecordsFileContents read() const;
  LoadedRecords load() const;

 private:
  bool replaceContents(const QByteArray& contents);

  QString path_;
  RecordsFileLayer& layer_;
};

}  // namespace vkn
