// The game as assistive technology sees it: the board as a table of nine
// cells whose press plays as a click does, the names of the other controls,
// the menu's marks as checked states, the records grid as a table.
#include <QAccessible>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <functional>

#include "Accessibility.h"
#include "GameWindow.h"
#include "RecordEntry.h"
#include "TextSegments.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

// The game's windows with a screen reader present: Qt tells the program when
// one connects, as it does here.
struct ReadWindow : GameWindow {
  ReadWindow() { QAccessible::setActive(true); }
};

QAccessibleInterface* accessibleOf(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

// Depth first through the tree below root; the first interface that matches.
QAccessibleInterface* findIn(QAccessibleInterface* root,
                             const std::function<bool(QAccessibleInterface*)>& matches,
                             int depth = 0) {
  if (!root || depth > 12) {
    return nullptr;
  }
  if (matches(root)) {
    return root;
  }
  for (int index = 0; index < root->childCount(); ++index) {
    if (QAccessibleInterface* found = findIn(root->child(index), matches, depth + 1)) {
      return found;
    }
  }
  return nullptr;
}

QAccessibleInterface* findNamed(QAccessibleInterface* root, QAccessible::Role role,
                                const QString& name) {
  return findIn(root, [&](QAccessibleInterface* candidate) {
    return candidate->role() == role && candidate->text(QAccessible::Name) == name;
  });
}

QAccessibleInterface* boardOf(const GameWindow& window) {
  return findNamed(accessibleOf(window.base.get()), QAccessible::Table,
                   QStringLiteral("игровое поле"));
}

// The board as its cells read out: "X0-X-----" from "клетка 1: X" ...
QString boardFromNames(QAccessibleInterface* board) {
  QString text;
  for (int index = 0; index < board->childCount(); ++index) {
    const QString name = board->child(index)->text(QAccessible::Name);
    const QString prefix = QStringLiteral("клетка %1: ").arg(index + 1);
    if (!name.startsWith(prefix)) {
      return QStringLiteral("bad name: ") + name;
    }
    const QString mark = name.mid(prefix.size());
    text += mark == QStringLiteral("пусто") ? QStringLiteral("-") : mark;
  }
  return text;
}

void press(QAccessibleInterface* cell) {
  QAccessibleActionInterface* actions = cell->actionInterface();
  QVERIFY(actions);
  QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  actions->doAction(QAccessibleActionInterface::pressAction());
}

// What the events raised said at the moment they were raised.
struct Heard {
  QAccessible::Event type;
  QString name;
  QString description;
  int modelChange = -1;
  int row = -1;
  int column = -1;
  QAccessible::Id id = 0;
};
QList<Heard> heard;

void listen(QAccessibleEvent* event) {
  const QAccessible::Event type = event->type();
  if (type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged &&
      type != QAccessible::TableModelChanged && type != QAccessible::Focus &&
      type != QAccessible::ObjectShow) {
    return;
  }
  QAccessibleInterface* iface = event->accessibleInterface();
  if (!iface || (type == QAccessible::ObjectShow && iface->role() != QAccessible::Notification)) {
    return;
  }
  Heard entry{type, iface->text(QAccessible::Name), iface->text(QAccessible::Description)};
  entry.id = QAccessible::uniqueId(iface);
  if (type == QAccessible::TableModelChanged) {
    const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
    entry.modelChange = change->modelChangeType();
    entry.row = change->firstRow();
    entry.column = change->firstColumn();
  }
  heard.append(entry);
}

QStringList heardNames(QAccessible::Event type) {
  QStringList names;
  for (const Heard& entry : heard) {
    if (entry.type == type) {
      names.append(type == QAccessible::DescriptionChanged ? entry.description : entry.name);
    }
  }
  return names;
}

// A round against the computer (Пухтик, who never loses) to its message,
// always taking the lowest free cell: by mouse clicks, or by the cells'
// press actions with the free cell found from their names. The board after
// each move and everything the game asked of the desktop, in order.
QStringList playAgainstComputer(GameWindow& window, bool byPressing) {
  window.base->MenuItem222Click();
  QAccessibleInterface* board = byPressing ? boardOf(window) : nullptr;
  QStringList seen;
  while (window.desktop.messages.isEmpty() && seen.size() < 9) {
    const std::string before = window.boardText();
    const int cell = static_cast<int>(before.find('-')) + 1;
    if (byPressing) {
      const int free = static_cast<int>(boardFromNames(board).indexOf(QLatin1Char('-'))) + 1;
      if (free != cell) {
        return {QStringLiteral("names disagree with the board")};
      }
      press(board->child(cell - 1));
      // The press comes once the action has returned, as a click would.
      if (window.boardText() != before) {
        return {QStringLiteral("the press played inside the action")};
      }
      if (!QTest::qWaitFor(
              [&] { return window.boardText() != before || !window.desktop.messages.isEmpty(); },
              10000)) {
        return {QStringLiteral("the press never came")};
      }
    } else {
      window.click(cell);
    }
    seen.append(QString::fromStdString(window.boardText()));
  }
  seen.append(window.desktop.events);
  seen.append(QString::fromLatin1(window.recordsFile().toHex()));
  return seen;
}

}  // namespace

