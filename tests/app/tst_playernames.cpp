// Which names a player may not take: the computer characters' names, in any
// mix of capital and small letters, and nothing else: not even with a space
// around them, since a name is never trimmed.
#include <QTest>

#include "PlayerNames.h"

class PlayerNamesTest : public QObject {
  Q_OBJECT
 private slots:
  void names_data();
  void names();
};

void PlayerNamesTest::names_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("forbidden");

  QTest::newRow("capitalised") << QStringLiteral("Пухтик") << true;
  QTest::newRow("all capitals") << QStringLiteral("ПУХТИК") << true;
  QTest::newRow("mixed case") << QStringLiteral("пУхТиК") << true;
  QTest::newRow("capital Ё lowered") << QStringLiteral("ТигрЁша") << true;
  QTest::newRow("third character") << QStringLiteral("ЛЁВА") << true;
  QTest::newRow("fourth character") << QStringLiteral("Ляля") << true;
  QTest::newRow("fourth, all capitals") << QStringLiteral("ЛЯЛЯ") << true;
  QTest::newRow("second, small letters") << QStringLiteral("тигрёша") << true;

  QTest::newRow("е for ё") << QStringLiteral("тигреша") << false;
  // Only the whole text, character for character, is refused: white space
  // around a name makes it another name.
  QTest::newRow("trailing space") << QStringLiteral("Ляля ") << false;
  QTest::newRow("leading space") << QStringLiteral(" Ляля") << false;
  QTest::newRow("small letters, trailing space") << QStringLiteral("лёва ") << false;
  QTest::newRow("spaces and tabs around") << QStringLiteral(" \t Пухтик \t ") << false;
  QTest::newRow("no-break spaces around") << QStringLiteral("\u00a0Тигрёша\u00a0") << false;
  QTest::newRow("small letters") << QStringLiteral("ляля") << true;
  QTest::newRow("space inside") << QStringLiteral("Лё ва") << false;
  QTest::newRow("only spaces") << QStringLiteral("   ") << false;
  QTest::newRow("digit appended") << QStringLiteral("Лёва2") << false;
  QTest::newRow("empty") << QString() << false;
  QTest::newRow("default name") << QStringLiteral("Игрок 1") << false;
  QTest::newRow("part of a name") << QStringLiteral("Пух") << false;
  QTest::newRow("a name and more") << QStringLiteral("Пухтики") << false;
  // Not normalised: е followed by a combining diaeresis is not ё.
  QTest::newRow("decomposed ё") << QStringLiteral("ле\u0308ва") << false;
}

void PlayerNamesTest::names() {
  QFETCH(QString, name);
  QFETCH(bool, forbidden);
  QCOMPARE(vkn::isForbiddenName(name), forbidden);
}

QTEST_GUILESS_MAIN(PlayerNamesTest)
#include "tst_playernames.moc"
