/*
 * Runs a round: clicks and menu choices change the one GameState here, and the board, the host
 * window and an optional listener are told as it changes. A left click places a mark and then
 * looks for the end of the round; against the computer, the reply follows within the same call. A
 * finished round is announced, booked and replaced by a fresh one before the click handler
 * returns. FormCreate has to run before play, since it draws the grid and sets the pen and font
 * that later marks and win strokes use.
 */
#include "Game.h"

#include "Desktop.h"
#include "Shown.h"
#include "WinLines.h"

namespace vkn {

namespace {

constexpr int WinPauseMs = 2000;

QString markText(Mark mark) {
  return QString(QLatin1Char(static_cast<char>(mark)));
}

}  // namespace

// The computer's tick source captures the desktop by reference, so host, board and desktop must
// all outlive the game.
Game::Game(GameHost& host, Canvas& board, Desktop& desktop)
    : host_(host),
      board_(board),
      desktop_(desktop),
      computer_([&desktop] { return desktop.tickCount(); }) {}

void Game::FormCreate() {
  board_.setPenWidth(2);
  board_.Rectangle(0, 0, BoardSize, BoardSize);
  board_.Line(100, 0, 100, 300);
  board_.Line(200, 0, 200, 300);
  board_.Line(0, 100, 300, 100);
  board_.Line(0, 200, 300, 200);
  // The grid is done with the thin pen; this width stays set for the strokes through winning
  // lines.
  board_.setPenWidth(5);
  board_.setTextFont(QStringLiteral("Verdana"), 95);
  state_ = GameState{};
}

void Game::playAgainstFriend() {
  state_.FriendMode = true;
  host_.showSetting(Setting::Opponent);
  restartRound();
}

void Game::playAgainstComputer() {
  state_.FriendMode = false;
  host_.showSetting(Setting::Opponent);
  restartRound();
}

void Game::chooseLevel(int level) {
  state_.Level = static_cast<std::uint8_t>(level);
  host_.showSetting(Setting::Character);
  restartRound();
}

void Game::chooseFirstMover(FirstMover mover) {
  state_.firstMover = mover;
  host_.showSetting(Setting::FirstMover);
  if (marksPlayer(mover, 2) && !state_.FriendMode && state_.boardEmpty()) {
    reciprocalmove();
  }
}

void Game::restartRound() {
  state_.Outcome = RoundResult::None;  // nothing is booked
  ResetScore();
  NewGame();
}

void Game::PlaceMark(int cell, Mark mark) {
  const Point origin = cellGeometry(cell).textOrigin;
  board_.TextOut(origin.x, origin.y, markText(mark));
  // The state changes before the listener is called, so the listener already finds the mark in it.
  state_.placeMark(cell, mark);
  if (listener_) {
    listener_->markPlaced(cell);
  }
}

void Game::Image3MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (button != Qt::LeftButton) {
    return;
  }
  const int cell = cellAt(x, y);
  if (cell == 0) {
    return;
  }
  if (state_.Occupied[cell]) {
    if (listener_) {
      listener_->occupiedCellClicked(cell);
    }
    return;
  }
  if (state_.Player1Turn) {
    PlaceMark(cell, Mark1);
    CheckforWin();
  } else if (state_.FriendMode) {
    PlaceMark(cell, Mark2);
    CheckforWin();
  }
  if (state_.FriendMode) {
    return;
  }
  // Read again: a round that ended has already started the next one.
  if (!state_.Player1Turn) {
    reciprocalmove();
    CheckforWin();
  }
}

void Game::CheckforWin() {
  // The result is taken once, before any message is shown. Several lines may be announced one
  // after another, but the round is booked once.
  const RoundEnd end = roundEnd(state_);
  for (const CompletedLine& completed : end.lines) {
    announceWin(*completed.line, playerOf(completed.mark));
  }
  if (end.result == RoundResult::Draw) {
    if (listener_) {
      listener_->roundEnded();
    }
    desktop_.showMessage(host_.messageParent(), QString::fromUtf8(shown::Draw));
  }
  if (end.result != RoundResult::None) {
    // GameOver stays true while NewGame runs, so the host and listener calls made from there see
    // it set.
    state_.GameOver = true;
    state_.Outcome = end.result;
    NewGame();
  }
  state_.GameOver = false;
}

void Game::announceWin(const WinLine& line, int player) {
  board_.Line(line.strokeFrom.x, line.strokeFrom.y, line.strokeTo.x, line.strokeTo.y);
  // The board's own update only schedules a repaint; this shows the stroke before the pause
  // begins.
  host_.Refresh();
  if (listener_) {
    listener_->roundEnded();
  }
  desktop_.pause(WinPauseMs);
  desktop_.showMessage(host_.messageParent(),
                       QString::fromUtf8(shown::Won) + host_.playerName(player));
}

void Game::NewGame() {
  if (state_.Outcome != RoundResult::None) {
    // Records are saved before the score counts the win, so at 2:1 with a win for player 1 the
    // host still sees 2:1 and the score becomes 3:1 afterwards.
    host_.SaveRecords();
    countWin(state_.Outcome);
  }
  if (marksPlayer(state_.firstMover, 1)) {
    state_.Player1Turn = true;
  }
  if (marksPlayer(state_.firstMover, 2)) {
    state_.Player1Turn = false;
  }
  state_.clearCells();
  if (listener_) {
    listener_->boardCleared();
  }
  host_.Refresh();
  // Only the clearing areas are painted over; the grid is not drawn again here.
  for (int cell = 1; cell <= 9; ++cell) {
    board_.FillRect(cellGeometry(cell).clearing);
  }
  state_.Outcome = RoundResult::None;
  // The computer's opening move gets no outcome check: one mark ends nothing.
  if (!state_.Player1Turn && !state_.FriendMode) {
    reciprocalmove();
  }
}

void Game::countWin(RoundResult result) {
  if (result != RoundResult::Player1Won && result != RoundResult::Player2Won) {
    return;
  }
  const Score after = scoreAfter(state_, result);
  state_.Score1 = after.player1;
  state_.Score2 = after.player2;
  host_.showScore(scoreText(state_.Score1, state_.Score2));
}

Game::Score Game::scoreAfter(const GameState& state, RoundResult result) {
  Score score{state.Score1, state.Score2};
  if (result == RoundResult::Player1Won) {
    ++score.player1;
  } else if (result == RoundResult::Player2Won) {
    ++score.player2;
  }
  return score;
}

void Game::reciprocalmove() {
  const ComputerChoice choice = computer_.reciprocalmove(state_);
  // Stored even when the choice is cell 0, which means no move.
  state_.Admitted = choice.admitted;
  if (choice.cell != 0) {
    PlaceMark(choice.cell, Mark2);
  }
}

QString Game::scoreText(std::int32_t score1, std::int32_t score2) {
  return QString::number(score1) + QLatin1Char(':') + QString::number(score2);
}

void Game::ResetScore() {
  // Noted before the scores are zeroed, so the listener can tell a real reset from one at 0:0.
  const bool changed = state_.Score1 != 0 || state_.Score2 != 0;
  state_.Score1 = 0;
  state_.Score2 = 0;
  host_.showScore(scoreText(state_.Score1, state_.Score2));
  if (listener_) {
    listener_->scoreReset(changed);
  }
}

}  // namespace vkn
