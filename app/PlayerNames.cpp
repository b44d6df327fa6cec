#include "PlayerNames.h"

#include "Characters.h"
#include "Shown.h"

namespace vkn {

QString defaultPlayerName(int player) {
  return QString::fromUtf8(player == 1 ? shown::Player1Name : shown::Player2Name);
}

QString forbiddenNameMessage() {
  return QString::fromUtf8(shown::NameForbidden);
}

bool isForbiddenName(const QString& name) {
  // QString::toLower applies the Unicode default case mapping, with no locale
  // rules (so no Turkish dotless i), and maps Ё to ё. Nothing is trimmed:
  // "Ляля " is another name than the character's.
  const QString lowered = name.toLower();
  for (const Character& character : Characters) {
    if (lowered == QString::fromUtf8(character.name).toLower()) {
      return true;
    }
  }
  return false;
}

}  // namespace vkn
