#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "Mark.h"

// Everything the game tells a screen reader in its own words, beyond the
// texts every player sees (texts/Shown.h): the names of the board, its cells
// and the controls that show no text, and the announcements that tell a
// round as it goes. All of it is here, once.
namespace vkn::spoken {

// "X", "0", or "пусто" for an empty cell.
QString mark(Mark mark);

QString boardName();             // "игровое поле"
QString rowName(int row);        // "строка 1", rows from 0
QString columnName(int column);  // "столбец 1", columns from 0
// "клетка 5: X", "клетка 1: пусто": a cell as it stands. A move is told
// with the mark first (move()), as it happens.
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
// Lines completed at once: "три в ряд X: клетки 1, 2, 3; три в ряд X: ...".
QString lines(const QStringList& each);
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
QString scoreBoxName();  // "счёт"
QString recordsTableName();  // "таблица рекордов": the trophy button, and the table it opens
QString recordNumberName();  // "номер": the records table's number column
QString humanPictureName();  // "игрок"

}  // namespace vkn::spoken