class TestAccessibility : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    accessibility::install();
    accessibility::setWatcher(listen);
  }
  void init() { heard.clear(); }

  void boardIsATableOfNineCells();
  void cellNamesFollowTheMoves_data();
  void cellNamesFollowTheMoves();
  void pressPlaysARoundAsClicksDo();
  void pressEndsANameBoxsEditingFirst();
  void pressWaitsForAModalWindow();
  void changesAreAnnounced();
  void controlsHaveNames();
  void menuMarksAreCheckedStates();
  void recordsGridIsATable();
  void textPieces_data();
  void textPieces();
  void textBoxesAnswerEveryRequest();
  void oddActionNamesDoNothing();
  void movesAreTold();
  void f10OpensTheMenuBar();
};

void TestAccessibility::boardIsATableOfNineCells() {
  ReadWindow window;
  QAccessibleInterface* board = boardOf(window);
  QVERIFY2(board, "no table \"игровое поле\" below the main window");
  QCOMPARE(board->object(), window.board());
  QCOMPARE(board->childCount(), 9);
  QVERIFY(!board->state().focusable);
  QCOMPARE(board->text(QAccessible::Description), QStringLiteral("ходит X"));
  QAccessibleTableInterface* table = board->tableInterface();
  QVERIFY(table);
  QCOMPARE(table->rowCount(), 3);
  QCOMPARE(table->columnCount(), 3);
  QCOMPARE(table->rowDescription(2), QStringLiteral("строка 3"));
  // Nothing is told of a row or column beyond the board.
  QCOMPARE(table->rowDescription(3), QString());
  QCOMPARE(table->columnDescription(-1), QString());
  for (int cell = 1; cell <= 9; ++cell) {
    QAccessibleInterface* child = board->child(cell - 1);
    QCOMPARE(child->role(), QAccessible::Cell);
    QCOMPARE(child->parent(), board);
    QCOMPARE(board->indexOfChild(child), cell - 1);
    QCOMPARE(child->text(QAccessible::Name), QStringLiteral("клетка %1: пусто").arg(cell));
    // Its name is its text too, read anew by a review that keeps the cell,
    // as one word: a review steps through a text word by word.
    QVERIFY(child->textInterface());
    const QString text = child->textInterface()->text(0, -1);
    QCOMPARE(text, child->text(QAccessible::Name).replace(QLatin1Char(' '), QChar(0x200B)));
    QVERIFY2(std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }),
             qPrintable(text));
    // Its place in the table is its place on the board: the row by how far
    // down it lies, the column by how far across.
    QAccessibleTableCellInterface* place = child->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), cellGeometry(cell).hitArea.y1 / CellSize);
    QCOMPARE(place->columnIndex(), cellGeometry(cell).hitArea.x1 / CellSize);
    QCOMPARE(table->cellAt(place->rowIndex(), place->columnIndex()), child);
    // The cell's rectangle is where it is on screen: its centre is the
    // centre of its hit area, and the point finds it back.
    const Rect area = cellGeometry(cell).hitArea;
    const QPoint centre =
        window.board()->mapToGlobal(QPoint((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2));
    QVERIFY(child->rect().contains(centre));
    QVERIFY(!child->rect().contains(window.board()->mapToGlobal(QPoint(area.x2, area.y2))));
    QCOMPARE(board->childAt(centre.x(), centre.y()), child);
  }
  // On a grid line, no cell.
  const QPoint line = window.board()->mapToGlobal(QPoint(100, 50));
  QCOMPARE(board->childAt(line.x(), line.y()), nullptr);
}

void TestAccessibility::cellNamesFollowTheMoves_data() {
  QTest::addColumn<QList<int>>("clicks");
  QTest::addColumn<QString>("board");
  QTest::addColumn<QString>("status");
  QTest::newRow("none") << QList<int>{} << "---------"
                        << "ходит X";
  QTest::newRow("X5") << QList<int>{5} << "----X----"
                      << "ходит 0";
  QTest::newRow("X5 01 X9") << QList<int>{5, 1, 9} << "0---X---X"
                            << "ходит 0";
  QTest::newRow("occupied cell ignored") << QList<int>{5, 5, 3} << "--0-X----"
                                         << "ходит X";
}

