// Fuzzes the records code over a file system in memory: reading any records
// file a record at a time, booking rounds, resetting, retrying rounds left
// pending, on both the replace and the in-place paths (a folder that takes
// no new file, a refused replace, a second name in another folder, a file
// that is a mount of its own, a full disk, a file system that keeps no notes
// with a file, room taken by growing the file, a leftover temporary file, a
// lock another copy holds), keeping the rounds left pending in a file of
// their own as the game does at its end. After every step the file must be
// what a reference, written from the file format alone, says, with no
// journal left; after every step that says it saved, its names on disk.
//
// Input: byte 0 the switches, byte 1 the disk's spare room, byte 2 the
// number of steps (its low 3 bits) and more switches, bytes 3 and 4 the
// length of the records file's first contents (little-endian), those
// contents, then the steps.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "MemoryFileLayer.h"
#include "RecordsFile.h"
#include "RecordsOracle.h"

namespace {

const QString kPath = QStringLiteral("/mem/records.dat");
const QString kTemporary = QStringLiteral("/mem/records.dat.tmp");
const QString kSecondName = QStringLiteral("/mem2/records.dat");
const QString kUnbookedPrefix = QStringLiteral("/mem/records.dat.pending-");

[[noreturn]] void fail() {
  std::abort();
}

void check(bool condition) {
  if (!condition) {
    fail();
  }
}

// The reference: the file format as the tests write it out afresh
// (RecordsOracle.h), and the update modelled on it.
using vkn::testing::int32At;
using vkn::testing::putInt32;
using vkn::testing::recordAt;
using vkn::testing::recordCount;

struct RefRecord {
  QByteArray name;
  std::int32_t wins = 0;
  std::int32_t losses = 0;
  std::int32_t draws = 0;
};

void refCountOne(QByteArray& file, qsizetype at) {
  putInt32(file, at, static_cast<std::int32_t>(static_cast<std::uint32_t>(int32At(file, at)) + 1u));
}

std::vector<RefRecord> refDecode(const QByteArray& file) {
  std::vector<RefRecord> records;
  for (qsizetype index = 0; index < recordCount(file); ++index) {
    const qsizetype at = recordAt(index);
    records.push_back({vkn::testing::nameAt(file, index), int32At(file, at + vkn::testing::kWinsAt),
                       int32At(file, at + vkn::testing::kLossesAt),
                       int32At(file, at + vkn::testing::kDrawsAt)});
  }
  return records;
}

// A character in UTF-8, encoded by hand: Qt's own conversions of a single
// character take a U+FEFF for a byte order mark and drop it.
QByteArray refUtf8(char32_t c) {
  const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
  QByteArray bytes;
  if (c < 0x80) {
    bytes += byte(c);
  } else if (c < 0x800) {
    bytes += byte(0xC0 | (c >> 6));
    bytes += byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += byte(0xE0 | (c >> 12));
    bytes += byte(0x80 | ((c >> 6) & 0x3F));
    bytes += byte(0x80 | (c & 0x3F));
  } else {
    bytes += byte(0xF0 | (c >> 18));
    bytes += byte(0x80 | ((c >> 12) & 0x3F));
    bytes += byte(0x80 | ((c >> 6) & 0x3F));
    bytes += byte(0x80 | (c & 0x3F));
  }
  return bytes;
}

// The longest run of whole characters from the start that fits in 30 bytes.
QByteArray refStored(const QString& name) {
  QByteArray stored;
  for (const char32_t character : name.toUcs4()) {
    const QByteArray bytes = refUtf8(character);
    if (stored.size() + bytes.size() > 30) {
      break;
    }
    stored += bytes;
  }
  return stored;
}

QByteArray refRecord(const QByteArray& name, int counter) {
  QByteArray record = vkn::testing::record(name, 0, 0, 0);
  putInt32(record, counter, 1);
  return record;
}

struct RefRound {
  vkn::RoundResult outcome;
  QByteArray name1;
  QByteArray name2;
};

QByteArray refBook(QByteArray file, const RefRound& round) {
  const int wins = vkn::testing::kWinsAt;
  const int losses = vkn::testing::kLossesAt;
  const int draws = vkn::testing::kDrawsAt;
  const int counter1 = round.outcome == vkn::RoundResult::Player1Won   ? wins
                       : round.outcome == vkn::RoundResult::Player2Won ? losses
                                                                       : draws;
  const int counter2 = round.outcome == vkn::RoundResult::Player1Won   ? losses
                       : round.outcome == vkn::RoundResult::Player2Won ? wins
                                                                       : draws;
  bool found1 = false;
  bool found2 = false;
  const qsizetype whole = recordAt(recordCount(file));
  for (qsizetype index = 0; index < recordCount(file); ++index) {
    const qsizetype at = recordAt(index);
    const QByteArray name = vkn::testing::nameAt(file, index);
    if (name == round.name1) {
      refCountOne(file, at + counter1);
      found1 = true;
    }
    if (name == round.name2) {
      refCountOne(file, at + counter2);
      found2 = true;
    }
  }
  if (!found1 || !found2) {
    file.truncate(whole);
    if (!found1) {
      file += refRecord(round.name1, counter1);
    }
    if (!found2) {
      file += refRecord(round.name2, counter2);
    }
  }
  return file;
}

QByteArray refReset() {
  return vkn::testing::record(QByteArray("\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA 1"), 0, 0,
                              0);  // "Игрок 1"
}

// The input, read front to back; zeros once it runs out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  QByteArray bytes(std::size_t count) {
    count = std::min(count, size_ - at_);
    QByteArray taken(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(count));
    at_ += count;
    return taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

QString playerName(Input& input, const QByteArray& file) {
  static const QString pool[] = {
      QStringLiteral("Игрок 1"),
      QStringLiteral("Игрок 2"),
      QString(),
      QStringLiteral("A"),
      QStringLiteral("ЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖж"),  // 40 bytes: cut inside a letter
      QStringLiteral("Пухтик")};
  const std::uint8_t choice = input.byte();
  if (choice >= 0xC0) {
    return QString::fromUtf8(input.bytes(choice & 0x3F));
  }
  const std::vector<RefRecord> records = refDecode(file);
  if (choice >= 0x80 && !records.empty()) {
    // A name the file holds, as a player would type it.
    return QString::fromUtf8(records[(choice & 0x7F) % records.size()].name);
  }
  return pool[choice % std::size(pool)];
}

class Run {
 public:
  Run(vkn::testing::MemoryFileLayer& layer, std::optional<QByteArray> first, bool secondName,
      bool leftover)
      : layer_(layer),
        file_(kPath, layer),
        expected_(std::move(first)),
        secondName_(secondName),
        leftover_(leftover) {}

