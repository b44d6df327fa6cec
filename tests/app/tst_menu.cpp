// The menu commands and the player names, through the real window: check
// marks, opponent and character, score resets, fresh rounds, and the names
// the computer's characters keep for themselves.
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include "GameWindow.h"
#include "QtDesktop.h"
#include "Startup.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

// Drives the real window through menu actions, board clicks and key presses, then compares menu
// marks, names, score, pictures, board and messages. Most tests use the window's fake desktop,
// which records messages; two route them to a real message box, which a timer must close because
// the call that opens it blocks. The scenario table is run by step(), whose failed checks leave
// only that helper, so its caller has to test for failure. The exit test starts this same program
// again as a child, chosen by an environment variable in main.
const char* const CheckItems[] = {"MenuItem211",  "MenuItem212",  "MenuItem221",  "MenuItem222",
                                  "MenuItem2221", "MenuItem2222", "MenuItem2223", "MenuItem2224"};

// The check marks in the order of CheckItems, as "1" and "0".
QString checks(const GameWindow& window) {
  // A new window gives "10101000": items 211, 221 and 2221 are checked, at positions 1, 3 and 5.
  QString marks;
  for (const char* name : CheckItems) {
    marks += window.item(name)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
  }
  return marks;
}

void openAndCloseCharacters(const GameWindow& window) {
  QMenu* characters = window.item("MenuItem222")->menu();
  // popup() returns at once, unlike exec(), so the menu can be hidden straight away with nothing
  // chosen. Showing it is the event that matters: the scenarios expect the opening alone to switch
  // to the computer and restart the round.
  characters->popup(QPoint(10, 10));
  characters->hide();
}

// Runs one step of a scenario: a menu item's name (chosen by the user), "open"
// (the characters' submenu opened and closed), "win" or "win2" (player 1 or
// player 2 wins a round against the friend), or "X5" (a click on cell 5).
void step(const GameWindow& window, const QString& what) {
  if (what == QLatin1String("open")) {
    openAndCloseCharacters(window);
  } else if (what == QLatin1String("win")) {
    QVERIFY2(window.state().FriendMode, "\"win\" plays a round against the friend");
    // Earlier steps may have left messages, so the check is for exactly one more than before.
    const qsizetype messages = window.desktop.messages.size();
    window.play({1, 4, 2, 5, 3});
    QCOMPARE(window.desktop.messages.size(), messages + 1);
    QCOMPARE(window.desktop.messages.last(), QStringLiteral("Ура победил Игрок 1"));
  } else if (what == QLatin1String("win2")) {
    QVERIFY2(window.state().FriendMode, "\"win2\" plays a round against the friend");
    const qsizetype messages = window.desktop.messages.size();
    // Player 1 takes 1, 2 and 9, which is no line, while player 2 takes 4, 5 and 6 and wins on the
    // sixth click.
    window.play({1, 4, 2, 5, 9, 6});
    QCOMPARE(window.desktop.messages.size(), messages + 1);
    QCOMPARE(window.desktop.messages.last(), QStringLiteral("Ура победил Игрок 2"));
    // The score is compared in full, so this step works only while the score is still 0:0.
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:1"));
  } else if (what.startsWith(QLatin1Char('X'))) {
    // "X5" loses its first letter and becomes cell 5. Menu item names start with "M", so they
    // can't be taken for a click.
    window.click(what.mid(1).toInt());
  } else {
    QAction* action = window.item(qPrintable(what));
    QVERIFY2(action, qPrintable(what));
    // trigger() acts on the item without showing the menu that holds it. A scenario that picks a
    // character therefore names "open" first, as a user has to open the submenu to get there.
    action->trigger();
  }
}