void TestAccessibility::cellNamesFollowTheMoves() {
  QFETCH(QList<int>, clicks);
  QFETCH(QString, board);
  QFETCH(QString, status);
  ReadWindow window;
  QAccessibleInterface* table = boardOf(window);
  QVERIFY(table);
  window.play(clicks);
  QCOMPARE(boardFromNames(table), board);
  QCOMPARE(QString::fromStdString(window.boardText()), board);
  QCOMPARE(table->text(QAccessible::Description), status);
}

// The press action and the mouse play the same round: the same boards, the
// same pause and message, the same records file.
void TestAccessibility::pressPlaysARoundAsClicksDo() {
  QStringList byClicks;
  QStringList byPresses;
  {
    ReadWindow window;
    byClicks = playAgainstComputer(window, false);
  }
  {
    ReadWindow window;
    byPresses = playAgainstComputer(window, true);
    QCOMPARE(window.desktop.messages.size(), 1);
    QVERIFY2(window.desktop.messages.first() == QStringLiteral("Ура победил Пухтик") ||
                 window.desktop.messages.first() == QStringLiteral("Ничья"),
             qPrintable(window.desktop.messages.first()));
  }
  QCOMPARE(byPresses, byClicks);
}

// With a name box focused, a press ends its editing first, as a click on the
// board does: a refused name is put back before the mark goes down.
void TestAccessibility::pressEndsANameBoxsEditingFirst() {
  ReadWindow window;
  window.play({1, 4, 2, 5, 3});
  QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("1:0"));
  window.desktop.clear();
  QLineEdit* name = window.edit("Player1");
  name->setFocus();
  QCOMPARE(window.base->focusWidget(), name);
  name->setText(QStringLiteral("ЛяЛя"));
  window.desktop.onMessage = [&](const QString&) {
    QCOMPARE(QString::fromStdString(window.boardText()), QStringLiteral("---------"));
  };

  press(boardOf(window)->child(4));
  QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(window.boardText()), QStringLiteral("----X----"),
                            10000);
  QCOMPARE(window.desktop.messages, QStringList{QStringLiteral("Ошибка! Данное имя запрещено.")});
  QCOMPARE(name->text(), QStringLiteral("Игрок 1"));
  QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:0"));
}

// While a modal window holds the input, a press does nothing, as a click on
// the board would be kept from it; beside an open menu it closes the menu.
void TestAccessibility::pressWaitsForAModalWindow() {
  ReadWindow window;
  QAccessibleInterface* cell = boardOf(window)->child(4);
  {
    QDialog modal(window.base.get());
    modal.setModal(true);
    modal.show();
    QCOMPARE(QApplication::activeModalWidget(), &modal);
    press(cell);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(QString::fromStdString(window.boardText()), QStringLiteral("---------"));
  }
  // An open menu: the press closes it, as a click beside it would, and
  // places nothing.
  QMenu* settings = window.item("MenuItem2")->menu();
  settings->popup(window.base->mapToGlobal(QPoint(10, 10)));
  QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), 10000);
  press(cell);
  QTRY_VERIFY_WITH_TIMEOUT(!settings->isVisible(), 10000);
  QCOMPARE(QString::fromStdString(window.boardText()), QStringLiteral("---------"));

  press(cell);
  QTRY_COMPARE_WITH_TIMEOUT(cell->text(QAccessible::Name), QStringLiteral("клетка 5: X"), 10000);
}

// A mark, the end of a round and the cleared board each tell a listening
// screen reader: the cell's new name, the changed table, the board's status.
void TestAccessibility::changesAreAnnounced() {
  ReadWindow window;
  QVERIFY(boardOf(window));
  QString statusDuringMessage;
  window.desktop.onMessage = [&](const QString&) {
    const QStringList statuses = heardNames(QAccessible::DescriptionChanged);
    statusDuringMessage = statuses.isEmpty() ? QString() : statuses.last();
  };

  window.click(5);
  QCOMPARE(heardNames(QAccessible::NameChanged), QStringList{QStringLiteral("клетка 5: X")});
  QCOMPARE(heardNames(QAccessible::DescriptionChanged), QStringList{QStringLiteral("ходит 0")});
  const QList<Heard> changes = [] {
    QList<Heard> found;
    for (const Heard& entry : heard) {
      if (entry.type == QAccessible::TableModelChanged) {
        found.append(entry);
      }
    }
    return found;
  }();
  QCOMPARE(changes.size(), 1);
  QCOMPARE(changes[0].name, QStringLiteral("игровое поле"));
  QCOMPARE(changes[0].modelChange, int(QAccessibleTableModelChangeEvent::DataChanged));
  QCOMPARE(changes[0].row, 1);
  QCOMPARE(changes[0].column, 1);

  // X takes the middle column; the round ends, then the board is cleared.
  heard.clear();
  window.play({1, 2, 3, 8});
  QCOMPARE(window.desktop.messages, QStringList{QStringLiteral("Ура победил Игрок 1")});
  QCOMPARE(statusDuringMessage, QStringLiteral("три в ряд X: клетки 2, 5, 8"));
  const QStringList names = heardNames(QAccessible::NameChanged);
  QCOMPARE(names.mid(0, 4),
           (QStringList{QStringLiteral("клетка 1: 0"), QStringLiteral("клетка 2: X"),
                        QStringLiteral("клетка 3: 0"), QStringLiteral("клетка 8: X")}));
  QStringList cleared;
  for (int cell = 1; cell <= 9; ++cell) {
    cleared.append(QStringLiteral("клетка %1: пусто").arg(cell));
  }
  QCOMPARE(names.mid(4), cleared);
  QVERIFY(std::any_of(heard.begin(), heard.end(), [](const Heard& entry) {
    return entry.modelChange == int(QAccessibleTableModelChangeEvent::ModelReset);
  }));
  QCOMPARE(heardNames(QAccessible::DescriptionChanged).last(), QStringLiteral("ходит X"));
}

