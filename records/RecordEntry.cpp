/*
 * Converts player records between their 44 stored bytes and TRecordEntry, and prepares names and
 * counters for them. Decoding and encoding mirror each other field by field, so an unchanged entry
 * yields the same bytes again. The name length is kept as stored and is limited only where the
 * name is read. New names pass through storedName first, so that makeRecord's own cut at 30 bytes
 * has nothing left to split.
 */
#include "RecordEntry.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vkn {

namespace {

// The counters follow the length byte, 30 name bytes and the filler: 1 + 30 + 1 = 32.
constexpr std::size_t kWinsOffset = 32;
constexpr std::size_t kLossesOffset = 36;
constexpr std::size_t kDrawsOffset = 40;

// Goes from the highest byte down, so the bytes 2C 01 00 00 give 1 * 256 + 44 = 300. The cast to
// an unsigned byte keeps a char above 7F from spreading its sign into the higher bits.
std::int32_t readInt32LE(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
  }
  return std::bit_cast<std::int32_t>(value);
}

void writeInt32LE(char* bytes, std::int32_t value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(bits & 0xFFu);
    bits >>= 8;
  }
}

}  // namespace

// A stored length of 200 gives 30 bytes, never a read past the array. The view points into this
// entry and must not outlive it.
QByteArrayView TRecordEntry::nameBytes() const {
  const auto length = std::min<std::size_t>(NameLength, kNameCapacity);
  return QByteArrayView(Name.data(), static_cast<qsizetype>(length));
}

QString TRecordEntry::name() const {
  return QString::fromUtf8(nameBytes());
}

// The view points into the caller's buffer, which must stay alive and unchanged while it is used.
QByteArrayView nameBytesOf(RecordBytes bytes) {
  const auto length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[0]), kNameCapacity);
  return QByteArrayView(bytes.data() + 1, static_cast<qsizetype>(length));
}

TRecordEntry decodeRecord(RecordBytes bytes) {
  TRecordEntry entry;
  // Not limited here, so that encoding writes back the very byte that was read.
  entry.NameLength = static_cast<std::uint8_t>(bytes[0]);
  std::memcpy(entry.Name.data(), bytes.data() + 1, kNameCapacity);
  entry.Filler = static_cast<std::uint8_t>(bytes[1 + kNameCapacity]);
  entry.Wins = readInt32LE(bytes.data() + kWinsOffset);
  entry.Losses = readInt32LE(bytes.data() + kLossesOffset);
  entry.Draws = readInt32LE(bytes.data() + kDrawsOffset);
  return entry;
}

void encodeRecord(const TRecordEntry& entry, MutableRecordBytes out) {
  out[0] = static_cast<char>(entry.NameLength);
  std::memcpy(out.data() + 1, entry.Name.data(), kNameCapacity);
  out[1 + kNameCapacity] = static_cast<char>(entry.Filler);
  writeInt32LE(out.data() + kWinsOffset, entry.Wins);
  writeInt32LE(out.data() + kLossesOffset, entry.Losses);
  writeInt32LE(out.data() + kDrawsOffset, entry.Draws);
}

QByteArray encodedRecord(const TRecordEntry& entry) {
  QByteArray bytes(static_cast<qsizetype>(kRecordSize), '\0');
  encodeRecord(entry, MutableRecordBytes(bytes.data(), kRecordSize));
  return bytes;
}

void countOne(TRecordEntry& entry, Counter counter) {
  std::int32_t& value = counter == Counter::Wins     ? entry.Wins
                        : counter == Counter::Losses ? entry.Losses
                                                     : entry.Draws;
  // Added as unsigned because signed overflow is undefined: 2147483647 becomes -2147483648.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

TRecordEntry makeRecord(QByteArrayView storedName, std::int32_t wins, std::int32_t losses,
                        std::int32_t draws) {
  TRecordEntry entry;
  const auto length =
      std::min<std::size_t>(static_cast<std::size_t>(storedName.size()), kNameCapacity);
  entry.NameLength = static_cast<std::uint8_t>(length);
  if (length > 0) {  // an empty view may have no data pointer at all
    std::memcpy(entry.Name.data(), storedName.data(), length);
  }
  entry.Wins = wins;
  entry.Losses = losses;
  entry.Draws = draws;
  return entry;
}

QByteArray storedName(const QString& playerName) {
  QByteArray bytes = playerName.toUtf8();
  if (static_cast<std::size_t>(bytes.size()) <= kNameCapacity) {
    return bytes;
  }
  // Step back over continuation bytes (10xxxxxx) so the cut falls before the
  // lead byte of the character that would not fit whole.
  auto length = static_cast<qsizetype>(kNameCapacity);
  // bytes[length] is the first byte to be dropped. With 29 ASCII letters and a two-byte character,
  // byte 30 is a continuation, so length falls to 29, where the lead byte stops the loop and 29
  // bytes remain.
  while (length > 0 && (static_cast<std::uint8_t>(bytes[length]) & 0xC0u) == 0x80u) {
    --length;
  }
  bytes.truncate(length);
  return bytes;
}

}  // namespace vkn