// The lines of text a widget shows, top to bottom, as the widths of their
// ink: bands of pixel rows holding pixels clearly unlike the background in
// the widget's top-left corner.
QList<int> visibleTextLines(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  const QRgb background = image.pixel(0, 0);
  QList<int> widths;
  // A left edge beyond the image and a right edge of -1 stand for "no ink yet", so the first inked
  // row replaces both.
  int left = image.width();
  int right = -1;
  for (int y = 0; y < image.height(); ++y) {
    int rowLeft = image.width();
    int rowRight = -1;
    for (int x = 0; x < image.width(); ++x) {
      // The difference is taken in grey levels. A limit of 96 out of 255 passes over faint
      // smoothing at the edges of letters and works for dark text on light as well as light on
      // dark.
      if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 96) {
        rowLeft = std::min(rowLeft, x);
        rowRight = x;
      }
    }
    // An inked row widens the current band to its outermost pixels. Rows reaching from 12 to 59
    // and from 10 to 55 make a band from 10 to 59, which is 50 wide.
    if (rowRight >= 0) {
      left = std::min(left, rowLeft);
      right = std::max(right, rowRight);
    } else if (right >= 0) {
      // The first blank row below a band ends that line of text. Further blank rows add nothing,
      // because right is -1 again.
      widths.append(right - left + 1);
      left = image.width();
      right = -1;
    }
  }
  // A band that touches the bottom edge has no blank row below it, so it is added here.
  if (right >= 0) {
    widths.append(right - left + 1);
  }
  return widths;
}

int countOf(const std::string& board, char mark) {
  return static_cast<int>(std::count(board.begin(), board.end(), mark));
}

}  // namespace

class MenuTest : public QObject {
  Q_OBJECT
 private slots:
  void scenarios_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("checks");  // 211 212 221 222 2221 2222 2223 2224
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("player2");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("picture");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("board");  // "X0" counts, e.g. "10": one X, no 0
    QTest::addColumn<bool>("player1Turn");

