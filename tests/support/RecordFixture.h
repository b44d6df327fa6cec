#pragma once

// What the records tests build their files with: the records written out
// independently of the codec under test (RecordsOracle.h), and plain file work.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "RecordsOracle.h"

namespace vkn::testing {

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

}  // namespace vkn::testing
