#pragma once

// What the records code keeps beside a records file or with it, as a test
// looks for it: a journal left behind, a note of kept files booked.

#include <QFile>
#include <QString>

#include "RecordsFileLayer.h"
#include "RecordsJournal.h"

namespace fixture {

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

}  // namespace fixture