void TestAccessibility::controlsHaveNames() {
  {
    // Until a screen reader is present, nothing is named: naming costs start-up time.
    GameWindow window;
    QVERIFY(window.edit("EditScore")->accessibleName().isEmpty());
    QAccessible::setActive(true);
    QCOMPARE(window.edit("EditScore")->accessibleName(), QStringLiteral("счёт"));
  }
  ReadWindow window;
  QAccessibleInterface* root = accessibleOf(window.base.get());
  QVERIFY(findNamed(root, QAccessible::EditableText, QStringLiteral("счёт")));
  QAccessibleInterface* player1 =
      findNamed(root, QAccessible::EditableText, QStringLiteral("Игрок 1"));
  QAccessibleInterface* player2 =
      findNamed(root, QAccessible::EditableText, QStringLiteral("Игрок 2"));
  QVERIFY(player1 && player2);
  QCOMPARE(player1->object(), window.edit("Player1"));
  QCOMPARE(player2->object(), window.edit("Player2"));
  // Each box is labelled by the caption above it.
  const auto labels = player1->relations(QAccessible::Label);
  QCOMPARE(labels.size(), 1);
  QCOMPARE(labels.first().first->object(), window.find<QLabel>("Label1"));
  QVERIFY(findNamed(root, QAccessible::Button, QStringLiteral("таблица рекордов")));

  auto pictureNames = [&] {
    return QStringList{accessibleOf(window.find<QLabel>("Image1"))->text(QAccessible::Name),
                       accessibleOf(window.find<QLabel>("Image2"))->text(QAccessible::Name)};
  };
  QCOMPARE(pictureNames(), (QStringList{QStringLiteral("игрок"), QStringLiteral("игрок")}));
  window.base->MenuItem222Click();
  QCOMPARE(pictureNames(), (QStringList{QStringLiteral("игрок"), QStringLiteral("Пухтик")}));
  window.base->MenuItem2224Click();
  QCOMPARE(pictureNames(), (QStringList{QStringLiteral("игрок"), QStringLiteral("Ляля")}));
  window.base->MenuItem221Click();
  QCOMPARE(pictureNames(), (QStringList{QStringLiteral("игрок"), QStringLiteral("игрок")}));
}

