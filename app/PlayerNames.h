#pragma once

#include <QString>

namespace vkn {

// The names of the two players' boxes at start, and of player 2's box
// whenever the friend becomes the opponent.
QString defaultPlayerName(int player);

// What the player is told when a name is refused.
QString forbiddenNameMessage();

// True when the name, lower-cased by Unicode's language-independent mapping,
// equals the lower-cased name of one of the computer's characters character
// for character and in length: "ЛЁВА" is refused, "Ляля " and " лёва" are
// not. Nothing is trimmed or normalised: "тигреша" and "лё ва" pass too. The
// name itself is not changed: an accepted name stays as typed.
bool isForbiddenName(const QString& name);

}  // namespace vkn
