/*
 * Builds the Russian phrases spoken to the player, from fixed words and the values passed in, and
 * keeps no state. Phrases that name a mark take it from mark(), so an empty cell is worded alike
 * in all of them. Cell numbers are spoken as given, while rows and columns count from 0 and get 1
 * added.
 */
#include "Spoken.h"

namespace vkn::spoken {

QString mark(Mark mark) {
  // A mark other than Empty is spoken as the character whose code is its enum value, so those
  // values must stay Latin-1 codes.
  return mark == Mark::Empty ? QStringLiteral("пусто")
                             : QString(QLatin1Char(static_cast<char>(mark)));
}

QString boardName() {
  return QStringLiteral("игровое поле");
}

QString rowName(int row) {
  return QStringLiteral("строка %1").arg(row + 1);
}

QString columnName(int column) {
  return QStringLiteral("столбец %1").arg(column + 1);
}

QString cellName(int cell, Mark mark) {
  return QStringLiteral("клетка %1: %2").arg(cell).arg(spoken::mark(mark));
}

QString cellReviewText(int cell, Mark mark) {
  // Both spaces of a phrase such as "клетка 5: X" are replaced, which leaves no ordinary space to
  // split it.
  return cellName(cell, mark).replace(QLatin1Char(' '), QChar(0x200B));
}

QString move(Mark mark, int cell) {
  return QStringLiteral("%1: клетка %2").arg(spoken::mark(mark)).arg(cell);
}

QString turn(Mark mark) {
  return QStringLiteral("ходит ") + spoken::mark(mark);
}

QString line(Mark winner, const QList<int>& cells) {
  QStringList numbers;
  for (const int cell : cells) {
    numbers.append(QString::number(cell));
  }
  // The cells are spoken in the order of the list; nothing sorts them here.
  return QStringLiteral("три в ряд %1: клетки %2")
      .arg(spoken::mark(winner), numbers.join(QStringLiteral(", ")));
}

QString lines(const QStringList& each) {
  return each.join(QStringLiteral("; "));
}

QString draw() {
  return QStringLiteral("ничья");
}

QString score(const QString& text) {
  return QStringLiteral("счёт ") + text;
}

QString scoreReset(const QString& text) {
  return QStringLiteral("счёт сброшен: ") + text;
}

QString newRound() {
  return QStringLiteral("новый раунд");
}

QString cellTaken(int cell, Mark mark) {
  return QStringLiteral("клетка %1 уже занята: %2").arg(cell).arg(spoken::mark(mark));
}

QString opponentFriend() {
  return QStringLiteral("соперник: друг");
}

QString opponentComputer(const QString& character) {
  return QStringLiteral("соперник: вельмотрон, ") + character;
}

QString firstMover(const QString& player) {
  return QStringLiteral("первым ходит ") + player;
}

QString recordsCleared() {
  return QStringLiteral("рекорды сброшены");
}

QString sentences(const QStringList& parts) {
  // An empty part would still get its separator, so callers should leave it out.
  return parts.join(QStringLiteral(". "));
}

QString scoreBoxName() {
  return QStringLiteral("счёт");
}

QString recordsTableName() {
  return QStringLiteral("таблица рекордов");
}

QString recordNumberName() {
  return QStringLiteral("номер");
}

QString humanPictureName() {
  return QStringLiteral("игрок");
}

}  // namespace vkn::spoken
