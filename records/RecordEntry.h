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
inline constexpr std::size_t kRecordSize = 44;
inline constexpr std::size_t kNameCapacity = 30;
inline constexpr std::size_t kWinsOffset = 32;
inline constexpr std::size_t kLossesOffset = 36;
inline constexpr std::size_t kDrawsOffset = 40;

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
void encodeRecord(const TRecordEntry& entry, MutableRecordBytes out);

// A fresh record: meaningless bytes zero, name already in its stored form.
TRecordEntry makeRecord(QByteArrayView storedName, std::int32_t wins, std::int32_t losses,
                        std::int32_t draws);

// A player's name as the file keeps it: UTF-8, cut to at most 30 bytes at the
// end of a whole character, so the stored name is still valid text. A player
// is matched by this form, so a long name keeps finding its own record.
QByteArray storedName(const QString& playerName);

std::int32_t readInt32LE(const char* bytes);
void writeInt32LE(char* bytes, std::int32_t value);

}  // namespace vkn
