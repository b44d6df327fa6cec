/*
 * Turns unbooked rounds into one self-checking block of bytes and back, and names the files that
 * hold such blocks. The encoder ends with a hash of all it wrote; the decoder compares that hash
 * before it reads the count or a length, and yields either every round or nothing.
 */
#include "KeptRounds.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>

#include "RecordEntry.h"

namespace vkn {

namespace {

constexpr char kMagic[] = "VKNPEND1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kHashSize = 32;

QByteArray hashOf(QByteArrayView bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

}  // namespace

QByteArray encodeKeptRounds(const std::vector<PendingRound>& rounds) {
  QByteArray bytes(kMagic, kMagicSize);
  const auto count = static_cast<quint32>(rounds.size());
  // Lowest byte first: 258 rounds are written as 02 01 00 00.
  for (int i = 0; i < 4; ++i) {
    bytes.append(static_cast<char>((count >> (8 * i)) & 0xFF));
  }
  for (const PendingRound& round : rounds) {
    bytes.append(static_cast<char>(round.outcome));
    for (const QByteArray* name : {&round.name1, &round.name2}) {
      // The cut keeps the length within one byte and within what the decoder accepts.
      const QByteArray stored = name->left(static_cast<qsizetype>(kNameCapacity));
      bytes.append(static_cast<char>(stored.size()));
      bytes.append(stored);
    }
  }
  return bytes + hashOf(bytes);
}

std::optional<std::vector<PendingRound>> decodeKeptRounds(const QByteArray& bytes) {
  // The shortest block, with no rounds, is 8 + 4 + 32 = 44 bytes. With less, the body and the
  // count below would be read out of range.
  if (bytes.size() < kMagicSize + 4 + kHashSize ||
      !bytes.startsWith(QByteArrayView(kMagic, kMagicSize))) {
    return std::nullopt;
  }
  const QByteArrayView body(bytes.constData(), bytes.size() - kHashSize);
  if (hashOf(body) != QByteArrayView(bytes.constData() + body.size(), kHashSize)) {
    return std::nullopt;
  }
  quint32 count = 0;
  for (int i = 3; i >= 0; --i) {
    count = (count << 8) | static_cast<unsigned char>(body[kMagicSize + i]);
  }
  std::vector<PendingRound> rounds;
  qsizetype at = kMagicSize + 4;
  // Reads one name and moves `at` past it; false when its length is above 30 or runs beyond the
  // body.
  auto name = [&](QByteArray& out) {
    if (at >= body.size()) {
      return false;
    }
    const auto length = static_cast<unsigned char>(body[at++]);
    if (length > kNameCapacity || at + length > body.size()) {
      return false;
    }
    out = body.sliced(at, length).toByteArray();
    at += length;
    return true;
  };
  for (quint32 i = 0; i < count; ++i) {
    PendingRound round;
    if (at >= body.size()) {
      return std::nullopt;
    }
    const auto outcome = static_cast<unsigned char>(body[at++]);
    if (outcome < 1 || outcome > 3 || !name(round.name1) || !name(round.name2)) {
      return std::nullopt;
    }
    round.outcome = static_cast<RoundResult>(outcome);
    rounds.push_back(std::move(round));
  }
  // Bytes left over mean that count and content disagree, so the whole block is refused.
  if (at != body.size()) {
    return std::nullopt;
  }
  return rounds;
}

QString keptRoundsPrefix(const QString& realPath) {
  return realPath + QStringLiteral(".pending-");
}

QString keptRoundsPath(const QString& realPath, int attempt) {
  // A fixed width, so that the names sort as the times do.
  QString path = keptRoundsPrefix(realPath) +
                 QStringLiteral("%1-%2")
                     .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                     .arg(QCoreApplication::applicationPid());
  // The first try goes without a suffix; later ones add -1, -2 and so on.
  if (attempt > 0) {
    path += QLatin1Char('-') + QString::number(attempt);
  }
  return path;
}

}  // namespace vkn
