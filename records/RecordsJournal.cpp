#include "RecordsJournal.h"

#include <QCryptographicHash>
#include <algorithm>

#include "RecordEntry.h"
#include "RecordsLock.h"
#include "RecordsProblems.h"
#include "UnbookedFiles.h"

namespace vkn {

namespace {

constexpr char kMagic[] = "VKNJRN02";
constexpr char kBookedMagic[] = "VKNBOOK1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kHashSize = 32;
constexpr qsizetype kIdSize = 16;
constexpr auto kRecord = static_cast<qint64>(kRecordSize);
// No records file of the game's comes near this (2^48 bytes).
constexpr qint64 kMaxLength = qint64{1} << 48;
// The largest journal beside the file that is read.
constexpr qint64 kMaxJournalFile = qint64{1} << 24;
// The most rounds one update books: far more than any copy keeps.
constexpr quint32 kMaxRounds = 1u << 20;
constexpr quint32 kMaxUnbookedFiles = 4096;

const QString kJournalNote = QStringLiteral("journal");

QString bookedNote(const QByteArray& folder) {
  return QStringLiteral("booked-") + QString::fromLatin1(folder.toHex());
}

QByteArray hashOf(QByteArrayView bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Lowest byte first: 0x0102 at width 4 becomes 02 01 00 00. numberAt must mirror this.
void appendNumber(QByteArray& bytes, quint64 value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// Reads a journal front to back; once anything is missing, every read gives
// nothing and ok() turns false.
class Reader {
 public:
  explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && at_ == bytes_.size(); }
  qsizetype left() const { return bytes_.size() - at_; }

  quint64 number(int width) {
    const QByteArrayView raw = take(width);
    quint64 value = 0;
    for (qsizetype i = raw.size() - 1; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(raw[i]);
    }
    return value;
  }
  QByteArrayView take(qint64 size) {
    if (!ok_ || size < 0 || size > left()) {
      ok_ = false;
      return {};
    }
    const QByteArrayView part = bytes_.sliced(at_, static_cast<qsizetype>(size));
    at_ += static_cast<qsizetype>(size);
    return part;
  }

 private:
  QByteArrayView bytes_;
  qsizetype at_ = 0;
  bool ok_ = true;
};

// The body of sealed bytes (magic, body, SHA-256 of both), or nothing.
std::optional<QByteArrayView> unseal(QByteArrayView bytes, const char* magic) {
  if (bytes.size() < kMagicSize + kHashSize ||
      bytes.first(kMagicSize) != QByteArrayView(magic, kMagicSize)) {
    return std::nullopt;
  }
  const QByteArrayView sealed = bytes.first(bytes.size() - kHashSize);
  if (hashOf(sealed) != bytes.last(kHashSize)) {
    return std::nullopt;
  }
  return sealed.sliced(kMagicSize);
}

void appendUnbookedRefs(QByteArray& bytes, const std::vector<UnbookedFileRef>& unbooked) {
  appendNumber(bytes, unbooked.size(), 4);
  for (const UnbookedFileRef& file : unbooked) {
    const QByteArray name = file.name.toUtf8();
    appendNumber(bytes, static_cast<quint64>(name.size()), 2);
    bytes += name;
    bytes += file.id.left(kIdSize).leftJustified(kIdSize, '\0');
  }
}

bool readUnbookedRefs(Reader& reader, std::vector<UnbookedFileRef>& unbooked) {
  const quint64 count = reader.number(4);
  if (count > kMaxUnbookedFiles) {
    return false;
  }
  for (quint64 i = 0; i < count && reader.ok(); ++i) {
    const QByteArrayView name = reader.take(static_cast<qint64>(reader.number(2)));
    const QByteArrayView id = reader.take(kIdSize);
    unbooked.push_back({QString::fromUtf8(name), id.toByteArray()});
  }
  return reader.ok();
}

// The unbooked files a journal booked that lie in another folder: noted with the
// file for the copies there.
QByteArray encodeBooked(const std::vector<UnbookedFileRef>& unbooked) {
  QByteArray bytes(kBookedMagic, kMagicSize);
  appendUnbookedRefs(bytes, unbooked);
  return bytes + hashOf(bytes);
}

std::optional<std::vector<UnbookedFileRef>> decodeBooked(QByteArrayView bytes) {
  const std::optional<QByteArrayView> body = unseal(bytes, kBookedMagic);
  if (!body) {
    return std::nullopt;
  }
  Reader reader(*body);
  std::vector<UnbookedFileRef> unbooked;
  if (!readUnbookedRefs(reader, unbooked) || !reader.atEnd()) {
    return std::nullopt;
  }
  return unbooked;
}

// Removes the unbooked files beside `realPath` that still bear the identities
// `unbooked` names; false when one of them could not be removed.
bool removeBookedHere(const QString& realPath, const std::vector<UnbookedFileRef>& unbooked,
                      RecordsFileLayer& layer) {
  bool removed = false;
  bool done = true;
  for (const UnbookedFileRef& file : unbooked) {
    const QString path = besideFile(realPath, file.name);
    QByteArray bytes;
    if (readOwnFile(path, layer, kMaxUnbookedFileSize, bytes) != FileError::None ||
        unbookedFileId(file.name, bytes) != file.id) {
      continue;  // gone already, or not that file
    }
    if (layer.remove(path)) {
      removed = true;
    } else {
      done = false;
    }
  }
  if (removed && layer.syncFolder(realPath) != FileError::None) {
    done = false;
  }
  return done;
}

// Unbooked files of this folder that another copy booked through another name
// of the file: removed now, and the note with them.
bool settleBookedHere(RecordsLock& lock, RecordsFileLayer& layer) {
  const QByteArray here = layer.folderIdentity(lock.realPath());
  if (here.isEmpty()) {
    return true;
  }
  const QString note = bookedNote(here);
  QByteArray bytes;
  const FileError read = layer.readNote(lock.file(), lock.realPath(), note, bytes);
  if (read == FileError::Missing || read == FileError::Unsupported) {
    return true;
  }
  if (read != FileError::None) {
    return false;
  }
  const std::optional<std::vector<UnbookedFileRef>> unbooked = decodeBooked(bytes);
  if (unbooked && !removeBookedHere(lock.realPath(), *unbooked, layer)) {
    return false;
  }
  return layer.removeNote(lock.file(), lock.realPath(), note) == FileError::None;
}

// Finishes one journal found at `place` (`where` says where, for the player).
bool finishOne(RecordsLock& lock, JournalPlace place, const QByteArray& bytes,
               RecordsFileLayer& layer, RecordsProblems& problems) {
  const bool withTheFile = place == JournalPlace::WithTheFile;
  const QString where = withTheFile ? lock.realPath() : journalPath(lock.realPath());
  auto say = [&](RecordsProblemKind kind) { problems.add(kind, where, withTheFile); };
  auto clear = [&] {
    if (removeJournal(lock, place, layer) != FileError::None) {
      say(RecordsProblemKind::JournalStuck);
    }
  };
  const std::optional<Journal> journal = decodeJournal(bytes);
  if (!journal) {
    // Incomplete: its copy was killed while writing it, before the file
    // changed. Never played.
    clear();
    return true;
  }
  if (!journalIsSound(*journal, fileName(lock.realPath()))) {
    say(RecordsProblemKind::JournalUnfit);
    clear();
    return true;
  }
  switch (fitOf(*journal, lock.file(), layer)) {
    case JournalFit::Failed:
      return false;
    case JournalFit::Mismatch:
      say(RecordsProblemKind::JournalUnfit);
      clear();
      return true;
    case JournalFit::Halfway:
      if (playJournal(*journal, lock.file(), layer) != FileError::None) {
        return false;  // it stays, and lands at the next try
      }
      break;
    case JournalFit::Applied:
      break;
  }
  if (!removeBookedFiles(lock, *journal, layer)) {
    return false;
  }
  clear();
  return true;
}

}  // namespace

QByteArray encodeJournal(const Journal& journal) {
  QByteArray bytes(kMagic, kMagicSize);
  appendNumber(bytes, static_cast<quint64>(journal.oldSize), 8);
  appendNumber(bytes, static_cast<quint64>(journal.newSize), 8);
  appendNumber(bytes, journal.rounds, 4);
  appendNumber(bytes, journal.runs.size(), 4);
  for (const JournalRun& run : journal.runs) {
    appendNumber(bytes, static_cast<quint64>(run.at), 8);
    appendNumber(bytes, static_cast<quint64>(run.after.size()), 4);
    // As much of what it replaces as the old length reaches.
    const auto before =
        static_cast<qsizetype>(std::clamp<qint64>(journal.oldSize - run.at, 0, run.after.size()));
    bytes += run.before.left(before).leftJustified(before, '\0');
    bytes += run.after;
  }
  appendNumber(bytes, static_cast<quint64>(journal.unbookedFolder.size()), 1);
  bytes += journal.unbookedFolder;
  appendUnbookedRefs(bytes, journal.unbookedFiles);
  return bytes + hashOf(bytes);
}

std::optional<Journal> decodeJournal(QByteArrayView bytes) {
  const std::optional<QByteArrayView> body = unseal(bytes, kMagic);
  if (!body) {
    return std::nullopt;
  }
  Reader reader(*body);
  Journal journal;
  const quint64 oldSize = reader.number(8);
  const quint64 newSize = reader.number(8);
  if (oldSize > kMaxLength || newSize > kMaxLength) {
    return std::nullopt;
  }
  journal.oldSize = static_cast<qint64>(oldSize);
  journal.newSize = static_cast<qint64>(newSize);
  journal.rounds = static_cast<quint32>(reader.number(4));
  const quint64 runs = reader.number(4);
  if (runs > static_cast<quint64>(reader.left() / 12)) {
    return std::nullopt;
  }
  for (quint64 i = 0; i < runs && reader.ok(); ++i) {
    const quint64 at = reader.number(8);
    const auto size = static_cast<qint64>(reader.number(4));
    if (at > kMaxLength) {
      return std::nullopt;
    }
    JournalRun run;
    run.at = static_cast<qint64>(at);
    run.before = reader.take(std::clamp<qint64>(journal.oldSize - run.at, 0, size)).toByteArray();
    run.after = reader.take(size).toByteArray();
    journal.runs.push_back(std::move(run));
  }
  journal.unbookedFolder = reader.take(static_cast<qint64>(reader.number(1))).toByteArray();
  if (!readUnbookedRefs(reader, journal.unbookedFiles) || !reader.atEnd()) {
    return std::nullopt;
  }
  return journal;
}

bool journalIsSound(const Journal& journal, const QString& recordsName) {
  const qint64 whole = recordOffset(wholeRecords(journal.oldSize));
  qint64 end = 0;
  bool appends = false;
  for (std::size_t i = 0; i < journal.runs.size(); ++i) {
    const JournalRun& run = journal.runs[i];
    const auto size = static_cast<qint64>(run.after.size());
    if (size == 0 || size % kRecord != 0 || run.at % kRecord != 0 || run.at < end) {
      return false;
    }
    if (run.at + size > whole) {
      // Only the last run may pass the whole records, and only from their end.
      if (i + 1 != journal.runs.size() || run.at != whole) {
        return false;
      }
      appends = true;
    }
    end = run.at + size;
  }
  if (journal.rounds == 0) {  // the reset: its one record
    return journal.runs.size() == 1 && journal.runs[0].at == 0 &&
           journal.runs[0].after.size() == kRecord && journal.newSize == kRecord &&
           journal.unbookedFiles.empty();
  }
  if (journal.rounds > kMaxRounds) {
    return false;
  }
  if (appends) {
    // New records: at most two a round, each a name of at most 30 bytes.
    if (journal.newSize != end || end - whole > 2 * kRecord * journal.rounds) {
      return false;
    }
    const QByteArray& added = journal.runs.back().after;
    for (qsizetype at = 0; at < added.size(); at += kRecord) {
      if (decodeRecord(RecordBytes(added.constData() + at, kRecordSize)).NameLength >
          kNameCapacity) {
        return false;
      }
    }
  } else if (journal.newSize != journal.oldSize) {
    return false;
  }
  if (!journal.unbookedFiles.empty() && journal.unbookedFolder.isEmpty()) {
    return false;
  }
  const QString prefix = recordsName + QStringLiteral(".pending-");
  return std::all_of(
      journal.unbookedFiles.begin(), journal.unbookedFiles.end(), [&](const UnbookedFileRef& file) {
        return file.name.startsWith(prefix) && !file.name.contains(QLatin1Char('/')) &&
               !file.name.contains(QLatin1Char('\\')) && file.id.size() == kIdSize;
      });
}

JournalFit fitOf(const Journal& journal, const FileHandle& records, RecordsFileLayer& layer) {
  const qint64 size = layer.size(records);
  if (size < 0) {
    return JournalFit::Failed;
  }
  const qint64 oldSize = journal.oldSize;
  const qint64 newSize = journal.newSize;
  // As it was; as it is to be; or on the way there, an end written in part
  // (or room taken for it).
  const bool lengthFits =
      size == oldSize || size == newSize || (newSize > oldSize && size > oldSize && size < newSize);
  if (!lengthFits) {
    return JournalFit::Mismatch;
  }
  bool applied = size == newSize;
  for (const JournalRun& run : journal.runs) {
    const auto runSize = static_cast<qint64>(run.after.size());
    const qint64 there = std::clamp<qint64>(size - run.at, 0, runSize);
    QByteArray now(there, '\0');
    if (!layer.readFully(records, run.at, now.data(), there)) {
      return JournalFit::Failed;
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
      if (now[i] == run.after[i]) {
        continue;
      }
      applied = false;
      // Past the old length, a byte not yet written is a zero.
      const char before = i < run.before.size() ? run.before[i] : '\0';
      if (now[i] != before) {
        return JournalFit::Mismatch;
      }
    }
    applied = applied && there == runSize;
  }
  return applied ? JournalFit::Applied : JournalFit::Halfway;
}

FileError playJournal(const Journal& journal, FileHandle& records, RecordsFileLayer& layer) {
  for (const JournalRun& run : journal.runs) {
    if (const FileError written =
            layer.writeAt(records, run.at, run.after.constData(), run.after.size());
        written != FileError::None) {
      return written;
    }
  }
  // Written before the file is cut, so that a reset never leaves it empty.
  if (const FileError cut = layer.resize(records, journal.newSize); cut != FileError::None) {
    return cut;
  }
  return layer.sync(records);
}

QString journalPath(const QString& realPath) {
  return realPath + QStringLiteral(".journal");
}

FileError writeJournal(RecordsLock& lock, JournalPlace place, const QByteArray& bytes,
                       RecordsFileLayer& layer) {
  if (place == JournalPlace::WithTheFile) {
    return layer.writeNote(lock.file(), lock.realPath(), kJournalNote, bytes);
  }
  const QString path = journalPath(lock.realPath());
  FileHandle file;
  if (const FileError made = layer.createNew(path, nullptr, file); made != FileError::None) {
    return made;
  }
  for (const FileError step :
       {layer.writeAt(file, 0, bytes.constData(), bytes.size()), layer.sync(file)}) {
    if (step != FileError::None) {
      file.close();
      layer.remove(path);
      return step;
    }
  }
  file.close();
  // Its name on disk too, before the file it guards changes.
  if (const FileError synced = layer.syncFolder(path); synced != FileError::None) {
    layer.remove(path);
    return synced;
  }
  return FileError::None;
}

FileError removeJournal(RecordsLock& lock, JournalPlace place, RecordsFileLayer& layer) {
  if (place == JournalPlace::WithTheFile) {
    return layer.removeNote(lock.file(), lock.realPath(), kJournalNote);
  }
  const QString path = journalPath(lock.realPath());
  if (!layer.remove(path) && layer.inspect(path) != PathKind::Missing) {
    return FileError::Failed;
  }
  return layer.syncFolder(path);
}

bool removeBookedFiles(RecordsLock& lock, const Journal& journal, RecordsFileLayer& layer) {
  if (journal.unbookedFiles.empty()) {
    return true;
  }
  const QByteArray here = layer.folderIdentity(lock.realPath());
  if (!here.isEmpty() && here == journal.unbookedFolder) {
    return removeBookedHere(lock.realPath(), journal.unbookedFiles, layer);
  }
  // Booked through another name of the file: the copies of the folder that
  // holds them remove them (see settleBookedHere), and book them never again.
  const QString note = bookedNote(journal.unbookedFolder);
  QByteArray bytes;
  std::vector<UnbookedFileRef> booked;
  const FileError read = layer.readNote(lock.file(), lock.realPath(), note, bytes);
  if (read == FileError::None) {
    booked = decodeBooked(bytes).value_or(std::vector<UnbookedFileRef>());
  } else if (read != FileError::Missing) {
    return false;
  }
  for (const UnbookedFileRef& file : journal.unbookedFiles) {
    if (std::none_of(booked.begin(), booked.end(),
                     [&](const UnbookedFileRef& known) { return known.id == file.id; })) {
      booked.push_back(file);
    }
  }
  return layer.writeNote(lock.file(), lock.realPath(), note, encodeBooked(booked)) ==
         FileError::None;
}

namespace {

enum class Beside { None, Found, Unknown };

// The journal beside the records, read as a file of the game's own. A file
// by that name that is not the game's is never played, only said, and left
// where it is.
Beside readBeside(const QString& beside, RecordsFileLayer& layer, RecordsProblems& problems,
                  QByteArray& bytes) {
  switch (readOwnFile(beside, layer, kMaxJournalFile, bytes)) {
    case FileError::Missing:
      return Beside::None;
    case FileError::None:
      return Beside::Found;
    case FileError::NotRegular:
    case FileError::NotOurs:
    case FileError::Denied:
      problems.add(RecordsProblemKind::JournalNotOurs, beside);
      return Beside::None;
    default:
      return Beside::Unknown;
  }
}

}  // namespace

bool finishJournals(RecordsLock& lock, RecordsFileLayer& layer, RecordsProblems& problems) {
  const QString beside = journalPath(lock.realPath());
  QByteArray bytes;
  if (lock.created()) {
    // A file just made keeps no journal; one beside it belongs to a file
    // that is gone, and is removed unplayed.
    switch (readBeside(beside, layer, problems, bytes)) {
      case Beside::Unknown:
        return false;
      case Beside::Found:
        if (removeJournal(lock, JournalPlace::Beside, layer) != FileError::None) {
          problems.add(RecordsProblemKind::JournalStuck, beside);
        }
        break;
      case Beside::None:
        break;
    }
    return true;
  }
  if (lock.reopenFile(layer) != FileError::None) {
    return false;
  }
  switch (layer.readNote(lock.file(), lock.realPath(), kJournalNote, bytes)) {
    case FileError::None:
      if (!finishOne(lock, JournalPlace::WithTheFile, bytes, layer, problems)) {
        return false;
      }
      break;
    case FileError::Missing:
    case FileError::Unsupported:
      break;
    default:
      return false;  // whether a journal is there is not known
  }
  switch (readBeside(beside, layer, problems, bytes)) {
    case Beside::Unknown:
      return false;
    case Beside::Found:
      if (!finishOne(lock, JournalPlace::Beside, bytes, layer, problems)) {
        return false;
      }
      break;
    case Beside::None:
      break;
  }
  return settleBookedHere(lock, layer);
}

bool journalLeft(const FileHandle& records, const QString& realPath, RecordsFileLayer& layer) {
  QByteArray bytes;
  if (layer.readNote(records, realPath, kJournalNote, bytes) == FileError::None ||
      layer.inspect(journalPath(realPath)) != PathKind::Missing) {
    return true;
  }
  const QByteArray here = layer.folderIdentity(realPath);
  return !here.isEmpty() &&
         layer.readNote(records, realPath, bookedNote(here), bytes) == FileError::None;
}

}  // namespace vkn
