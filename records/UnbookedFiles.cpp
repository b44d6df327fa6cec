/*
 * Encodes, decodes, names and collects the small files that hold rounds not yet booked.
 * readUnbookedFiles() lists the candidates by prefix, reads each through readOwnFile(), decodes it
 * and attaches an identity made of its name and bytes. A file that fails at any step is skipped
 * without an error, so the caller sees only whole ones. The encoder and decoder must change
 * together, since they share the layout and its constants.
 */
#include "UnbookedFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>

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

QByteArray encodeUnbookedFile(const std::vector<UnbookedRound>& rounds) {
  QByteArray bytes(kMagic, kMagicSize);
  const auto count = static_cast<quint32>(rounds.size());
  // Lowest byte first: 300 rounds, 0x12C, are stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) {
    bytes.append(static_cast<char>((count >> (8 * i)) & 0xFF));
  }
  for (const UnbookedRound& round : rounds) {
    bytes.append(static_cast<char>(round.outcome));
    for (const QByteArray* name : {&round.name1, &round.name2}) {
      // The decoder refuses a length above kNameCapacity, so an uncut longer name would make the
      // whole file undecodable.
      const QByteArray stored = name->left(static_cast<qsizetype>(kNameCapacity));
      bytes.append(static_cast<char>(stored.size()));
      bytes.append(stored);
    }
  }
  return bytes + hashOf(bytes);
}

std::optional<std::vector<UnbookedRound>> decodeUnbookedFile(const QByteArray& bytes) {
  // The smallest file has 8 + 4 + 32 = 44 bytes; below that, the offsets computed next would fall
  // outside the data.
  if (bytes.size() < kMagicSize + 4 + kHashSize ||
      !bytes.startsWith(QByteArrayView(kMagic, kMagicSize))) {
    return std::nullopt;
  }
  const QByteArrayView body(bytes.constData(), bytes.size() - kHashSize);
  // Checked before any field is parsed, so a file cut short or still being written normally ends
  // here.
  if (hashOf(body) != QByteArrayView(bytes.constData() + body.size(), kHashSize)) {
    return std::nullopt;
  }
  quint32 count = 0;
  for (int i = 3; i >= 0; --i) {
    count = (count << 8) | static_cast<unsigned char>(body[kMagicSize + i]);
  }
  std::vector<UnbookedRound> rounds;
  qsizetype at = kMagicSize + 4;
  // Reads a length byte and that many name bytes at `at`, and moves `at` past them; false if they
  // would run beyond the body.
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
  // The count only bounds the loop. A round takes at least three bytes, so a count too large for
  // the body ends in nullopt and not in a read past it.
  for (quint32 i = 0; i < count; ++i) {
    UnbookedRound round;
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
  // Bytes left over mean the count and the contents disagree, so the whole file is refused.
  if (at != body.size()) {
    return std::nullopt;
  }
  return rounds;
}

QString unbookedFilePrefix(const QString& realPath) {
  return realPath + QStringLiteral(".pending-");
}

// Time 1700000000000 and process 4242 give "001700000000000-4242" after the prefix, and attempt 1
// adds "-1". The path is not checked for existence here.
QString unbookedFilePath(const QString& realPath, int attempt) {
  // A fixed width, so that the names sort as the times do.
  QString path = unbookedFilePrefix(realPath) +
                 QStringLiteral("%1-%2")
                     .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                     .arg(QCoreApplication::applicationPid());
  if (attempt > 0) {
    path += QLatin1Char('-') + QString::number(attempt);
  }
  return path;
}

// Takes both kinds of separator. With neither, both searches give -1, the start is 0 and the whole
// path is the name.
QString fileName(const QString& path) {
  return path.mid(
      std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

QString besideFile(const QString& realPath, const QString& name) {
  return realPath.left(realPath.size() - fileName(realPath).size()) + name;
}

QByteArray unbookedFileId(const QString& name, QByteArrayView bytes) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(name.toUtf8());
  // The zero byte marks where the name ends; without it, name "ab" with bytes "c" would hash the
  // same as "a" with "bc".
  hash.addData(QByteArrayView("\0", 1));
  hash.addData(bytes);
  return hash.result().left(16);
}

// `out` is assigned only on success, so after an error the caller's bytes are unchanged.
FileError readOwnFile(const QString& path, RecordsFileLayer& layer, qint64 maxSize,
                      QByteArray& out) {
  FileHandle file;
  if (const FileError opened = layer.openOwn(path, file); opened != FileError::None) {
    return opened;
  }
  const qint64 size = layer.size(file);
  if (size < 0) {
    return FileError::Failed;
  }
  // Checked before the buffer is allocated, so the file's size cannot demand more memory than
  // `maxSize`.
  if (size > maxSize) {
    return FileError::NotOurs;  // no file of the game's is this large
  }
  QByteArray bytes(size, '\0');
  if (!layer.readFully(file, 0, bytes.data(), size)) {
    return FileError::Failed;
  }
  out = std::move(bytes);
  return FileError::None;
}

std::vector<UnbookedFile> readUnbookedFiles(const QString& realPath, RecordsFileLayer& layer,
                                            std::size_t maxRounds) {
  // The names sort as the times they were kept; the system lists them in
  // any order.
  QStringList paths = layer.filesStartingWith(unbookedFilePrefix(realPath));
  std::sort(paths.begin(), paths.end());
  std::vector<UnbookedFile> unbooked;
  std::size_t rounds = 0;
  for (const QString& path : paths) {
    QByteArray bytes;
    if (readOwnFile(path, layer, kMaxUnbookedFileSize, bytes) != FileError::None) {
      continue;
    }
    std::optional<std::vector<UnbookedRound>> decoded = decodeUnbookedFile(bytes);
    if (!decoded) {
      continue;
    }
    // The first whole file is taken even when it alone exceeds `maxRounds`, or it would hold up
    // the rest for good. With a limit of 100 and files of 60, 30 and 20 rounds, the first two are
    // taken; stopping, not skipping, keeps the order.
    if (!unbooked.empty() && rounds + decoded->size() > maxRounds) {
      break;  // the rest wait for the next update
    }
    rounds += decoded->size();
    const QString name = fileName(path);
    unbooked.push_back({path, name, unbookedFileId(name, bytes), std::move(*decoded)});
  }
  return unbooked;
}

}  // namespace vkn
