#pragma once

#include <QString>

#include "Canvas.h"
#include "ComputerMove.h"
#include "GameListener.h"
#include "GameState.h"
#include "WinLines.h"

class QWidget;

namespace vkn {

class Desktop;
namespace testing {
class GameTestAccess;
}

// A setting the menu changes: who opens a round, who player 2 is, and which
// character the computer plays.
enum class Setting { FirstMover, Opponent, Character };

// What the round needs from the window around the board: the name boxes, the
// score box, the settings shown, and the records.
class GameHost {
 public:
  virtual ~GameHost() = default;
  virtual QString playerName(int player) const = 0;  // the text of its name box
  virtual void showScore(const QString& text) = 0;
  // The setting has changed in state(): the window shows it (the menu's
  // marks; for the opponent or the character, player 2's box and picture).
  virtual void showSetting(Setting changed) = 0;
  virtual void SaveRecords() = 0;  // books state().Outcome; reports its own errors
  virtual void Refresh() = 0;      // repaint the window at once
  virtual QWidget* messageParent() = 0;
};

// A round of the game: marks, turns, the end of a round and the start of the
// next. Everything a click sets off runs before the handler returns. The game
// holds the game state, the settings included, and writes it alone: the
// window shows it and changes it through the operations below (tests set up
// positions through GameTestAccess).
class Game {
 public:
  // The desktop gives the message boxes, the pause and the tick of the draws.
  Game(GameHost& host, Canvas& board, Desktop& desktop);

  const GameState& state() const { return state_; }

  // One listener at most; nullptr for none. It must outlive the game or be
  // taken off first.
  void setListener(GameListener* listener) { listener_ = listener; }

  // Draws the empty board and sets the state to its defaults.
  void FormCreate();

  // The settings of the menu, each shown by the host as it changes. Each but
  // the first mover drops the round on the board without booking it, resets
  // the score and starts afresh.
  void playAgainstFriend();
  // The computer plays the character of the current level.
  void playAgainstComputer();
  void chooseLevel(int level);
  // Waits for the next round, except that when player 2 is marked the
  // computer, if it plays, opens an empty board at once.
  void chooseFirstMover(FirstMover mover);

  void PlaceMark(int cell, Mark mark);
  void Image3MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void CheckforWin();
  void NewGame();
  // The computer places its "0" by its rule table; nothing on a full board.
  void reciprocalmove();

  static QString scoreText(std::int32_t score1, std::int32_t score2);
  // The scores once a round with the result is booked: a win counts one for
  // its player, a draw nothing.
  struct Score {
    std::int32_t player1;
    std::int32_t player2;
  };
  static Score scoreAfter(const GameState& state, RoundResult result);
  void ResetScore();

 private:
  friend class testing::GameTestAccess;  // sets up positions that play cannot reach

  void announceWin(const WinLine& line, int player);
  void countWin(RoundResult result);
  void restartRound();

  GameHost& host_;
  Canvas& board_;
  Desktop& desktop_;
  ComputerMove computer_;
  GameState state_;
  GameListener* listener_ = nullptr;
};

}  // namespace vkn
