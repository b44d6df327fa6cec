/*
 * Computes exact chances for a round by recursing through every position that play can reach, down
 * to finished rounds. A GameTree holds one level and answers two questions about a position: how
 * often the best "X" wins, and how a random "X" fares. On the computer's turn both weigh the next
 * positions by the counts from countMoves; they differ in how they treat the turn of "X". Results
 * are cached by board and side to move, so the move rules run at most once per position for each
 * question.
 */
#include "Strength.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>

#include "Characters.h"
#include "MoveCounts.h"
#include "WinLines.h"

namespace vkn::strength {

namespace {

// The round as the game plays it: a completed line ends it, then a full board.
bool finished(const GameState& state, RoundChances& result) {
  const Chance yes = Chance::certain();
  const Chance no = Chance::impossible();
  switch (roundEnd(state).result) {
    case RoundResult::Player2Won:
      result = {yes, no, no};
      return true;
    case RoundResult::Draw:
      result = {no, yes, no};
      return true;
    case RoundResult::Player1Won:
      result = {no, no, yes};
      return true;
    // The round goes on: result stays untouched, and both callers read it only after true.
    case RoundResult::None:
      break;
  }
  return false;
}

// The side to move is part of the key because one tree can serve both openings: the empty board
// with "X" to move and with "0" to move are different positions. The level is not added, so a
// cache must never mix levels.
std::string key(const GameState& state) {
  return state.boardText() + (state.Player1Turn ? 'X' : '0');
}

class GameTree {
 public:
  explicit GameTree(int level) : level_(level) {}

  GameState start(FirstMover firstMover) const {
    GameState state;
    state.Level = static_cast<std::uint8_t>(level_);
    state.Player1Turn = firstMover == FirstMover::Player1;
    return state;
  }

  // "X" picks whatever gives it the best chance of winning.
  Chance bestBeat(const GameState& state) {
    RoundChances end;
    if (finished(state, end)) {
      return end.computerLoses;
    }
    if (const auto found = bestBeat_.find(key(state)); found != bestBeat_.end()) {
      return found->second;
    }
    Chance best = Chance::impossible();
    if (state.Player1Turn) {
      for (int cell = 1; cell <= 9; ++cell) {
        if (!state.Occupied[cell]) {
          best = std::max(best, bestBeat(after(state, cell, Mark1)));
        }
      }
    } else {
      // The weights are counts out of 2^32, hence the division by kOutputs: two answers of 2^31
      // each, one leading to a sure win of "X" and one to none, give 1/2.
      WeightedMean mean;
      forEachAnswer(state, [&](const GameState& next, std::uint64_t weight) {
        mean.add(bestBeat(next), weight);
      });
      best = mean.over(kOutputs);
    }
    return bestBeat_[key(state)] = best;
  }

  RoundChances versusRandom(const GameState& state) {
    RoundChances end;
    if (finished(state, end)) {
      return end;
    }
    if (const auto found = random_.find(key(state)); found != random_.end()) {
      return found->second;
    }
    // All three means get the same weights and the same total, so the three chances of a position
    // add up to exactly one.
    std::array<WeightedMean, 3> means;
    const auto add = [&](const RoundChances& chances, std::uint64_t weight) {
      means[0].add(chances.computerWins, weight);
      means[1].add(chances.draw, weight);
      means[2].add(chances.computerLoses, weight);
    };
    std::uint64_t total = 0;
    if (state.Player1Turn) {
      for (int cell = 1; cell <= 9; ++cell) {
        if (!state.Occupied[cell]) {
          // Each free cell weighs 1 and total counts them, so with 7 free cells each contributes
          // 1/7. A full board has already returned above, so total is at least 1.
          add(versusRandom(after(state, cell, Mark1)), 1);
          ++total;
        }
      }
    } else {
      forEachAnswer(state, [&](const GameState& next, std::uint64_t weight) {
        add(versusRandom(next), weight);
      });
      total = kOutputs;
    }
    return random_[key(state)] = {means[0].over(total), means[1].over(total), means[2].over(total)};
  }

 private:
  static GameState after(const GameState& state, int cell, Mark mark) {
    GameState next = state;
    next.placeMark(cell, mark);
    return next;
  }

  // Visits just the cells the character can really answer with. Index 0, no move, is left out
  // though callers divide by all 2^32 outputs, so the state must be an unfinished one where the
  // computer does move.
  template <typename Visit>
  void forEachAnswer(const GameState& state, Visit visit) {
    const MoveCounts counts = countMoves(state);
    for (int cell = 1; cell <= 9; ++cell) {
      if (const std::uint64_t weight = counts[static_cast<std::size_t>(cell)]; weight != 0) {
        visit(after(state, cell, Mark2), weight);
      }
    }
  }

  int level_;
  std::map<std::string, Chance> bestBeat_;
  std::map<std::string, RoundChances> random_;
};

}  // namespace

Strength measureStrength(int level, FirstMover firstMover) {
  GameTree tree(level);
  const GameState start = tree.start(firstMover);
  return {level, firstMover, tree.bestBeat(start), tree.versusRandom(start)};
}

std::vector<Strength> measureAll() {
  std::vector<Strength> rows;
  for (int level = 1; level <= 4; ++level) {
    GameTree tree(level);  // both first movers share the positions
    for (const FirstMover firstMover : {FirstMover::Player1, FirstMover::Player2}) {
      const GameState start = tree.start(firstMover);
      rows.push_back({level, firstMover, tree.bestBeat(start), tree.versusRandom(start)});
    }
  }
  return rows;
}

// Each figure is rounded on its own, so a printed row may miss 100 slightly: three chances of 1/3
// with one decimal show 33.3 each, 99.9 together.
std::string strengthTable(const std::vector<Strength>& rows, int decimals) {
  std::ostringstream out;
  out << "| Character | First move | Perfect player wins at most, % "
         "| Random player: computer wins, % | draw, % | computer loses, % |\n"
      << "|---|---|---:|---:|---:|---:|\n";
  for (const Strength& row : rows) {
    out << "| " << row.level << " " << characterOfLevel(row.level).name << " | "
        << (row.firstMover == FirstMover::Player1 ? "player (X)" : "computer (0)") << " | "
        << row.bestBeatChance.percent(decimals) << " | "
        << row.versusRandom.computerWins.percent(decimals) << " | "
        << row.versusRandom.draw.percent(decimals) << " | "
        << row.versusRandom.computerLoses.percent(decimals) << " |\n";
  }
  return out.str();
}

}  // namespace vkn::strength
