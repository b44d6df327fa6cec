#pragma once

#include <QList>
#include <QString>

#include "Mark.h"

// Everything the game says to a screen reader in its own words, beyond the
// texts every player sees: the names of the board and its cells, and the
// announcements that tell a round as it goes. All of it is here, so that it
// reads as one voice and is translated in one place.
namespace vkn::spoken {

// "X", "0", or "пусто" for an empty cell.
QString mark(Mark mark);

QString boardName();             // "игровое поле"
QString rowName(int row);        // "строка 1", rows from 0
QString columnName(int column);  // "столбец 1", columns from 0
// "клетка 5: X", "клетка 1: пусто".
QString cellName(int cell, Mark mark);
// The same as one word, for a screen reader's review, which steps through
// the words of a text one at a time: one step per cell, each step with the
// cell's number. Its words are joined by zero-width spaces, which a speech
// synthesizer reads as spaces.
QString cellReviewText(int cell, Mark mark);

// The announcements.
QString move(Mark mark, int cell);  // "X: клетка 5"
QString turn(Mark mark);            // "ходит X"
// "три в ряд X: клетки 1, 5, 9".
QString line(Mark winner, const QList<int>& cells);
QString draw();                           // "ничья"
QString score(const QString& text);       // "счёт 1:0"
QString scoreReset(const QString& text);  // "счёт сброшен: 0:0"
QString newRound();                       // "новый раунд"
QString cellTaken(int cell, Mark mark);   // "клетка 5 уже занята: X"
QString opponentFriend();                 // "соперник: друг"
// "соперник: вельмотрон, Пухтик".
QString opponentComputer(const QString& character);
// "первым ходит Игрок 2", by the first mover's menu caption.
QString firstMover(const QString& player);
QString recordsCleared();  // "рекорды сброшены"

// Joins the parts of one announcement: "X: клетка 5. 0: клетка 3".
QString sentences(const QStringList& parts);

// The controls' names.
QString scoreBoxName();       // "счёт"
QString recordsButtonName();  // "таблица рекордов"
QString humanPictureName();   // "игрок"

}  // namespace vkn::spoken
