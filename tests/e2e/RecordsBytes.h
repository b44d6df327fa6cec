#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstdint>

namespace vkn::e2e {

// One record of "records.dat" as a user's results: 44 bytes, the name's
// length, 30 name bytes (UTF-8), a filler byte, then wins, losses and draws
// as little-endian 32-bit integers at bytes 32, 36 and 40.
struct Results {
  QString name;
  std::int32_t wins = 0;
  std::int32_t losses = 0;
  std::int32_t draws = 0;
};

constexpr int kRecordSize = 44;
constexpr int kNameField = 30;

// The bytes that mean something in a file of records: the length byte, the
// name bytes within that length, and the three counters. The name bytes
// beyond the length and the filler carry no meaning and read as zero here.
inline QByteArray meaningfulBytes(const QByteArray& file) {
  QByteArray bytes = file;
  for (qsizetype start = 0; start + kRecordSize <= bytes.size(); start += kRecordSize) {
    const int length = std::min<int>(static_cast<std::uint8_t>(bytes[start]), kNameField);
    for (int i = 1 + length; i < 32; ++i) {
      bytes[start + i] = '\0';
    }
  }
  return bytes;
}

// The file holding records, in order, with nothing beyond the meaningful bytes.
inline QByteArray recordsFile(const QList<Results>& records) {
  QByteArray file;
  for (const Results& record : records) {
    QByteArray bytes(kRecordSize, '\0');
    const QByteArray name = record.name.toUtf8().left(kNameField);
    bytes[0] = static_cast<char>(name.size());
    bytes.replace(1, name.size(), name);
    qToLittleEndian(record.wins, bytes.data() + 32);
    qToLittleEndian(record.losses, bytes.data() + 36);
    qToLittleEndian(record.draws, bytes.data() + 40);
    file += bytes;
  }
  return file;
}

// A file's bytes as hex, a record to a line, for readable comparisons.
inline QString hexRecords(const QByteArray& file) {
  QString text;
  for (qsizetype start = 0; start < file.size(); start += kRecordSize) {
    text += QString::fromLatin1(file.mid(start, kRecordSize).toHex(' ')) + u'\n';
  }
  return text;
}

}  // namespace vkn::e2e
