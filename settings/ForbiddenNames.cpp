#include "ForbiddenNames.h"

namespace vkn {

const QStringList& forbiddenNames() {
  static const QStringList names{QStringLiteral("пухтик"), QStringLiteral("тигрёша"),
                                 QStringLiteral("лёва"), QStringLiteral("ляля")};
  return names;
}

QString forbiddenNameMessage() {
  return QStringLiteral("Ошибка! Данное имя запрещено.");
}

bool isForbiddenName(const QString& name) {
  // QString::toLower applies the Unicode default case mapping, with no locale
  // rules (so no Turkish dotless i), and maps Ё to ё.
  const QString lowered = name.toLower();
  for (const QString& forbidden : forbiddenNames()) {
    if (lowered == forbidden) {
      return true;
    }
  }
  return false;
}

}  // namespace vkn