// The menu's radio and check marks are checked states of check boxes, and "вельмотрон",
// whose mark the menu may draw itself, is drawn marked exactly when it says so.
void TestAccessibility::menuMarksAreCheckedStates() {
  ReadWindow window;
  QAccessibleInterface* bar = accessibleOf(window.base->menuBar());
  auto checkedOf = [&](const QString& item) {
  // Each is a check box, read "checked" or "not checked", over AT-SPI; a
  // menu item that UI Automation tells can be toggled on Windows.
#ifdef Q_OS_WIN
    const QAccessible::Role role = QAccessible::MenuItem;
#else
    const QAccessible::Role role = QAccessible::CheckBox;
#endif
    QAccessibleInterface* found = findNamed(bar, role, item);
    if (!found || !found->state().checkable) {
      return QStringLiteral("no checkable ") + item;
    }
    // Its menu finds it: a screen reader takes an item it cannot place for gone.
    if (found->parent()->child(found->parent()->indexOfChild(found)) != found) {
      return QStringLiteral("misplaced ") + item;
    }
    return QString::number(found->state().checked);
  };
  QMenu* opponentMenu = nullptr;
  for (QMenu* menu : window.base->findChildren<QMenu*>()) {
    if (menu->actions().contains(window.item("MenuItem222"))) {
      opponentMenu = menu;
    }
  }
  QVERIFY(opponentMenu);
  QAction* computer = window.item("MenuItem222");
  QAction* friendAction = window.item("MenuItem221");
  auto rowOf = [&](QAction* action) {
    opponentMenu->adjustSize();
    const QImage picture = opponentMenu->grab().toImage();
    const QRect row = opponentMenu->actionGeometry(action);
    const qreal scale = picture.devicePixelRatio();
    return picture.copy(QRect(row.topLeft() * scale, row.size() * scale));
  };

  QCOMPARE(checkedOf(QStringLiteral("друг")), QStringLiteral("1"));
  QCOMPARE(checkedOf(QStringLiteral("вельмотрон")), QStringLiteral("0"));
  QCOMPARE(checkedOf(QStringLiteral("Пухтик")), QStringLiteral("1"));
  QCOMPARE(checkedOf(QStringLiteral("Ляля")), QStringLiteral("0"));
  QCOMPARE(checkedOf(QStringLiteral("Игрок 1")), QStringLiteral("1"));
  QCOMPARE(checkedOf(QStringLiteral("Игрок 2")), QStringLiteral("0"));
  const QImage computerUnchecked = rowOf(computer);
  const QImage friendChecked = rowOf(friendAction);

  window.base->MenuItem222Click();
  window.base->MenuItem2224Click();
  window.base->MenuItem212Click();
  QCOMPARE(checkedOf(QStringLiteral("друг")), QStringLiteral("0"));
  QCOMPARE(checkedOf(QStringLiteral("вельмотрон")), QStringLiteral("1"));
  QCOMPARE(checkedOf(QStringLiteral("Пухтик")), QStringLiteral("0"));
  QCOMPARE(checkedOf(QStringLiteral("Ляля")), QStringLiteral("1"));
  QCOMPARE(checkedOf(QStringLiteral("Игрок 1")), QStringLiteral("0"));
  QCOMPARE(checkedOf(QStringLiteral("Игрок 2")), QStringLiteral("1"));
  const QImage computerChecked = rowOf(computer);
  const QImage friendUnchecked = rowOf(friendAction);

  // The mark is where "друг" shows its own when checked.
  QRect friendMark;
  for (int y = 0; y < friendChecked.height(); ++y) {
    for (int x = 0; x < friendChecked.width(); ++x) {
      if (friendChecked.pixel(x, y) != friendUnchecked.pixel(x, y)) {
        friendMark |= QRect(x, y, 1, 1);
      }
    }
  }
  QVERIFY2(!friendMark.isEmpty(), "no radio mark drawn for \"друг\"");
  QCOMPARE(computerChecked.copy(friendMark), friendChecked.copy(friendMark));
  QVERIFY(computerUnchecked.copy(friendMark) != computerChecked.copy(friendMark));
}

