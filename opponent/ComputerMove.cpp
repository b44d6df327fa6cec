#include "ComputerMove.h"

#include <cassert>
#include <utility>

#include "RuleTables.h"
#include "WinLines.h"

namespace vkn {

namespace {

using namespace ruletable;

constexpr std::int32_t kAdmissionBound = 101;

// Rules 1-48 look for a blank cell (no mark text), rules 49-79 for a free one
// (not occupied); the two agree on every board the game can hold.
bool holds(const GameState& state, int cell, Mark mark) {
  return state.Cells[cell] == mark;
}
bool blank(const GameState& state, int cell) {
  return state.Cells[cell] == Mark::Empty;
}
bool isFree(const GameState& state, int cell) {
  return !state.Occupied[cell];
}

bool contains(CellSet set, int cell) {
  return ((set >> cell) & 1u) != 0;
}

bool allHold(const GameState& state, CellSet set, Mark mark) {
  for (int cell = 1; cell <= 9; ++cell) {
    if (contains(set, cell) && !holds(state, cell, mark)) {
      return false;
    }
  }
  return true;
}

bool allFree(const GameState& state, CellSet set) {
  for (int cell = 1; cell <= 9; ++cell) {
    if (contains(set, cell) && !isFree(state, cell)) {
      return false;
    }
  }
  return true;
}

// The listed marks hold and every other cell is free.
bool isExactly(const GameState& state, const Position& position) {
  const auto marked = static_cast<CellSet>(position.zeros | position.crosses);
  return allHold(state, position.zeros, Mark2) && allHold(state, position.crosses, Mark1) &&
         allFree(state, static_cast<CellSet>(cells({1, 2, 3, 4, 5, 6, 7, 8, 9}) & ~marked));
}

// Rules 1-24 (mark "0") or 25-48 (mark "X"): three rules per line, in the
// order of the win lines, the blank cell last, first and in the middle.
int completeLine(const GameState& state, Mark mark) {
  for (const WinLine& line : WinLines) {
    const auto [a, b, c] = line.cells;
    for (const auto& [first, second, target] :
         {std::array{a, b, c}, std::array{b, c, a}, std::array{a, c, b}}) {
      if (holds(state, first, mark) && holds(state, second, mark) && blank(state, target)) {
        return target;
      }
    }
  }
  return 0;
}

// Two of our marks on the lines through T, T and the two cells that would
// complete them free. Not every such pair counts: A1 with B2 does not.
bool forkAt(const GameState& state, const ForkCorner& corner, Mark mark) {
  if (!isFree(state, corner.t)) {
    return false;
  }
  const auto on = [&](int cell) { return holds(state, cell, mark); };
  const auto open = [&](int cell) { return isFree(state, cell); };
  return (on(corner.a1) && open(corner.a2) && on(corner.b1) && open(corner.b2)) ||
         (on(corner.a2) && open(corner.a1) && on(corner.b1) && open(corner.b2)) ||
         (on(corner.a2) && open(corner.a1) && open(corner.b1) && on(corner.b2));
}

int diagonalAnswer(const GameState& state, const DiagonalRule& rule) {
  if (!allHold(state, rule.zeros, Mark2) || !allHold(state, rule.crosses, Mark1)) {
    return 0;
  }
  for (const Alternative& alternative : rule.alternatives) {
    if (allFree(state, alternative.mustBeFree)) {
      return alternative.cell;
    }
  }
  return 0;
}

}  // namespace

ComputerMove::ComputerMove(TickSource tick)
    : ComputerMove(FromDraws{}, [tick = std::move(tick)](std::int32_t bound) {
        return DrawBelow(bound, tick());
      }) {}

ComputerMove::ComputerMove(FromDraws, DrawSource draw) : draw_(std::move(draw)) {}

ComputerMove ComputerMove::withDraws(DrawSource draw) {
  return ComputerMove(FromDraws{}, std::move(draw));
}

std::int32_t ComputerMove::draw(std::int32_t bound) {
  randomPick_ = draw_(bound);
  assert(randomPick_ >= 0 && randomPick_ < bound);
  return randomPick_;
}

bool ComputerMove::verdict(const GameState& state, std::int32_t drawn, bool last) {
  if (state.Level == 1) {
    return true;
  }
  if (state.Level >= 2 && state.Level <= 4) {
    return drawn < state.LevelThreshold[state.Level - 2u];
  }
  return last;
}

bool ComputerMove::admission(const GameState& state) {
  return verdict(state, draw(kAdmissionBound), state.Admitted);
}

// A fixed cell needs no draw; only a choice among several draws.
int ComputerMove::answer(const Answer& choice) {
  if (choice.count == 1) {
    return choice.cells[0];
  }
  return choice.cells[static_cast<std::size_t>(draw(choice.count))];
}

bool ComputerMove::admitted(const GameState& state) {
  admitted_ = verdict(state, draw(kAdmissionBound), admitted_);
  return admitted_;
}

// Rules 49-68. Each draws its own admission before looking at the board, every
// time it is reached, so the number of draws does not depend on the board.
int ComputerMove::gatedRules(const GameState& state) {
  for (const PositionRule& rule : kOppositeCorners) {
    if (admitted(state) && isExactly(state, rule.position)) {
      return answer(rule.answer);
    }
  }
  for (const Mark mark : {Mark2, Mark1}) {
    for (const ForkCorner& corner : kForkCorners) {
      if (admitted(state) && forkAt(state, corner, mark)) {
        return corner.t;
      }
    }
  }
  for (const DiagonalRule& rule : kDiagonalRules) {
    if (admitted(state)) {
      if (const int cell = diagonalAnswer(state, rule)) {
        return cell;
      }
    }
  }
  for (const PositionRule& rule : kCentreAnswers) {
    if (admitted(state) && isExactly(state, rule.position)) {
      return answer(rule.answer);
    }
  }
  return 0;
}

ComputerChoice ComputerMove::reciprocalmove(const GameState& state) {
  admitted_ = state.Admitted;
  const int cell = chooseCell(state);
  return {cell, admitted_};
}

int ComputerMove::chooseCell(const GameState& state) {
  // Win before blocking.
  if (const int cell = completeLine(state, Mark2)) {
    return cell;
  }
  if (const int cell = completeLine(state, Mark1)) {
    return cell;
  }
  if (const int cell = gatedRules(state)) {
    return cell;
  }
  for (const PositionRule& rule : kFirstMarks) {
    if (isExactly(state, rule.position)) {
      return answer(rule.answer);
    }
  }
  for (const int cell : kFreeCellOrder) {
    if (isFree(state, cell)) {
      return cell;
    }
  }
  return 0;
}

}  // namespace vkn
