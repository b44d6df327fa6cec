// Which names a player may not take: the computer characters' names, in any
// mix of capital and small letters and with any white space around them, and
// nothing else.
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
  QTest::newRow("second, small letters") << QStringLiteral("тигрёша") << true;

  QTest::newRow("е for ё") << QStringLiteral("тигреша") << false;
  // White space around a name, as a pasted line break leaves it, is not part
  // of it.
  QTest::newRow("trailing space") << QStringLiteral("Ляля ") << true;
  QTest::newRow("leading space") << QStringLiteral(" лёва") << true;
  QTest::newRow("spaces and tabs around") << QStringLiteral(" \t Пухтик \t ") << true;
  QTest::newRow("no-break spaces around") << QStringLiteral("\u00a0Тигрёша\u00a0") << true;
  QTest::newRow("space inside") << QStringLiteral("Лё ва") << false;
  QTest::newRow("only spaces") << QStringLiteral("   ") << false;
  QTest::newRow("digit appended") << QStringLiteral("Лёва2") << false;
  QTest::newRow("empty") << QString() << false;
  QTest::newRow("default name") << QStringLiteral("Игрок 1") << false;
  QTest::newRow("part of a name") << QStringLiteral("Пух") << false;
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