void TestAccessibility::recordsGridIsATable() {
  ReadWindow window;
  // A name longer than its column is wide, and more rows than the window
  // shows: the last ones are never painted until scrolled to.
  const QByteArray longName = QByteArrayLiteral("Константинополь");
  QByteArray file = record(longName, 1234, 5, 6);
  for (int index = 1; index < 200; ++index) {
    file += record(QByteArray("Игрок ") + QByteArray::number(index), index, 0, 1);
  }
  {
    QFile out(QStringLiteral("records.dat"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(file), file.size());
  }
  window.form1->FormCreate();
  window.form1->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.form1.get()));

  QAccessibleInterface* grid = findNamed(accessibleOf(window.form1.get()), QAccessible::Table,
                                         QStringLiteral("таблица рекордов"));
  QVERIFY2(grid, "no table \"таблица рекордов\" in the records window");
  QCOMPARE(grid->object(), window.form1->TableofRecords);
  QAccessibleTableInterface* table = grid->tableInterface();
  QVERIFY(table);
  QCOMPARE(table->rowCount(), 200);
  QCOMPARE(table->columnCount(), 5);
  QCOMPARE(grid->childCount(), 201 * 5);

  // The header row comes first among the children.
  QStringList header;
  for (int column = 0; column < 5; ++column) {
    QAccessibleInterface* cell = grid->child(column);
    QCOMPARE(cell->role(), QAccessible::ColumnHeader);
    header.append(cell->text(QAccessible::Name));
  }
  QCOMPARE(header, (QStringList{"номер", "Имя", "Победы", "Проигрыши", "Ничьи"}));

  auto rowText = [&](int row) {
    QStringList cells;
    for (int column = 0; column < 5; ++column) {
      cells.append(table->cellAt(row, column)->text(QAccessible::Name));
    }
    return cells.join(QLatin1Char('|'));
  };
  // The whole name, not the cut one the grid draws.
  QCOMPARE(rowText(0), QString::fromUtf8("1|" + longName + "|1234|5|6"));
  QVERIFY(
      window.form1->TableofRecords->columnWidth(1) <
      window.form1->TableofRecords->fontMetrics().horizontalAdvance(QString::fromUtf8(longName)));
  // A row far below the window, never painted.
  QVERIFY(window.form1->TableofRecords->firstVisibleRow() + 20 < 199);
  QAccessibleInterface* last = table->cellAt(199, 1);
  QCOMPARE(rowText(199), QStringLiteral("200|Игрок 199|199|0|1"));
  QVERIFY(last->state().offscreen);
  QVERIFY(!table->cellAt(0, 1)->state().offscreen);
  QCOMPARE(grid->indexOfChild(last), 200 * 5 + 1);
  QCOMPARE(grid->child(200 * 5 + 1), last);

  // Each cell knows its headers.
  QAccessibleTableCellInterface* place = last->tableCellInterface();
  QCOMPARE(place->rowIndex(), 199);
  QCOMPARE(place->columnIndex(), 1);
  QCOMPARE(place->columnHeaderCells().first()->text(QAccessible::Name), QStringLiteral("Имя"));
  QCOMPARE(place->rowHeaderCells().first()->text(QAccessible::Name), QStringLiteral("200"));
  QCOMPARE(table->columnDescription(2), QStringLiteral("Победы"));

  // A cell on screen is found at its place.
  QAccessibleInterface* first = table->cellAt(0, 2);
  const QPoint centre = first->rect().center();
  QCOMPARE(grid->childAt(centre.x(), centre.y()), first);

  // Moving through the cells with the keys tells the cell reached.
  activate(window.form1.get());
  window.form1->TableofRecords->setFocus();
  QTRY_VERIFY(window.form1->TableofRecords->hasFocus());
  heard.clear();
  QTest::keyClick(window.form1->TableofRecords, Qt::Key_Down);
  QTest::keyClick(window.form1->TableofRecords, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(heardNames(QAccessible::Focus), (QStringList{"Игрок 1", "1"}));
  QCOMPARE(grid->focusChild(), table->cellAt(199, 4));

  // Loaded afresh, the table reads the new rows.
  QVERIFY(QFile::resize(QStringLiteral("records.dat"), kRecordLength));
  window.form1->FormCreate();
  QCOMPARE(table->rowCount(), 1);
  QCOMPARE(rowText(0), QString::fromUtf8("1|" + longName + "|1234|5|6"));
  QVERIFY(std::any_of(heard.begin(), heard.end(), [](const Heard& entry) {
    return entry.modelChange == int(QAccessibleTableModelChangeEvent::ModelReset) &&
           entry.name == QStringLiteral("таблица рекордов");
  }));
  window.form1->hide();
}

void TestAccessibility::textPieces_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("offset");
  QTest::addColumn<int>("boundary");
  QTest::addColumn<int>("piece");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  const int at = int(accessibility::Piece::At);
  const int before = int(accessibility::Piece::Before);
  const int after = int(accessibility::Piece::After);
  const QString score = QStringLiteral("0:0");
  const QString name = QStringLiteral("Игрок 1");
  // The caret at the end: the line and the last word are there whole, no
  // character is.
  QTest::newRow("line at end") << score << 3 << int(QAccessible::LineBoundary) << at << score << 0
                               << 3;
  QTest::newRow("line at last") << score << 2 << int(QAccessible::LineBoundary) << at << score << 0
                                << 3;
  QTest::newRow("line at -1") << name << -1 << int(QAccessible::LineBoundary) << at << name << 0
                              << 7;
  QTest::newRow("line before") << name << 3 << int(QAccessible::LineBoundary) << before << "" << 0
                               << 0;
  QTest::newRow("line after") << name << 3 << int(QAccessible::LineBoundary) << after << "" << 7
                              << 7;
  QTest::newRow("word at end") << name << 7 << int(QAccessible::WordBoundary) << at << "1" << 6
                               << 7;
  QTest::newRow("word at start") << name << 0 << int(QAccessible::WordBoundary) << at
                                 << QStringLiteral("Игрок") << 0 << 5;
  QTest::newRow("word before end")
      << name << 7 << int(QAccessible::WordBoundary) << before << " " << 5 << 6;
  QTest::newRow("word after start")
      << name << 0 << int(QAccessible::WordBoundary) << after << " " << 5 << 6;
  QTest::newRow("sentence at end")
      << score << 3 << int(QAccessible::SentenceBoundary) << at << score << 0 << 3;
  QTest::newRow("char at end") << score << 3 << int(QAccessible::CharBoundary) << at << "" << 3
                               << 3;
  QTest::newRow("char before end")
      << score << 3 << int(QAccessible::CharBoundary) << before << "0" << 2 << 3;
  QTest::newRow("char at 1") << score << 1 << int(QAccessible::CharBoundary) << at << ":" << 1 << 2;
  QTest::newRow("past the end") << score << 4 << int(QAccessible::WordBoundary) << at << "" << -1
                                << -1;
  QTest::newRow("before the start")
      << score << -3 << int(QAccessible::CharBoundary) << at << "" << -1 << -1;
  QTest::newRow("empty text") << QString() << 0 << int(QAccessible::WordBoundary) << at << "" << 0
                              << 0;
}