    QTest::newRow("submenu opened and closed")
        << QStringList{"win", "open"} << "10011000" << 1 << "Пухтик" << true << 0 << "0:0"
        << "00" << true;
    // Opening the submenu clears the score of 0:1 and the finished round, whoever won it.
    QTest::newRow("submenu opened after player 2's win")
        << QStringList{"win2", "open"} << "10011000" << 1 << "Пухтик" << true << 0 << "0:0"
        << "00" << true;
    QTest::newRow("friend again after player 2's win")
        << QStringList{"win2", "MenuItem221"} << "10101000" << 1 << "Игрок 2" << false << 4 << "0:0"
        << "00" << true;
    // With player 2 set to go first, the computer moves as soon as the round starts. The board
    // holds one 0 and player 1 is on turn.
    QTest::newRow("submenu opened, player 2 first")
        << QStringList{"MenuItem212", "open"} << "01011000" << 1 << "Пухтик" << true << 0 << "0:0"
        << "01" << true;
    QTest::newRow("every opening restarts")
        << QStringList{"open", "X5", "open"} << "10011000" << 1 << "Пухтик" << true << 0 << "0:0"
        << "00" << true;
    QTest::newRow("Тигрёша from friend") << QStringList{"win", "open", "MenuItem2222"} << "10010100"
                                         << 2 << "Тигрёша" << true << 1 << "0:0"
                                         << "00" << true;
    QTest::newRow("Лёва from friend")
        << QStringList{"open", "MenuItem2223"} << "10010010" << 3 << "Лёва" << true << 2 << "0:0"
        << "00" << true;
    // Opening the submenu starts a round with a computer move, and choosing the character starts
    // another. The count "01" shows that the first move was wiped and not added to.
    QTest::newRow("Ляля from friend, computer first: two restarts, one opening")
        << QStringList{"MenuItem212", "open", "MenuItem2224"} << "01010001" << 4 << "Ляля" << true
        << 3 << "0:0"
        << "01" << true;
    // Choosing the character that is already checked still restarts: the X in cell 5 and the
    // computer's reply are both gone.
    QTest::newRow("the checked character again")
        << QStringList{"open", "X5", "MenuItem2221"} << "10011000" << 1 << "Пухтик" << true << 0
        << "0:0"
        << "00" << true;
    QTest::newRow("friend while friend") << QStringList{"win", "X5", "MenuItem221"} << "10101000"
                                         << 1 << "Игрок 2" << false << 4 << "0:0"
                                         << "00" << true;
    // Going back to the friend keeps level 3 and the mark on item 2223, while the name, the
    // picture and the editable box return to those of a human player.
    QTest::newRow("friend after the computer")
        << QStringList{"open", "MenuItem2223", "MenuItem221"} << "10100010" << 3 << "Игрок 2"
        << false << 4 << "0:0"
        << "00" << true;
    // Changing who goes first in mid-round moves the check mark and leaves the round alone: the X
    // stays and player 2 is still to move.
    QTest::newRow("player 2 first mid-round, friend")
        << QStringList{"X5", "MenuItem212"} << "01101000" << 1 << "Игрок 2" << false << 4 << "0:0"
        << "10" << false;
    // The computer has already answered the X, which gives "11". The change of order must not make
    // it move a second time.
    QTest::newRow("player 2 first mid-round, computer")
        << QStringList{"open", "X5", "MenuItem212"} << "01011000" << 1 << "Пухтик" << true << 0
        << "0:0"
        << "11" << true;
    // On an empty board the same choice takes effect at once, and the computer opens with its 0.
    QTest::newRow("player 2 first on an empty board, computer")
        << QStringList{"open", "MenuItem212"} << "01011000" << 1 << "Пухтик" << true << 0 << "0:0"
        << "01" << true;
    // Against the friend nothing is placed on the empty board, and the turn stays with player 1.
    QTest::newRow("player 2 first on an empty board, friend")
        << QStringList{"MenuItem212"} << "01101000" << 1 << "Игрок 2" << false << 4 << "0:0"
        << "00" << true;
    // Choosing the item that is already checked must not clear its mark, nor touch the round in
    // progress.
    QTest::newRow("player 1 first chosen again mid-round")
        << QStringList{"X5", "MenuItem211", "MenuItem211"} << "10101000" << 1 << "Игрок 2" << false
        << 4 << "0:0"
        << "10" << false;
    QTest::newRow("player 1 first after player 2")
        << QStringList{"MenuItem212", "MenuItem211"} << "10101000" << 1 << "Игрок 2" << false << 4
        << "0:0"
        << "00" << true;
  }
  void scenarios() {
    QFETCH(QStringList, steps);
    QFETCH(QString, checks);
    QFETCH(int, level);
    QFETCH(QString, player2);
    QFETCH(bool, readOnly);
    QFETCH(int, picture);
    QFETCH(QString, score);
    QFETCH(QString, board);
    QFETCH(bool, player1Turn);
    GameWindow window;
    for (const QString& what : steps) {
      step(window, what);
      // A failed check inside step() returns from step() alone, so the loop has to ask. Otherwise
      // later steps would run from a wrong state and bury the first failure.
      if (QTest::currentTestFailed()) {
        return;
      }
    }
    // The fetched column hides the function of the same name, hence the leading "::".
    QCOMPARE(::checks(window), checks);
    QCOMPARE(window.state().FriendMode, window.item("MenuItem221")->isChecked());
    QCOMPARE(int(window.state().Level), level);
    QCOMPARE(window.edit("Player2")->text(), player2);
    QCOMPARE(window.edit("Player2")->isReadOnly(), readOnly);
    QCOMPARE(shownPicture(window.find<QLabel>("Image2")), picture);
    QCOMPARE(shownPicture(window.find<QLabel>("Image1")), 4);
    QCOMPARE(window.edit("EditScore")->text(), score);
    const std::string cells = window.boardText();
    // Joins the two counts as digits: one X and no 0 gives "10". Counting marks keeps the rows
    // independent of the cell the computer picks.
    QCOMPARE(QString::number(countOf(cells, 'X')) + QString::number(countOf(cells, '0')), board);
    QCOMPARE(window.state().Player1Turn, player1Turn);
    QVERIFY(window.desktop.messages.count() <= 1);  // only the win of the "win" step
  }

  // The About box as the user sees it: four lines, the name, the author, the
  // web site and the build date.
  void aboutShowsFourLines() {
    GameWindow window;
    QtDesktop realDesktop;
    window.desktop.realMessages = &realDesktop;
    QList<int> lines;
    QFont font;
    QString shownText;
    QTimer reader;
    connect(&reader, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
          lines = visibleTextLines(label);
          font = label->font();
          shownText = label->text();
        }
        box->accept();
      }
    });
    reader.start(20);
    QTimer::singleShot(60000, [] {
      if (QWidget* stuck = QApplication::activeModalWidget()) {
        stuck->close();
      }
    });
    window.item("MenuItem31")->trigger();
    QCOMPARE(lines.size(), 4);
    // The first and the last line hold exactly the name and the build date.
    const QFontMetrics metrics(font);
    const auto inkMatches = [&](int ink, const QString& text) {
      return std::abs(ink - metrics.boundingRect(text).width()) <= 4;
    };
    QVERIFY2(inkMatches(lines[0], QStringLiteral("ВельмоКрестикиНолики")), "first line");
    QVERIFY2(inkMatches(lines[3], QStringLiteral("дата сборки 6 августа 2012")), "last line");
    // The web site is the build's setting, as the packages give it.
    const QString website = qEnvironmentVariable("VKN_WEBSITE");
    QVERIFY(website.startsWith(QStringLiteral("http")));
    QCOMPARE(shownText.split(QLatin1Char('\n')).value(2), QStringLiteral("Сайт ") + website);
    QVERIFY2(inkMatches(lines[2], QStringLiteral("Сайт ") + website), "web site line");
  }

  void resetLeavesOneRecord() {
    GameWindow window;
    window.play({1, 4, 2, 5, 3});
    window.edit("Player2")->setText(QStringLiteral("Вася"));
    window.play({1, 4, 2, 5, 3});
    QCOMPARE(window.recordsFile().size(), recordAt(3));
    window.item("MenuItem23")->trigger();
    const QByteArray file = window.recordsFile();
    QCOMPARE(file.size(), kRecordLength);
    QCOMPARE(recordText(file, 0), QStringLiteral("Игрок 1 0/0/0"));
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("2:0"));
  }

  void names_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    // Which names are refused is the names' own test (tst_playernames); here
    // what a box does with a refused name and with one it keeps.
    for (const char* box : {"Player1", "Player2"}) {
      QTest::addRow("%s, refused", box) << box << QStringLiteral("ПУХТИК") << true;
      QTest::addRow("%s, kept", box) << box << QStringLiteral("Ляля ") << false;
    }
  }
  void names() {
    QFETCH(QString, box);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    GameWindow window;
    window.play({1, 4, 2, 5, 3});
    QLineEdit* edit = window.edit(qPrintable(box));
    edit->setFocus();
    edit->setText(name);
    window.desktop.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:0"));
    const QString defaultName =
        box == QLatin1String("Player1") ? QStringLiteral("Игрок 1") : QStringLiteral("Игрок 2");
    QCOMPARE(edit->text(), refused ? defaultName : name);
    QCOMPARE(
        window.desktop.messages,
        refused ? QStringList{QStringLiteral("Ошибка! Данное имя запрещено.")} : QStringList{});
  }

  void computersNameStandsInItsReadOnlyBox() {
    GameWindow window;
    openAndCloseCharacters(window);
    window.play({1, 2, 4});  // Пухтик takes 5, blocks 3, and wins on 3-5-7
    QCOMPARE(window.desktop.messages, QStringList{QStringLiteral("Ура победил Пухтик")});
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:1"));
    window.desktop.clear();
    QLineEdit* box = window.edit("Player2");
    box->setFocus();
    // Return and Tab both end editing in an ordinary line edit. Here the name is one the game
    // refuses when typed, so handling it as input would bring the message, the default name and a
    // cleared score.
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->text(), QStringLiteral("Пухтик"));
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:1"));
    QVERIFY(window.desktop.messages.isEmpty());
  }

  // While a name box has the focus, every press on the board first ends the
  // editing, so the score never grows beyond one win; leaving the box ends it
  // once more, and then the board no longer touches the score.
  void boardPressesEndEditingWhileTheBoxHasFocus() {
    GameWindow window;
    QLineEdit* box = window.edit("Player1");
    box->setFocus();
    QVERIFY(box->hasFocus());
    window.play({1, 4, 2, 5, 3});
    // Each of the five presses clears the score before it acts, and the last one then scores the
    // win, so the second round also ends at 1:0 and not 2:0.
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("1:0"));
    window.play({1, 4, 2, 5, 3});
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("1:0"));
    QVERIFY(box->hasFocus());
    // A right press ends the editing as well, so the score is cleared with no round played.
    window.pressAt(50, 50, Qt::RightButton);
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:0"));
    window.play({1, 4, 2, 5, 3});
    QTest::keyClick(box, Qt::Key_Backtab);  // to the score box: ends the editing once more
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("0:0"));
    // Two full rounds with the focus elsewhere: nothing clears the score between them, and it
    // reaches 2:0.
    window.play({1, 4, 2, 5, 3, 1, 4, 2, 5, 3});
    QCOMPARE(window.edit("EditScore")->text(), QStringLiteral("2:0"));
  }

  // A refused name left by a press on the board: the message first, the
  // default name back, then the press places its mark.
  void refusedNameLeftByABoardPress() {
    GameWindow window;
    QLineEdit* box = window.edit("Player1");
    box->setFocus();
    box->setText(QStringLiteral("Ляля"));
    std::string boardAtMessage;
    // Copies the board at the moment the message appears. An empty copy proves that the message
    // comes before the mark.
    window.desktop.onMessage = [&](const QString&) { boardAtMessage = window.boardText(); };
    window.click(5);
    QCOMPARE(window.desktop.messages, QStringList{QStringLiteral("Ошибка! Данное имя запрещено.")});
    QCOMPARE(boardAtMessage, std::string("---------"));
    QCOMPARE(box->text(), QStringLiteral("Игрок 1"));
    QCOMPARE(window.boardText(), std::string("----X----"));
  }

  // The real message box takes the focus and gives it back; that must not end
  // the editing a second time.
  void refusalMessageDoesNotEndEditingAgain() {
    GameWindow window;
    QtDesktop realDesktop;
    window.desktop.realMessages = &realDesktop;
    int boxesShown = 0;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++boxesShown;
        box->accept();
      }
    });
    closer.start(50);
    QLineEdit* name = window.edit("Player1");
    name->setFocus();
    name->setText(QStringLiteral("Пухтик"));
    QTest::keyPress(name, Qt::Key_Return);
    QTest::keyRelease(name, Qt::Key_Return);
    // Whatever the release left posted is handled before a zero timer fires.
    bool idle = false;
    QTimer::singleShot(0, [&] { idle = true; });
    QTRY_VERIFY_WITH_TIMEOUT(idle, 60000);
    window.desktop.realMessages = nullptr;
    QCOMPARE(boxesShown, 1);
    QCOMPARE(name->text(), QStringLiteral("Игрок 1"));
  }

  void exitEndsWithZeroAndLeavesTheRecords() {
    QTemporaryDir dir;
    QFile records(dir.filePath(QStringLiteral("records.dat")));
    QVERIFY(records.open(QIODevice::WriteOnly));
    records.write(QByteArray(kRecordLength, '\x05'));
    records.close();
    QProcess child;
    child.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VKN_TEST_CHILD"), QStringLiteral("exit"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(90000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(records.open(QIODevice::ReadOnly));
    QCOMPARE(records.readAll(), QByteArray(kRecordLength, '\x05'));
  }
};

// The child of the exit test: the game's windows, then "Выход" from the menu.
static int runExitChild(int argc, char** argv) {
  QApplication application(argc, argv);
  GameWindows windows;
  TBase& base = windows.Base;
  base.show();
  // Waits for the event loop to start, since a request to quit made before exec() would have no
  // effect.
  QTimer::singleShot(0, [&] { base.findChild<QAction*>(QStringLiteral("MenuItem11"))->trigger(); });
  QTimer::singleShot(60000, [] { QApplication::exit(3); });
  return QApplication::exec();
}

int main(int argc, char** argv) {
  // Decided before an application object exists, as runExitChild creates its own and Qt allows one
  // per process.
  if (qEnvironmentVariable("VKN_TEST_CHILD") == QLatin1String("exit")) {
    return runExitChild(argc, argv);
  }
  QApplication application(argc, argv);
  MenuTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_menu.moc"
