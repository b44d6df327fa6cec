// A window with the game's settings menu, for looking at the check and radio
// marks by eye (run it under a real window system and open the menus). Each
// choice is printed; "вельмотрон" prints on every opening of its submenu.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextStream>

#include "MenuItem.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(400, 600);
  QTextStream out(stdout);

  auto* settings = new vkn::MenuItem("MenuItem2", "Настройки", window.menuBar());
  auto* first = new vkn::MenuItem("MenuItem21", "первым ходит", settings);
  auto* player1 = new vkn::MenuItem("MenuItem211", "Игрок 1", first);
  auto* player2 = new vkn::MenuItem("MenuItem212", "Игрок 2", first);
  auto* opponent = new vkn::MenuItem("MenuItem22", "соперник", settings);
  auto* friendItem = new vkn::MenuItem("MenuItem221", "друг", opponent);
  auto* computer = new vkn::MenuItem("MenuItem222", "вельмотрон", opponent);
  const QStringList names{"Пухтик", "Тигрёша", "Лёва", "Ляля"};
  QList<vkn::MenuItem*> characters;
  for (int i = 0; i < names.size(); ++i) {
    characters.append(
        new vkn::MenuItem(QStringLiteral("MenuItem222%1").arg(i + 1), names[i], computer));
  }
  new vkn::MenuItem("MenuItem23", "сбросить рекорды", settings);

  player1->setChecked(true);
  player2->setChecked(false);
  friendItem->setRadioItem(true, 2);
  computer->setRadioItem(true, 2);
  for (auto* character : characters) {
    character->setRadioItem(true, 1);
  }
  characters[0]->setChecked(true);
  // The state of the game after the submenu of "вельмотрон" was opened once,
  // or the start state with --start.
  if (app.arguments().contains("--start")) {
    friendItem->setChecked(true);
  } else {
    computer->setChecked(true);
  }

  const auto report = [&out](vkn::MenuItem* item) {
    QObject::connect(item, &vkn::MenuItem::Click, [&out, item] {
      out << item->objectName() << " Click\n";
      out.flush();
    });
  };
  for (auto* item : {player1, player2, friendItem, computer}) {
    report(item);
  }
  for (auto* item : characters) {
    report(item);
  }
  QObject::connect(player1, &vkn::MenuItem::Click, [=] {
    player1->setChecked(true);
    player2->setChecked(false);
  });
  QObject::connect(player2, &vkn::MenuItem::Click, [=] {
    player1->setChecked(false);
    player2->setChecked(true);
  });
  QObject::connect(friendItem, &vkn::MenuItem::Click, [=] { friendItem->setChecked(true); });
  QObject::connect(computer, &vkn::MenuItem::Click, [=] { computer->setChecked(true); });
  for (auto* item : characters) {
    QObject::connect(item, &vkn::MenuItem::Click, [=] { item->setChecked(true); });
  }

  window.move(0, 0);
  window.show();
  return app.exec();
}