void TestAccessibility::textPieces() {
  QFETCH(QString, text);
  QFETCH(int, offset);
  QFETCH(int, boundary);
  QFETCH(int, piece);
  QFETCH(QString, expected);
  QFETCH(int, start);
  QFETCH(int, end);
  int gotStart = 0;
  int gotEnd = 0;
  QCOMPARE(accessibility::textPiece(text, offset, QAccessible::TextBoundaryType(boundary),
                                    accessibility::Piece(piece), &gotStart, &gotEnd),
           expected);
  QCOMPARE(gotStart, start);
  QCOMPARE(gotEnd, end);
}

// Every request of the text interface, with every boundary type and offsets
// at and beyond the ends, comes back from the score box and the name boxes
// (Qt's own boundary code never returned for a word at the end), and the
// line at the caret at the end is the whole text.
void TestAccessibility::textBoxesAnswerEveryRequest() {
  ReadWindow window;
  window.play({1, 4, 2, 5, 3});
  for (const char* box : {"EditScore", "Player1", "Player2"}) {
    QLineEdit* edit = window.edit(box);
    QAccessibleTextInterface* text = accessibleOf(edit)->textInterface();
    QVERIFY(text);
    const QString shown = edit->text();
    const int length = static_cast<int>(shown.size());
    QCOMPARE(text->characterCount(), length);
    edit->setCursorPosition(length);
    int start = -5;
    int end = -5;
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
             shown);
    QCOMPARE(text->textAtOffset(length - 1, QAccessible::LineBoundary, &start, &end), shown);
    // One run of attributes over the whole text, from any offset in it: a
    // screen reader splits what it speaks by these runs (Qt's own gave empty
    // runs, and Orca dropped the last character of a box it read).
    for (int offset = 0; offset < length; ++offset) {
      QCOMPARE(text->attributes(offset, &start, &end), QString());
      QCOMPARE(start, 0);
      QCOMPARE(end, length);
    }
    for (int boundary = QAccessible::CharBoundary; boundary <= QAccessible::NoBoundary;
         ++boundary) {
      for (int offset : {-2, -1, 0, length - 1, length, length + 1, 1000}) {
        const auto type = QAccessible::TextBoundaryType(boundary);
        for (const QString& piece : {text->textBeforeOffset(offset, type, &start, &end),
                                     text->textAtOffset(offset, type, &start, &end),
                                     text->textAfterOffset(offset, type, &start, &end)}) {
          QVERIFY(piece.size() <= length);
        }
        text->characterRect(offset);
        text->attributes(offset, &start, &end);
        QVERIFY(text->text(offset, length + 1).size() <= length);
      }
    }
  }
  // The read-only score box takes no text from a client.
  QAccessibleInterface* score = accessibleOf(window.edit("EditScore"));
  QVERIFY(score->state().readOnly);
  score->editableTextInterface()->insertText(0, QStringLiteral("9"));
  score->setText(QAccessible::Value, QStringLiteral("9:9"));
  QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("1:0"));
  QCOMPARE(score->text(QAccessible::Value), QStringLiteral("1:0"));
}

// An action by a name no object has, asked of every object of the main
// window, does nothing and takes no time (a client sends any name it likes).
void TestAccessibility::oddActionNamesDoNothing() {
  ReadWindow window;
  window.play({5});
  QList<QAccessibleInterface*> all;
  std::function<void(QAccessibleInterface*, int)> collect = [&](QAccessibleInterface* node,
                                                                int depth) {
    if (!node || depth > 12) {
      return;
    }
    all.append(node);
    for (int index = 0; index < node->childCount(); ++index) {
      collect(node->child(index), depth + 1);
    }
  };
  collect(accessibleOf(window.base.get()), 0);
  QVERIFY(all.size() > 20);
  int acting = 0;
  for (QAccessibleInterface* node : all) {
    if (QAccessibleActionInterface* actions = node->actionInterface()) {
      ++acting;
      for (const QString& name : {QString(), QStringLiteral("nonsense"), QStringLiteral("Press "),
                                  QStringLiteral("\n")}) {
        actions->doAction(name);
        actions->keyBindingsForAction(name);
        actions->localizedActionName(name);
        actions->localizedActionDescription(name);
      }
    }
  }
  QVERIFY(acting > 9);
  QCoreApplication::processEvents();
  QCOMPARE(QString::fromStdString(window.boardText()), QStringLiteral("----X----"));
  QVERIFY(window.desktop.messages.isEmpty());
  QVERIFY(QApplication::activePopupWidget() == nullptr);
}

