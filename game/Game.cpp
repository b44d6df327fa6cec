#include "Game.h"

#include "Platform.h"
#include "WinLines.h"

namespace vkn {

namespace {

constexpr int WinPauseMs = 2000;
const QString WinMessage = QStringLiteral("Ура победил ");
const QString DrawMessage = QStringLiteral("Ничья");

QString markText(Mark mark) {
  return QString(QLatin1Char(static_cast<char>(mark)));
}

}  // namespace

Game::Game(GameHost& host, BoardCanvas& board, Platform& platform)
    : host_(host),
      board_(board),
      platform_(platform),
      computer_([&platform] { return platform.tickCount(); }) {}

void Game::FormCreate() {
  board_.setPenWidth(2);
  board_.Rectangle(0, 0, BoardSize, BoardSize);
  board_.Line(100, 0, 100, 300);
  board_.Line(200, 0, 200, 300);
  board_.Line(0, 100, 300, 100);
  board_.Line(0, 200, 300, 200);
  board_.setPenWidth(5);
  board_.setFont(QStringLiteral("Verdana"), 95);

  state.Score1 = 0;
  state.Score2 = 0;
  state.Player1Turn = true;
  state.FriendMode = true;
  state.Level = 1;
  state.LevelThreshold = DefaultLevelThresholds;
  state.Admitted = false;
  state.Outcome = RoundResult::None;
  for (int cell = 1; cell <= 9; ++cell) {
    state.Occupied[cell] = false;
  }
}

void Game::PlaceMark(int cell, Mark mark) {
  const Point origin = cellGeometry(cell).textOrigin;
  board_.TextOut(origin.x, origin.y, markText(mark));
  state.placeMark(cell, mark);
  if (listener_) {
    listener_->markPlaced(cell);
  }
}

void Game::Image3MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (button != Qt::LeftButton) {
    return;
  }
  const int cell = cellAt(x, y);
  if (cell == 0 || state.Occupied[cell]) {
    return;
  }
  if (state.Player1Turn) {
    PlaceMark(cell, Mark1);
    CheckforWin();
  } else if (state.FriendMode) {
    PlaceMark(cell, Mark2);
    CheckforWin();
  }
  if (state.FriendMode) {
    return;
  }
  // Read again: a round that ended has already started the next one.
  if (!state.Player1Turn) {
    reciprocalmove();
    CheckforWin();
  }
}

void Game::CheckforWin() {
  for (const CompletedLine& completed : completedLines(state)) {
    const int player = completed.winner == RoundResult::Player1Won ? 1 : 2;
    announceWin(*completed.line, player, completed.winner);
  }
  if (state.Outcome == RoundResult::None && state.boardFull()) {
    if (listener_) {
      listener_->roundEnded();
    }
    platform_.showMessage(host_.messageParent(), DrawMessage);
    state.GameOver = true;
    state.Outcome = RoundResult::Draw;
  }
  if (state.GameOver) {
    NewGame();
  }
  state.GameOver = false;
}

void Game::announceWin(const WinLine& line, int player, RoundResult result) {
  board_.Line(line.strokeFrom.x, line.strokeFrom.y, line.strokeTo.x, line.strokeTo.y);
  host_.Refresh();
  if (listener_) {
    listener_->roundEnded();
  }
  platform_.pause(WinPauseMs);
  platform_.showMessage(host_.messageParent(), WinMessage + host_.playerName(player));
  state.GameOver = true;
  state.Outcome = result;
}

void Game::NewGame() {
  switch (state.Outcome) {
    case RoundResult::Player1Won:
      host_.SaveRecords();
      ++state.Score1;
      host_.showScore(scoreText(state.Score1, state.Score2));
      break;
    case RoundResult::Player2Won:
      host_.SaveRecords();
      ++state.Score2;
      host_.showScore(scoreText(state.Score1, state.Score2));
      break;
    case RoundResult::Draw:
      host_.SaveRecords();
      break;
    case RoundResult::None:
      break;
  }
  if (host_.player1MovesFirstChecked()) {
    state.Player1Turn = true;
  }
  if (host_.player2MovesFirstChecked()) {
    state.Player1Turn = false;
  }
  state.clearCells();
  if (listener_) {
    listener_->boardCleared();
  }
  host_.Refresh();
  for (int cell = 1; cell <= 9; ++cell) {
    board_.FillRect(cellGeometry(cell).clearing);
  }
  state.Outcome = RoundResult::None;
  if (!state.Player1Turn && !state.FriendMode) {
    reciprocalmove();
  }
}

void Game::reciprocalmove() {
  const int cell = computer_.reciprocalmove(state);
  if (cell != 0) {
    PlaceMark(cell, Mark2);
  }
}

QString Game::scoreText(std::int32_t score1, std::int32_t score2) {
  return QString::number(score1) + QLatin1Char(':') + QString::number(score2);
}

void Game::ResetScore() {
  state.Score1 = 0;
  state.Score2 = 0;
  host_.showScore(scoreText(state.Score1, state.Score2));
}

}  // namespace vkn
