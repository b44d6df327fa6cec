#pragma once

namespace vkn {

// Told of what changes on the board as it happens, for whoever presents the
// board other than by its picture (the accessibility layer). Each call comes
// after the state has changed and before anything else the move sets off.
class GameListener {
 public:
  virtual ~GameListener() = default;
  virtual void markPlaced(int cell) = 0;
  // A click on a cell that holds a mark already: nothing happens on the board.
  virtual void occupiedCellClicked(int cell) = 0;
  // A line was stroked, or the board is full without one; the message follows.
  virtual void roundEnded() = 0;
  virtual void boardCleared() = 0;
  // The scores were set back to 0; changed: they were not both 0 before.
  virtual void scoreReset(bool changed) = 0;
};

}  // namespace vkn
