#pragma once

#include <QString>

namespace vkn {

// The names of the two players' boxes at start, and of player 2's box
// whenever the friend becomes the opponent.
QString defaultPlayerName(int player);

// What the player is told when a name is refused.
QString forbiddenNameMessage();

// True when the whole name, lower-cased by Unicode's language-independent
// mapping, equals the lower-cased name of one of the computer's characters.
// Nothing is trimmed or normalised: "лёва " and "тигреша" are not refused.
bool isForbiddenName(const QString& name);

}  // namespace vkn
