#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace vkn {

// One record of "records.dat", 44 bytes:
//   0       length byte L (0..30; a larger value from a foreign writer reads as 30)
//   1..30   name, its first L bytes UTF-8; the rest carries no meaning
//   31      filler, no meaning
//   32..35  Wins, 36..39 Losses, 40..43 Draws: signed 32-bit, little-endian
// The bytes without meaning are kept as read, so that rewriting a record
// changes nothing but the counter that moved.
// A file is a run of them, no header: record n starts at byte 44 n, and the
// bytes of an incomplete last record are no record.
inline constexpr std::size_t kRecordSize = 44;
inline constexpr std::size_t kNameCapacity = 30;

constexpr qint64 recordOffset(qint64 index) {
  return index * static_cast<qint64>(kRecordSize);
}
// How many whole records `size` bytes hold.
constexpr qint64 wholeRecords(qint64 size) {
  return size / static_cast<qint64>(kRecordSize);
}

using RecordBytes = std::span<const char, kRecordSize>;
using MutableRecordBytes = std::span<char, kRecordSize>;

struct TRecordEntry {
  std::uint8_t NameLength = 0;  // as stored, possibly above 30
  std::array<char, kNameCapacity> Name{};
  std::uint8_t Filler = 0;
  std::int32_t Wins = 0;
  std::int32_t Losses = 0;
  std::int32_t Draws = 0;

  // The bytes that spell the name: the first L of them, at most 30.
  QByteArrayView nameBytes() const;
  // The name as text; bytes that are not UTF-8 become U+FFFD.
  QString name() const;

  friend bool operator==(const TRecordEntry&, const TRecordEntry&) = default;
};

TRecordEntry decodeRecord(RecordBytes bytes);
// The bytes that spell the name of a record as stored, as nameBytes() of the
// decoded record: for a search that decodes only the records it matches.
QByteArrayView nameBytesOf(RecordBytes bytes);
void encodeRecord(const TRecordEntry& entry, MutableRecordBytes out);
// The record's 44 bytes, on their own.
QByteArray encodedRecord(const TRecordEntry& entry);

enum class Counter { Wins, Losses, Draws };
// Adds one round to the counter. It wraps around at 2^31 rather than
// overflow: a damaged file may hold 2^31 - 1.
void countOne(TRecordEntry& entry, Counter counter);

// A fresh record: meaningless bytes zero, name already in its stored form.
TRecordEntry makeRecord(QByteArrayView storedName, std::int32_t wins, std::int32_t losses,
                        std::int32_t draws);

// A player's name as the file keeps it: UTF-8, cut to at most 30 bytes at the
// end of a whole character, so the stored name is still valid text. A player
// is matched by this form, so a long name keeps finding its own record.
QByteArray storedName(const QString& playerName);

}  // namespace vkn
