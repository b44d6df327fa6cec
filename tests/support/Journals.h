#pragma once

// What the records code keeps beside a records file or with it, as a test
// looks for it: a journal left behind, a note of kept files booked.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <vector>

#include "RecordsFileLayer.h"
#include "RecordsJournal.h"
#include "RecordsProblems.h"

namespace vkn::testing {

// Whether a journal of an update is left, kept with the file at `path` or
// beside it.
inline bool journalLeft(const QString& path) {
  vkn::RecordsFileLayer& layer = vkn::RecordsFileLayer::plain();
  const QString real = layer.resolve(path);
  vkn::FileHandle file;
  QByteArray note;
  if (!real.isEmpty() && layer.openExisting(real, false, file) == vkn::FileError::None &&
      layer.readNote(file, real, QStringLiteral("journal"), note) == vkn::FileError::None) {
    return true;
  }
  return QFile::exists((real.isEmpty() ? path : real) + QStringLiteral(".journal"));
}

// Whether the file system under `folder` keeps notes with a file (extended
// attributes, named streams), as journals of files with two names need.
inline bool keepsNotes(const QString& folder) {
  vkn::RecordsFileLayer& layer = vkn::RecordsFileLayer::plain();
  const QString probe = folder + QStringLiteral("/notes-probe");
  vkn::FileHandle file;
  if (layer.createNew(probe, nullptr, file) != vkn::FileError::None) {
    return false;
  }
  const bool kept =
      layer.writeNote(file, probe, QStringLiteral("probe"), "1") == vkn::FileError::None;
  file.close();
  QFile::remove(probe);
  return kept;
}

// Whether two paths name the same place, as the system compares them.
inline bool samePath(const QString& a, const QString& b) {
  const QString left = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
  const QString right = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
#ifdef _WIN32
  return left.compare(right, Qt::CaseInsensitive) == 0;
#else
  return left == right;
#endif
}

// The problems met, with their paths as the system compares them.
inline bool sameProblems(const std::vector<vkn::RecordsProblem>& found,
                         const std::vector<vkn::RecordsProblem>& expected) {
  if (found.size() != expected.size()) {
    return false;
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].kind != expected[i].kind || found[i].withTheFile != expected[i].withTheFile ||
        !samePath(found[i].path, expected[i].path)) {
      return false;
    }
  }
  return true;
}

}  // namespace vkn::testing
