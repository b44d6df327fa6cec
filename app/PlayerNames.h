#pragma once

#include <QString>

namespace vkn {

// The names of the two players' boxes at start, and of player 2's box
// whenever the friend becomes the opponent.
QString defaultPlayerName(int player);

// What the player is told when a name is refused.
QString forbiddenNameMessage();

// True when the name, without the white space around it and lower-cased by
// Unicode's language-independent mapping, equals the lower-cased name of one
// of the computer's characters: "Ляля " and " ЛЁВА" are refused. Nothing else
// is normalised: "тигреша" and "лё ва" are not. The name itself is not
// changed: an accepted name stays as typed.
bool isForbiddenName(const QString& name);

}  // namespace vkn
