#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "RecordsFileLayer.h"
#include "RecordsUpdate.h"

namespace vkn {

// A file of unbooked rounds: those a copy of the game could not book before
// it ended, kept in a small file of their own beside the records file until
// a copy that holds the lock books them: "<file>.pending-<time>-<process>",
// so that files kept at once by two copies never share a name and sort in
// the order they were kept. The file is written and synced without the lock;
// one that is incomplete (still being written, or cut short by a crash)
// fails to decode and is left alone. It is removed only once its rounds are
// on disk, by the update that books them (see RecordsJournal.h).
//
// Layout: "VKNPEND1", the number of rounds (4 bytes, little-endian); per
// round its result (1 player 1 won, 2 player 2 won, 3 a draw), the length
// and bytes of each name; then the SHA-256 of everything before it.
QByteArray encodeUnbookedFile(const std::vector<UnbookedRound>& rounds);
std::optional<std::vector<UnbookedRound>> decodeUnbookedFile(const QByteArray& bytes);

// What every unbooked file's path begins with, for a records file's real path.
QString unbookedFilePrefix(const QString& realPath);
// A new unbooked file's path, unique to this process and this moment; `attempt`
// tells apart names made in the same millisecond.
QString unbookedFilePath(const QString& realPath, int attempt);

// The largest unbooked file read: thousands of rounds.
inline constexpr qint64 kMaxUnbookedFileSize = 1 << 20;

// The last part of a path, after its last separator.
QString fileName(const QString& path);
// The path of the file `name` in the folder of `realPath`.
QString besideFile(const QString& realPath, const QString& name);

// What tells an unbooked file apart from every other, whatever folder it lies in:
// its name (unique to the copy and the moment it was kept) and its bytes.
QByteArray unbookedFileId(const QString& name, QByteArrayView bytes);

// An unbooked file beside the records: its path, its name, its identity and its
// rounds.
struct UnbookedFile {
  QString path;
  QString name;
  QByteArray id;
  std::vector<UnbookedRound> rounds;
};

// The unbooked files beside the records file at `realPath` that are whole and
// the game's own (see RecordsFileLayer::openOwn: never through a link, nor
// another user's), in the order they were kept, whole files up to
// `maxRounds` rounds in all. Any other file by such a name is left alone.
std::vector<UnbookedFile> readUnbookedFiles(const QString& realPath, RecordsFileLayer& layer,
                                            std::size_t maxRounds);

// The bytes of a file the game left beside the records, opened as
// RecordsFileLayer::openOwn() does: the error if it cannot be opened so, and
// NotOurs if it is larger than `maxSize`.
FileError readOwnFile(const QString& path, RecordsFileLayer& layer, qint64 maxSize,
                      QByteArray& out);

}  // namespace vkn
