#pragma once

#include <string>
#include <vector>

#include "Chance.h"
#include "GameState.h"

namespace vkn::strength {

// The chances of one round, seen from the computer's side.
struct RoundChances {
  Chance computerWins;
  Chance draw;
  Chance computerLoses;
};

struct Strength {
  int level = 1;
  FirstMover firstMover = FirstMover::Player1;  // player 1 (X) or the computer (0)
  // The best chance of beating the character that any way of playing "X" has.
  Chance bestBeatChance;
  // Against a player who puts "X" on a free cell chosen uniformly at random.
  RoundChances versusRandom;
};

// One round of the character at `level` (1 to 4). Each computer move draws
// one x, uniformly from [0, 2^32), for all of its draws; the moves are
// independent. The computer also opens the round when it moves first.
Strength measureStrength(int level, FirstMover firstMover);

// Every character, both first movers.
std::vector<Strength> measureAll();

// A Markdown table of the figures, percentages with `decimals` digits.
std::string strengthTable(const std::vector<Strength>& rows, int decimals);

}  // namespace vkn::strength