  void book(vkn::RoundResult outcome, const QString& player1, const QString& player2) {
    own_.push_back({outcome, refStored(player1), refStored(player2)});
    const bool saved = file_.save(outcome, player1, player2);
    landed(saved);
    if (saved) {
      check(!layer_.nameUnsynced(kPath));
    }
  }

  void retry() { landed(file_.bookUnbooked(vkn::RecordsLock::Wait::No)); }

  // The game ending with rounds unbooked: they go to a file of their own,
  // to be booked by whoever takes the lock next (this object, here).
  void keep() {
    const std::size_t pending = file_.unbookedRounds();
    if (file_.keepUnbooked()) {
      check(file_.unbookedRounds() == 0);
      kept_.insert(kept_.end(), own_.begin(), own_.end());
      own_.clear();
    } else {
      check(file_.unbookedRounds() == pending);
    }
    checkFile();
  }

  void reset() {
    if (file_.reset()) {
      expected_ = refReset();
      own_.clear();
      kept_.clear();
      check(file_.unbookedRounds() == 0);
      check(layer_.filesStartingWith(kUnbookedPrefix).isEmpty());
      check(!layer_.nameUnsynced(kPath));
    } else {
      check(file_.unbookedRounds() == own_.size());
    }
    checkFile();
  }

  void read(std::uint8_t which) {
    const vkn::OpenedRecords opened = file_.open();
    if (!expected_) {
      check(opened.state == vkn::RecordsFileState::Missing && !opened.snapshot);
      return;
    }
    check(opened.state == vkn::RecordsFileState::Read && opened.snapshot);
    const std::vector<RefRecord> records = refDecode(*expected_);
    check(opened.snapshot->count() == static_cast<qint64>(records.size()));
    std::vector<qint64> indices{which % static_cast<qint64>(records.size() + 2), -1};
    if (which == 0xFF) {
      for (qint64 i = 0; i < static_cast<qint64>(records.size()); ++i) {
        indices.push_back(i);
      }
    }
    for (const qint64 index : indices) {
      const std::optional<vkn::TRecordEntry> got = opened.snapshot->record(index);
      if (index < 0 || index >= static_cast<qint64>(records.size())) {
        check(!got);
        continue;
      }
      check(got.has_value());
      const RefRecord& want = records[static_cast<std::size_t>(index)];
      check(got->nameBytes() == want.name && got->Wins == want.wins && got->Losses == want.losses &&
            got->Draws == want.draws);
      check(got->name() == QString::fromUtf8(want.name));
    }
  }

