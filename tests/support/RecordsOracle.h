#pragma once

// "records.dat" as the tests know it, written out afresh and independently of
// the game's codec, so that what a test builds or reads says what the file
// must hold. A record is 44 bytes: the length byte L, 30 name bytes of which
// the first min(L, 30) are the name (UTF-8), a filler byte, then wins, losses
// and draws as signed 32-bit little-endian integers at bytes 32, 36 and 40.
// The file is a run of records, no header; an incomplete last one is none.

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>

namespace vkn::testing {

inline constexpr int kRecordLength = 44;
inline constexpr int kNameLength = 30;
inline constexpr int kWinsAt = 32;
inline constexpr int kLossesAt = 36;
inline constexpr int kDrawsAt = 40;

// Where record `index` starts, and how many whole records a file holds.
constexpr qsizetype recordAt(qsizetype index) {
  return index * kRecordLength;
}
inline qsizetype recordCount(const QByteArray& file) {
  return file.size() / kRecordLength;
}

inline void putInt32(QByteArray& bytes, qsizetype at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
}

inline std::int32_t int32At(const QByteArray& bytes, qsizetype at) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) {
    bits = (bits << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return static_cast<std::int32_t>(bits);
}

// One record; `name` goes in as it is (its first 30 bytes, its length as
// given), `junk` fills the name bytes past the length and the filler.
inline QByteArray record(const QByteArray& name, std::int32_t wins, std::int32_t losses,
                         std::int32_t draws, char junk = '\0') {
  QByteArray bytes(kRecordLength, junk);
  bytes[0] = static_cast<char>(name.size());
  for (qsizetype i = 0; i < name.size() && i < kNameLength; ++i) {
    bytes[1 + i] = name[i];
  }
  putInt32(bytes, kWinsAt, wins);
  putInt32(bytes, kLossesAt, losses);
  putInt32(bytes, kDrawsAt, draws);
  return bytes;
}

// A record as a user's results.
struct Results {
  QString name;
  std::int32_t wins = 0;
  std::int32_t losses = 0;
  std::int32_t draws = 0;
};

// The file holding records, in order, with nothing beyond the meaningful
// bytes; names cut to 30 bytes.
inline QByteArray recordsFile(const QList<Results>& records) {
  QByteArray file;
  for (const Results& results : records) {
    file += record(results.name.toUtf8().left(kNameLength), results.wins, results.losses,
                   results.draws);
  }
  return file;
}

// The name's bytes of record `index`.
inline QByteArray nameAt(const QByteArray& file, qsizetype index) {
  const qsizetype at = recordAt(index);
  const int length = std::min<int>(static_cast<unsigned char>(file[at]), kNameLength);
  return file.mid(at + 1, length);
}

// Every whole record of a file, read back.
inline QList<Results> readRecords(const QByteArray& file) {
  QList<Results> records;
  for (qsizetype index = 0; index < recordCount(file); ++index) {
    const qsizetype at = recordAt(index);
    records.append({QString::fromUtf8(nameAt(file, index)), int32At(file, at + kWinsAt),
                    int32At(file, at + kLossesAt), int32At(file, at + kDrawsAt)});
  }
  return records;
}

// Record `index` in readable form, "Игрок 1 1/0/0", for comparisons.
inline QString recordText(const QByteArray& file, qsizetype index) {
  if (index >= recordCount(file)) {
    return QStringLiteral("<none>");
  }
  const qsizetype at = recordAt(index);
  return QString::fromUtf8(nameAt(file, index)) + QStringLiteral(" %1/%2/%3")
                                                      .arg(int32At(file, at + kWinsAt))
                                                      .arg(int32At(file, at + kLossesAt))
                                                      .arg(int32At(file, at + kDrawsAt));
}

// The bytes that mean something in a file of records: the length byte, the
// name bytes within that length, and the three counters. The name bytes
// beyond the length and the filler carry no meaning and read as zero here.
inline QByteArray meaningfulBytes(const QByteArray& file) {
  QByteArray bytes = file;
  for (qsizetype index = 0; index < recordCount(bytes); ++index) {
    const qsizetype at = recordAt(index);
    const int length = std::min<int>(static_cast<unsigned char>(bytes[at]), kNameLength);
    for (int i = 1 + length; i < kWinsAt; ++i) {
      bytes[at + i] = '\0';
    }
  }
  return bytes;
}

// A file's bytes as hex, a record to a line, for readable comparisons.
inline QString hexRecords(const QByteArray& file) {
  QString text;
  for (qsizetype at = 0; at < file.size(); at += kRecordLength) {
    text += QString::fromLatin1(file.mid(at, kRecordLength).toHex(' ')) + u'\n';
  }
  return text;
}

}  // namespace vkn::testing
