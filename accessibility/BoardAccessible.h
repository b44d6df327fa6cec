#pragma once

#include <QAccessibleWidget>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <deque>

#include "GameListener.h"

#include "TableParts.h"

namespace vkn {

class BoardCanvas;
class Game;
class BoardAccessible;
struct RoundEnd;

// Joins the board picture to the round played on it, for assistive
// technology: it reads the cells, presses them as a mouse click does, and
// raises the events that tell a screen reader the board changed. It lives as
// a child of the board and listens to the game.
//
// While assistive technology is in use it also tells the round as it goes,
// in one announcement at a time (a screen reader cuts an utterance short
// when the next one comes), each once the program is back in its event
// loop: the marks a move placed ("X: клетка 5", the computer's answer with
// it) and, against a friend, whose move it is then; a click on a taken
// cell other than the one just played; how the round ended, before the message ("три в ряд X:
// клетки 1, 5, 9" or "ничья"), with the score it leaves; a new round with whose move it is; a reset
// of the score; and what the window's commands tell (tell()).
class BoardLink final : public QObject, public GameListener {
  Q_OBJECT
 public:
  BoardLink(BoardCanvas& board, Game& game);
  ~BoardLink() override;

  BoardCanvas& board() const { return board_; }
  // "клетка 5: X", "клетка 1: пусто".
  QString cellName(int cell) const;
  // The cell's name as its text, for a screen reader's review.
  QString cellReviewText(int cell) const;
  // Whose turn it is, or how the round has ended.
  QString status() const;
  // "ходит X".
  QString turn() const;
  // "три в ряд X: клетки 1, 5, 9", each line completed; none: empty.
  static QString lineWords(const RoundEnd& end);

  // A left click at the cell's centre, delivered as the mouse's is, once the
  // caller has returned (a round may end in a modal message). Nothing happens
  // while another window holds the input, as for the mouse.
  void pressCell(int cell);

  // Adds words to the next announcement, while assistive technology is in
  // use: the window's commands confirm what they did.
  void tell(const QString& words);

  // The board's accessible interface, while one exists.
  void setAccessible(BoardAccessible* accessible) { accessible_ = accessible; }

  // GameListener
  void markPlaced(int cell) override;
  void occupiedCellClicked(int cell) override;
  void roundEnded() override;
  void boardCleared() override;
  void scoreReset(bool changed) override;

 private:
  void click(int cell);
  void sayNow();
  void say(const QString& words);

  bool telling_ = false;  // once assistive technology is in use
  QStringList told_;
  bool sayQueued_ = false;
  // Where in told_ a new round began, or -1.
  qsizetype roundStartsAt_ = -1;
  bool movesTold_ = false;
  bool lineTold_ = false;
  int lastPlaced_ = 0;  // the cell of the mark placed last in the round; 0: none
  // The latest announcements, newest last: each is an object of its own, so
  // that no client reads a new one by what it kept of an old one.
  std::deque<QAccessible::Id> announcements_;

  BoardCanvas& board_;
  Game& game_;
  BoardAccessible* accessible_ = nullptr;
};

// The board as a 3 × 3 table of cells, numbered 1 to 9 row by row.
class BoardAccessible final : public QAccessibleWidget, public UnselectableTable {
 public:
  BoardAccessible(BoardCanvas* board, BoardLink* link);
  ~BoardAccessible() override;

  BoardLink* link() const { return link_; }
  // The cell's interface, made and registered on first use; cell 1 to 9.
  QAccessibleInterface* cell(int cell) const;

  // QAccessibleInterface
  QString text(QAccessible::Text t) const override;
  QAccessible::Role role() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTableInterface (selection: none)
  QAccessibleInterface* cellAt(int row, int column) const override;
  int columnCount() const override { return 3; }
  int rowCount() const override { return 3; }
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  QPointer<BoardLink> link_;
  mutable std::array<QAccessible::Id, 9> cells_{};
  mutable QAccessible::Id outside_ = 0;
};

}  // namespace vkn