 private:
  // The rounds that landed did so in order, each whole and once: the kept
  // ones (all at once, as their files go), then this copy's own.
  void landed(bool allBooked) {
    check(allBooked == (file_.unbookedRounds() == 0));
    if (!kept_.empty() && layer_.filesStartingWith(kUnbookedPrefix).isEmpty()) {
      for (const RefRound& round : kept_) {
        expected_ = refBook(expected_.value_or(QByteArray()), round);
      }
      kept_.clear();
    }
    check(file_.unbookedRounds() <= own_.size());
    for (std::size_t count = own_.size() - file_.unbookedRounds(); count > 0; --count) {
      expected_ = refBook(expected_.value_or(QByteArray()), own_.front());
      own_.pop_front();
    }
    checkFile();
  }

  void checkFile() {
    const auto node = layer_.node(kPath);
    check(bool(node) == expected_.has_value());
    if (node) {
      check(node->bytes == *expected_);
      check(node->notes.count(QStringLiteral("journal")) == 0);
    }
    if (secondName_) {
      check(layer_.node(kSecondName) == node);
    }
    if (!leftover_) {
      check(!layer_.exists(kTemporary));
    }
    check(!layer_.exists(kPath + QStringLiteral(".journal")));
  }

  vkn::testing::MemoryFileLayer& layer_;
  vkn::RecordsFile file_;
  std::optional<QByteArray> expected_;
  std::deque<RefRound> own_;    // this copy's rounds not landed yet
  std::vector<RefRound> kept_;  // the rounds in kept files
  bool secondName_;
  bool leftover_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t switches = input.byte();
  const std::uint8_t spare = input.byte();
  const std::uint8_t stepsAndMore = input.byte();
  const int steps = stepsAndMore % 8;
  const std::size_t length = input.byte() | std::size_t{input.byte()} << 8;
  const QByteArray first = input.bytes(length);
  const bool noFile = switches & 0x40;
  const bool secondName = (switches & 0x04) && !noFile;
  const bool leftover = switches & 0x08;

  vkn::testing::MemoryFileLayer layer;
  layer.folderRefusesNewFiles = switches & 0x01;
  layer.replaceRefused = switches & 0x02;
  layer.lockHeldElsewhere = switches & 0x10;
  layer.blocksReplace = switches & 0x20;
  layer.noNotes = stepsAndMore & 0x08;
  layer.reserveGrows = stepsAndMore & 0x10;
  if (stepsAndMore & 0x20) {
    layer.mountPoint = kPath;
  }
  if (!noFile) {
    layer.put(kPath, first);
    if (secondName) {
      layer.link(kPath, kSecondName);
    }
  }
  if (leftover) {
    layer.put(kTemporary, QByteArray("half a copy"));
  }
  if (switches & 0x80) {
    layer.room = layer.used() + spare;
  }

  Run run(layer, noFile ? std::nullopt : std::optional<QByteArray>(first), secondName, leftover);
  for (int step = 0; step < steps; ++step) {
    Input& args = input;
    const std::uint8_t kind = args.byte();
    switch (kind % 8) {
      case 0:
        run.read(args.byte());
        break;
      case 1: {
        const auto outcome = static_cast<vkn::RoundResult>(1 + kind / 8 % 3);
        const QByteArray file = layer.node(kPath) ? layer.node(kPath)->bytes : QByteArray();
        const QString player1 = playerName(args, file);
        const QString player2 = playerName(args, file);
        run.book(outcome, player1, player2);
        break;
      }
      case 2:
        run.reset();
        break;
      case 3:
        run.retry();
        break;
      case 4:
        layer.lockHeldElsewhere = !layer.lockHeldElsewhere;
        break;
      case 5:
        run.read(0xFF);
        break;
      case 6:
        layer.replaceRefused = args.byte() & 1;
        layer.folderRefusesNewFiles = args.byte() & 1;
        break;
      case 7:
        run.keep();
        break;
    }
  }
  return 0;
}
