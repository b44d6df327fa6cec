#pragma once

// Builds record bytes by hand, offset by offset, independently of the codec
// under test, so that the fixtures say what the file must hold.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>

namespace fixture {

inline void putInt32(QByteArray& bytes, int at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  bytes[at] = static_cast<char>(bits & 0xFF);
  bytes[at + 1] = static_cast<char>((bits >> 8) & 0xFF);
  bytes[at + 2] = static_cast<char>((bits >> 16) & 0xFF);
  bytes[at + 3] = static_cast<char>((bits >> 24) & 0xFF);
}

// One 44-byte record; `name` is put in as it is (at most 30 bytes), `junk`
// fills the name bytes past the length and the filler.
inline QByteArray record(const QByteArray& name, std::int32_t wins, std::int32_t losses,
                         std::int32_t draws, char junk = '\0') {
  QByteArray bytes(44, junk);
  bytes[0] = static_cast<char>(name.size());
  for (int i = 0; i < name.size() && i < 30; ++i) {
    bytes[1 + i] = name[i];
  }
  putInt32(bytes, 32, wins);
  putInt32(bytes, 36, losses);
  putInt32(bytes, 40, draws);
  return bytes;
}

inline QByteArray utf8(const char* text) {
  return QByteArray(text);
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a folder holds, so that a test can see that nothing was left behind.
inline QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace fixture
