#pragma once

// A second name for a file (a hard link), as a user may make one: the
// records are then written where they lie.

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <QFile>
#include <QString>

namespace vkn::testing {

inline bool hardLink(const QString& existing, const QString& second) {
#ifdef Q_OS_WIN
  return CreateHardLinkW(reinterpret_cast<const wchar_t*>(second.utf16()),
                         reinterpret_cast<const wchar_t*>(existing.utf16()), nullptr) != 0;
#else
  return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(second).constData()) ==
         0;
#endif
}

}  // namespace vkn::testing