// While a screen reader is present, the round is told as it goes, one
// announcement at a time: the marks placed by a move and the answer to it,
// the completed line before the message, whose move it is at a new round.
void TestAccessibility::movesAreTold() {
  ReadWindow window;
  window.base->MenuItem222Click();  // the computer: a new round
  const QString opening = QStringLiteral("соперник: вельмотрон, Пухтик. новый раунд. ходит X");
  QTRY_COMPARE_WITH_TIMEOUT(heardNames(QAccessible::ObjectShow), QStringList{opening}, 10000);
  QStringList toldAtMessage;
  window.desktop.onMessage = [&](const QString&) {
    toldAtMessage = heardNames(QAccessible::ObjectShow);
  };
  QStringList expected{opening};
  while (window.desktop.messages.isEmpty()) {
    heard.erase(
        std::remove_if(heard.begin(), heard.end(),
                       [](const Heard& entry) { return entry.type != QAccessible::ObjectShow; }),
        heard.end());
    const std::string before = window.boardText();
    const int cell = static_cast<int>(before.find('-')) + 1;
    window.click(cell);
    const std::string after = window.boardText();
    QString told = QStringLiteral("X: клетка %1").arg(cell);
    for (int other = 1; other <= 9; ++other) {
      if (before[other - 1] == '-' && after[other - 1] == '0') {
        told += QStringLiteral(". 0: клетка %1").arg(other);
      }
    }
    if (window.desktop.messages.isEmpty()) {
      expected.append(told);
      QTRY_COMPARE_WITH_TIMEOUT(heardNames(QAccessible::ObjectShow), expected, 10000);
    } else {
      // The last move: told with its line before the message comes.
      QCOMPARE(toldAtMessage.size(), expected.size() + 1);
      QVERIFY2(toldAtMessage.last().startsWith(told.left(12)), qPrintable(toldAtMessage.last()));
      // How it ended, and the score it leaves.
      const QString ending = window.desktop.messages.first().startsWith(QStringLiteral("Ура"))
                                 ? QStringLiteral("три в ряд 0: клетки \\d, \\d, \\d. счёт 0:1$")
                                 : QStringLiteral("ничья. счёт 0:0$");
      QVERIFY2(toldAtMessage.last().contains(QRegularExpression(ending)),
               qPrintable(toldAtMessage.last()));
    }
  }
  QTRY_COMPARE_WITH_TIMEOUT(heardNames(QAccessible::ObjectShow).last(),
                            QStringLiteral("новый раунд. ходит X"), 10000);
  // Each announcement is an object of its own: a client that kept what it
  // read of the last one cannot read the next one by it.
  QSet<QAccessible::Id> shown;
  for (const Heard& entry : heard) {
    if (entry.type == QAccessible::ObjectShow) {
      QVERIFY2(!shown.contains(entry.id), qPrintable(entry.name));
      shown.insert(entry.id);
    }
  }
}

// F10 opens the first menu from any control, and the Tab order stays.
void TestAccessibility::f10OpensTheMenuBar() {
  GameWindow window;
  QVERIFY(QTest::qWaitForWindowActive(window.base.get()));
  QLineEdit* name = window.edit("Player1");
  name->setFocus();
  QTest::keyClick(name, Qt::Key_F10);
  QMenu* first = window.item("MenuItem1")->menu();
  QTRY_VERIFY_WITH_TIMEOUT(first->isVisible(), 10000);
  QCOMPARE(window.base->menuBar()->activeAction(), window.item("MenuItem1"));
  // The arrows go on from there as from a menu opened by the mouse.
  QTest::keyClick(first, Qt::Key_Right);
  QMenu* second = window.item("MenuItem2")->menu();
  QTRY_VERIFY_WITH_TIMEOUT(second->isVisible(), 10000);
  QVERIFY(!first->isVisible());
  QTest::keyClick(second, Qt::Key_Left);
  QTRY_VERIFY_WITH_TIMEOUT(first->isVisible(), 10000);
  QTest::keyClick(first, Qt::Key_Escape);
  QTest::keyClick(window.base->menuBar(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(!first->isVisible(), 10000);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), name, 10000);
  QTest::keyClick(name, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), window.edit("Player2"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
