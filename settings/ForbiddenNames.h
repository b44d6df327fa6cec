#pragma once

#include <QString>
#include <QStringList>

namespace vkn {

// The computer characters' names, which a player may not take, in small
// letters and in the order in which they are tested.
const QStringList& forbiddenNames();

// What the player is told when a name is refused.
QString forbiddenNameMessage();

// True when the whole name, lower-cased by Unicode's language-independent
// mapping, equals one of forbiddenNames() exactly. Nothing is trimmed or
// normalised: "лёва " and "тигреша" are not refused.
bool isForbiddenName(const QString& name);

}  // namespace vkn
