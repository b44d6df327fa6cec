#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "RoundResult.h"

namespace vkn {

// A finished round not yet booked: its result and the players' names in
// their stored forms.
struct PendingRound {
  RoundResult outcome = RoundResult::None;
  QByteArray name1;
  QByteArray name2;
};

// The rounds a copy of the game could not book before it ended, kept in a
// small file of their own beside the records file until a copy that holds
// the lock takes them over: "<file>.pending-<time>-<process>", so that files
// kept at once by two copies never share a name and sort in the order they
// were kept. The file is written and synced without the lock; one that is
// incomplete (still being written, or cut short by a crash) fails to decode
// and is left alone.
//
// Layout: "VKNPEND1", the number of rounds (4 bytes, little-endian); per
// round its result (1 player 1 won, 2 player 2 won, 3 a draw), the length
// and bytes of each name; then the SHA-256 of everything before it.
QByteArray encodeKeptRounds(const std::vector<PendingRound>& rounds);
std::optional<std::vector<PendingRound>> decodeKeptRounds(const QByteArray& bytes);

// What every kept file's path begins with, for a records file's real path.
QString keptRoundsPrefix(const QString& realPath);
// A new kept file's path, unique to this process and this moment; `attempt`
// tells apart names made in the same millisecond.
QString keptRoundsPath(const QString& realPath, int attempt);

// The largest kept file read: thousands of rounds.
inline constexpr qint64 kMaxKeptRoundsSize = 1 << 20;

}  // namespace vkn
