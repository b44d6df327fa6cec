// The built program, played as a user plays it: started in an empty folder
// on an X server of its own, clicked on the board and in the menu with the
// mouse, message boxes closed with Enter. What is checked is what the user
// can see and keep: the board's pixels, the texts of the score and name
// boxes (copied as a user copies them), the records table, the bytes of
// "records.dat", and the exit code.
//
// The stages build on one another, in order; after a failed stage the rest
// are skipped, and a screenshot of the moment is left in the folder named by
// VKN_E2E_FAILURES (else the working folder).
//
// Environment: VKN_E2E_PROGRAM the program; VKN_E2E_PICTURES the folder of
// its rendered pictures (user.png, pukhtik.png); VKN_E2E_SCREENSHOTS, when
// set, a folder to save the README's screenshots to; VKN_E2E_FOLDER, when
// set, the folder to play in (an installed game's own), else a fresh one
// whose name has Cyrillic letters.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "BoardPicture.h"
#include "GameUnderTest.h"
#include "RecordsOracle.h"
#include "XDesktop.h"

using namespace vkn::testing;
using namespace vkn::testing;

namespace {

const QString kPlayer1 = QStringLiteral("Игрок 1");
const QString kPlayer2 = QStringLiteral("Игрок 2");
const QString kPukhtik = QStringLiteral("Пухтик");

constexpr int kMoveTimeoutMs = 60000;

QString environmentPath(const char* name) {
  return QString::fromLocal8Bit(qgetenv(name));
}

// The share of a shown picture's pixels that differ visibly from the file's.
double differingShare(const QImage& shown, const QString& file) {
  const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32);
  if (expected.isNull() || expected.size() != shown.size()) {
    return 1.0;
  }
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb a = shown.pixel(x, y);
      const QRgb b = expected.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
          std::abs(qBlue(a) - qBlue(b)) > 8) {
        ++differing;
      }
    }
  }
  return double(differing) / (shown.width() * shown.height());
}

}  // namespace

class PlayAsAUser : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

  void startsWithAnEmptyBoard();
  void friendRoundThatXWins();
  void drawnFriendRound();
  void roundAgainstPukhtik();
  void recordsWindowShowsTheResults();
  void resetLeavesOneRecord();
  void exitFromTheMenu();

 private:
  QString recordsPath() const { return QDir(folder_).filePath(QStringLiteral("records.dat")); }
  QByteArray recordsOnDisk() const;
  bool waitForBoard(const QString& expected, QString* seen);
  std::optional<BoardPicture> waitForAnswer(int cell, std::optional<TopWindow>* box);
  bool closeMessageBoxWithEnter(QString* why);
  QStringList readRecordsTable(int rows, QString* why);
  void saveScreenshot(const QString& name, const QImage& image) const;
  void saveMenuScreenshot(const QList<TopWindow>& menus) const;

  XDesktop desktop_;
  GameUnderTest game_{desktop_};
  QTemporaryDir scratch_{QDir::tempPath() + QStringLiteral("/Рекорды-XXXXXX")};
  QString folder_;
  MarkShapes shapes_;
  QString program_;
  QString pictures_;
  // What "records.dat" holds after the last stage, and the score shown.
  QList<Results> records_;
  QString score_ = QStringLiteral("0:0");
  bool broken_ = false;
};

void PlayAsAUser::initTestCase() {
  program_ = environmentPath("VKN_E2E_PROGRAM");
  pictures_ = environmentPath("VKN_E2E_PICTURES");
  QVERIFY2(QFileInfo(program_).isExecutable(), "VKN_E2E_PROGRAM names no program");
  QVERIFY2(QFileInfo::exists(pictures_ + QStringLiteral("/user.png")),
           "VKN_E2E_PICTURES names no folder of pictures");
  QVERIFY2(desktop_.connected(), "no X display: run this under xvfb-run");
  folder_ = environmentPath("VKN_E2E_FOLDER");
  if (folder_.isEmpty()) {
    QVERIFY(scratch_.isValid());
    folder_ = scratch_.path();
  }
  QVERIFY2(QFileInfo(folder_).isDir(), qPrintable(folder_));
  QVERIFY2(game_.start(program_, folder_), qPrintable(game_.why()));
}

void PlayAsAUser::init() {
  if (broken_) {
    QSKIP("an earlier stage failed");
  }
}

void PlayAsAUser::cleanup() {
  if (!QTest::currentTestFailed()) {
    return;
  }
  broken_ = true;
  const QString folder = qEnvironmentVariableIsSet("VKN_E2E_FAILURES")
                             ? environmentPath("VKN_E2E_FAILURES")
                             : QDir::currentPath();
  QDir().mkpath(folder);
  const QString file = QDir(folder).filePath(
      QStringLiteral("e2e-failure-%1.png").arg(QString::fromLatin1(QTest::currentTestFunction())));
  if (desktop_.grab(QRect(QPoint(0, 0), desktop_.screenSize())).save(file)) {
    qInfo("The screen at the failure: %s", qPrintable(file));
  }
  qInfo("The program printed:\n%s", qPrintable(game_.output()));
}

void PlayAsAUser::cleanupTestCase() {
  game_.kill();
}

QByteArray PlayAsAUser::recordsOnDisk() const {
  QFile file(recordsPath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The open menus over the top of the main window, down to the players'
// labels, once the picture holds still.
void PlayAsAUser::saveMenuScreenshot(const QList<TopWindow>& menus) const {
  if (!qEnvironmentVariableIsSet("VKN_E2E_SCREENSHOTS")) {
    return;
  }
  QRect area = game_.mainWindow().geometry;
  for (const TopWindow& menu : menus) {
    area |= menu.geometry;
  }
  area.setBottom(game_.onScreen(QPoint(0, 400)).y());
  QImage shown;
  (void)QTest::qWaitFor(
      [&] {
        const QImage now = desktop_.grab(area);
        const bool still = now == shown;
        shown = now;
        return still;
      },
      kMoveTimeoutMs);
  saveScreenshot(QStringLiteral("screenshot-menu.png"), shown);
}

void PlayAsAUser::saveScreenshot(const QString& name, const QImage& image) const {
  if (!qEnvironmentVariableIsSet("VKN_E2E_SCREENSHOTS")) {
    return;
  }
  const QString folder = environmentPath("VKN_E2E_SCREENSHOTS");
  QDir().mkpath(folder);
  const QString file = QDir(folder).filePath(name);
  if (image.save(file)) {
    qInfo("Saved %s", qPrintable(file));
  } else {
    qWarning("Could not save %s", qPrintable(file));
  }
}

// Waits until the board reads as expected ("X0-------"); seen gets what it
// read last.
bool PlayAsAUser::waitForBoard(const QString& expected, QString* seen) {
  return QTest::qWaitFor(
      [&] {
        const BoardPicture board(game_.grabBoard(), shapes_);
        *seen = board.text();
        if (!board.struckLines().isEmpty()) {
          *seen += QStringLiteral(" with a stroke");
        }
        return *seen == expected;
      },
      kMoveTimeoutMs);
}

// After a click on cell in a game against the computer: the board once the
// program has answered, which is at once; or, when the round is over, the
// board as it shows the end, with box the message box if it is up already.
std::optional<BoardPicture> PlayAsAUser::waitForAnswer(int cell, std::optional<TopWindow>* box) {
  std::optional<BoardPicture> board;
  (void)QTest::qWaitFor(
      [&] {
        *box = game_.messageBox();
        board.emplace(game_.grabBoard(), shapes_, *box ? game_.overBoard(**box) : QRect());
        if (*box) {
          return true;
        }
        const int xs = board->count(Mark::X);
        const int os = board->count(Mark::Zero);
        return board->mark(cell) == Mark::X && board->count(Mark::Unknown) == 0 &&
               (os == xs || xs + os == 9 || !board->struckLines().isEmpty());
      },
      kMoveTimeoutMs);
  return board;
}

bool PlayAsAUser::closeMessageBoxWithEnter(QString* why) {
  const std::optional<TopWindow> box = game_.messageBox();
  if (!box) {
    *why = QStringLiteral("no message box to close");
    return false;
  }
  if (!desktop_.keys({QStringLiteral("Return")})) {
    *why = desktop_.lastError();
    return false;
  }
  if (!game_.waitUntilGone(*box)) {
    *why = game_.why();
    return false;
  }
  return true;
}

// The records window's table, a row to a line "name|wins|losses|draws", read
// cell by cell with the keyboard and copied as a user copies a cell.
QStringList PlayAsAUser::readRecordsTable(int rows, QString* why) {
  QStringList table;
  auto copy = [&](const QStringList& keys) {
    const QString text = desktop_.copied(keys);
    if (text.isNull()) {
      *why = desktop_.lastError();
    }
    return text;
  };
  if (!desktop_.keys({QStringLiteral("ctrl+Home")})) {
    *why = desktop_.lastError();
    return {};
  }
  for (int row = 0; row < rows; ++row) {
    QStringList cells;
    cells << copy({QStringLiteral("Home"), QStringLiteral("ctrl+c")});
    for (int column = 1; column < 4; ++column) {
      cells << copy({QStringLiteral("Right"), QStringLiteral("ctrl+c")});
    }
    table << cells.join(u'|');
    if (row + 1 < rows && !desktop_.keys({QStringLiteral("Down")})) {
      *why = desktop_.lastError();
      return {};
    }
  }
  // The last row is the table's last: the end of the table is the same cell.
  const QString last =
      copy({QStringLiteral("ctrl+End"), QStringLiteral("Home"), QStringLiteral("ctrl+c")});
  if (!table.isEmpty() && last != table.last().section(u'|', 0, 0)) {
    table << QStringLiteral("(more rows, the last named %1)").arg(last);
  }
  return table;
}

void PlayAsAUser::startsWithAnEmptyBoard() {
  const TopWindow& window = game_.mainWindow();
  QCOMPARE(window.title, QStringLiteral("ВельмоКрестикиНолики"));
  QString why;
  QVERIFY2(game_.placedAt(window, GameUnderTest::kStartPlace, &why), qPrintable(why));
  QCOMPARE(window.geometry.width(), GameUnderTest::kClientSize.width());
  QVERIFY2(game_.menuBarHeight() >= 12 && game_.menuBarHeight() <= 60,
           qPrintable(QStringLiteral("window height %1").arg(window.geometry.height())));

  // The board is where the layout puts it: its frame and grid, no marks.
  QString seen;
  QVERIFY2(QTest::qWaitFor([&] { return BoardPicture(game_.grabBoard(), shapes_).gridDrawn(); },
                           kMoveTimeoutMs),
           "the board's frame and grid are not at (50, 20) of the client area");
  QVERIFY2(waitForBoard(QStringLiteral("---------"), &seen), qPrintable(seen));
  saveScreenshot(QStringLiteral("screenshot.png"), game_.grabWindow(window));

  QVERIFY2(differingShare(game_.grabClient(GameUnderTest::kImage1),
                          pictures_ + QStringLiteral("/user.png")) < 0.02,
           "player 1's picture is not the user icon");
  QVERIFY2(differingShare(game_.grabClient(GameUnderTest::kImage2),
                          pictures_ + QStringLiteral("/user.png")) < 0.02,
           "player 2's picture is not the user icon");
  QCOMPARE(game_.copyBoxText(GameUnderTest::kScoreBox), QStringLiteral("0:0"));
  QVERIFY2(!game_.messageBox() && !game_.recordsWindow(), "a second window is up at start");
  QVERIFY2(!QFileInfo::exists(recordsPath()), "records.dat exists before any round");
}

void PlayAsAUser::friendRoundThatXWins() {
  QString seen;
  // The first two marks teach the test what "X" and "0" look like.
  QVERIFY2(game_.clickCell(1), qPrintable(game_.why()));
  QVERIFY2(waitForBoard(QStringLiteral("?--------"), &seen), qPrintable(seen));
  QString wrong = shapes_.learn(game_.grabBoard(), 1, Mark::X);
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  QVERIFY2(game_.clickCell(4), qPrintable(game_.why()));
  QVERIFY2(waitForBoard(QStringLiteral("?--?-----"), &seen), qPrintable(seen));
  wrong = shapes_.learn(game_.grabBoard(), 4, Mark::Zero);
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  QVERIFY2(waitForBoard(QStringLiteral("X--0-----"), &seen), qPrintable(seen));

  QVERIFY2(game_.clickCell(2), qPrintable(game_.why()));
  QVERIFY2(waitForBoard(QStringLiteral("XX-0-----"), &seen), qPrintable(seen));
  QVERIFY2(game_.clickCell(5), qPrintable(game_.why()));
  QVERIFY2(waitForBoard(QStringLiteral("XX-00----"), &seen), qPrintable(seen));

  // "X" completes the top row: the line is struck through and stays on the
  // screen during the pause, then the message box comes over the window.
  QVERIFY2(game_.clickCell(3), qPrintable(game_.why()));
  QVERIFY2(waitForBoard(QStringLiteral("XXX00---- with a stroke"), &seen), qPrintable(seen));
  QCOMPARE(BoardPicture(game_.grabBoard(), shapes_).struckLines(), QList<int>{0});
  const std::optional<TopWindow> box = game_.waitForMessageBox();
  QVERIFY2(box, qPrintable(game_.why()));
  QCOMPARE(box->transientFor, game_.mainWindow().id);
  QVERIFY(game_.mainWindow().geometry.contains(box->geometry.center()));
  const BoardPicture behindBox(game_.grabBoard(), shapes_, game_.overBoard(*box));
  QVERIFY2(behindBox.struck(0).value_or(false), "the stroke went before the message");
  QVERIFY2(!QFileInfo::exists(recordsPath()), "the round was booked before the message closed");

  QVERIFY2(closeMessageBoxWithEnter(&seen), qPrintable(seen));
  QVERIFY2(waitForBoard(QStringLiteral("---------"), &seen), qPrintable(seen));
  records_ = {{kPlayer1, 1, 0, 0}, {kPlayer2, 0, 1, 0}};
  QCOMPARE(hexRecords(meaningfulBytes(recordsOnDisk())), hexRecords(recordsFile(records_)));
  score_ = QStringLiteral("1:0");
  QCOMPARE(game_.copyBoxText(GameUnderTest::kScoreBox), score_);
}

void PlayAsAUser::drawnFriendRound() {
  // X 0 X
  // X 0 0
  // 0 X X  — no line for either, the last cell filled by "X".
  const QList<int> cells = {1, 2, 3, 5, 4, 7, 8, 6, 9};
  QString expected(9, u'-');
  QString seen;
  for (int move = 0; move < cells.size(); ++move) {
    expected[cells[move] - 1] = move % 2 == 0 ? u'X' : u'0';
    QVERIFY2(game_.clickCell(cells[move]), qPrintable(game_.why()));
    if (move + 1 < cells.size()) {
      QVERIFY2(waitForBoard(expected, &seen),
               qPrintable(QStringLiteral("after cell %1: %2").arg(cells[move]).arg(seen)));
    }
  }
  // A full board without a line: the message at once, no stroke.
  const std::optional<TopWindow> box = game_.waitForMessageBox();
  QVERIFY2(box, qPrintable(game_.why()));
  const BoardPicture full(game_.grabBoard(), shapes_, game_.overBoard(*box));
  for (int cell = 1; cell <= 9; ++cell) {
    if (full.mark(cell) != Mark::Unknown) {
      QCOMPARE(QChar::fromLatin1(markLetter(full.mark(cell))), expected[cell - 1]);
    }
  }
  QCOMPARE(full.struckLines(), QList<int>{});

  QVERIFY2(closeMessageBoxWithEnter(&seen), qPrintable(seen));
  QVERIFY2(waitForBoard(QStringLiteral("---------"), &seen), qPrintable(seen));
  records_ = {{kPlayer1, 1, 0, 1}, {kPlayer2, 0, 1, 1}};
  QCOMPARE(hexRecords(meaningfulBytes(recordsOnDisk())), hexRecords(recordsFile(records_)));
  QCOMPARE(game_.copyBoxText(GameUnderTest::kScoreBox), score_);
}

void PlayAsAUser::roundAgainstPukhtik() {
  // Настройки → соперник → вельмотрон (pointing at it already switches to
  // the computer) → Пухтик.
  const std::optional<TopWindow> settings = game_.openMenu(1);
  QVERIFY2(settings, qPrintable(game_.why()));
  const std::optional<TopWindow> opponent = game_.pointAtItem(*settings, 1, 3);
  QVERIFY2(opponent, qPrintable(game_.why()));
  const std::optional<TopWindow> characters = game_.pointAtItem(*opponent, 1, 2);
  QVERIFY2(characters, qPrintable(game_.why()));
  saveMenuScreenshot({*settings, *opponent, *characters});
  QVERIFY2(game_.clickItem(*characters, 0, 4), qPrintable(game_.why()));

  QString seen;
  QVERIFY2(waitForBoard(QStringLiteral("---------"), &seen), qPrintable(seen));
  QCOMPARE(game_.copyBoxText(GameUnderTest::kPlayer2Box), kPukhtik);
  score_ = QStringLiteral("0:0");
  QCOMPARE(game_.copyBoxText(GameUnderTest::kScoreBox), score_);
  QVERIFY2(differingShare(game_.grabClient(GameUnderTest::kImage2),
                          pictures_ + QStringLiteral("/pukhtik.png")) < 0.02,
           "player 2's picture is not Пухтик's");
  QCOMPARE(hexRecords(meaningfulBytes(recordsOnDisk())), hexRecords(recordsFile(records_)));

  // Every click is answered at once, until the round is over.
  const QList<int> preference = {5, 1, 3, 7, 9, 2, 4, 6, 8};
  std::optional<BoardPicture> board;
  std::optional<TopWindow> box;
  int clicks = 0;
  while (!box) {
    int cell = 0;
    for (int candidate : preference) {
      if (BoardPicture(game_.grabBoard(), shapes_).mark(candidate) == Mark::Empty) {
        cell = candidate;
        break;
      }
    }
    QVERIFY2(cell != 0 && clicks < 5, "the round goes on with no free cell");
    QVERIFY2(game_.clickCell(cell), qPrintable(game_.why()));
    ++clicks;
    board = waitForAnswer(cell, &box);
    QVERIFY(board);
    if (box) {
      break;
    }
    QVERIFY2(board->mark(cell) == Mark::X && board->count(Mark::Zero) >= board->count(Mark::X) - 1,
             qPrintable(QStringLiteral("after a click on cell %1 the board reads %2")
                            .arg(cell)
                            .arg(board->text())));
    QVERIFY2(board->count(Mark::Zero) == board->count(Mark::X) || clicks == 5 ||
                 !board->struckLines().isEmpty(),
             qPrintable(QStringLiteral("the computer did not answer: %1").arg(board->text())));
    if (clicks == 2 && board->struckLines().isEmpty()) {
      saveScreenshot(QStringLiteral("screenshot-computer.png"),
                     game_.grabWindow(game_.mainWindow()));
    }
    if (!board->struckLines().isEmpty() || board->count(Mark::X) + board->count(Mark::Zero) == 9) {
      box = game_.waitForMessageBox();
      QVERIFY2(box, qPrintable(game_.why()));
    }
  }

  // The end as the board shows it. Пухтик never loses: either a line of "0"
  // is struck through, or the board is full without a line.
  const QList<int> struck = board->struckLines();
  bool computerWon = false;
  if (!struck.isEmpty()) {
    for (int line : struck) {
      for (int cell : lines()[static_cast<std::size_t>(line)].cells) {
        QVERIFY2(board->mark(cell) != Mark::X,
                 qPrintable(QStringLiteral("Пухтик lost: %1").arg(board->text())));
      }
    }
    computerWon = true;
  } else {
    QVERIFY2(
        clicks == 5,
        qPrintable(QStringLiteral("a message before the board was full: %1").arg(board->text())));
  }
  QVERIFY2(closeMessageBoxWithEnter(&seen), qPrintable(seen));
  QVERIFY2(waitForBoard(QStringLiteral("---------"), &seen), qPrintable(seen));
  if (computerWon) {
    records_ = {{kPlayer1, 1, 1, 1}, {kPlayer2, 0, 1, 1}, {kPukhtik, 1, 0, 0}};
    score_ = QStringLiteral("0:1");
  } else {
    records_ = {{kPlayer1, 1, 0, 2}, {kPlayer2, 0, 1, 1}, {kPukhtik, 0, 0, 1}};
  }
  QCOMPARE(hexRecords(meaningfulBytes(recordsOnDisk())), hexRecords(recordsFile(records_)));
  QCOMPARE(game_.copyBoxText(GameUnderTest::kScoreBox), score_);
}

void PlayAsAUser::recordsWindowShowsTheResults() {
  QVERIFY2(desktop_.click(game_.onScreen(GameUnderTest::kTrophyButton.center())),
           qPrintable(desktop_.lastError()));
  const std::optional<TopWindow> window = game_.waitForRecordsWindow();
  QVERIFY2(window, qPrintable(game_.why()));
  QString why;
  QVERIFY2(game_.placedAt(*window, QPoint(457, 172), &why), qPrintable(why));
  QCOMPARE(window->geometry.size(), QSize(380, 400));
  QCOMPARE(window->transientFor, game_.mainWindow().id);
  // Once painted, the picture of the window holds still.
  QImage shown;
  QVERIFY(QTest::qWaitFor(
      [&] {
        const QImage now = game_.grabWindow(*window);
        const bool still = now == shown;
        shown = now;
        return still;
      },
      kMoveTimeoutMs));
  saveScreenshot(QStringLiteral("screenshot-records.png"), shown);

  QStringList expected;
  for (const Results& r : std::as_const(records_)) {
    expected << QStringLiteral("%1|%2|%3|%4").arg(r.name).arg(r.wins).arg(r.losses).arg(r.draws);
  }
  QCOMPARE(readRecordsTable(int(records_.size()), &why), expected);
  QVERIFY2(why.isEmpty(), qPrintable(why));

  // Closed as from its title bar.
  QVERIFY(desktop_.askToClose(window->id));
  QVERIFY2(game_.waitUntilGone(*window), qPrintable(game_.why()));
  QCOMPARE(hexRecords(meaningfulBytes(recordsOnDisk())), hexRecords(recordsFile(records_)));
}

void PlayAsAUser::resetLeavesOneRecord() {
  const std::optional<TopWindow> settings = game_.openMenu(1);
  QVERIFY2(settings, qPrintable(game_.why()));
  QVERIFY2(game_.clickItem(*settings, 2, 3), qPrintable(game_.why()));
  records_ = {{kPlayer1, 0, 0, 0}};
  QTRY_COMPARE_WITH_TIMEOUT(hexRecords(meaningfulBytes(recordsOnDisk())),
                            hexRecords(recordsFile(records_)), kMoveTimeoutMs);
  // The score and the board stay as they were.
  QCOMPARE(game_.copyBoxText(GameUnderTest::kScoreBox), score_);
  QString seen;
  QVERIFY2(waitForBoard(QStringLiteral("---------"), &seen), qPrintable(seen));

  // The trophy window reads the file afresh: one row. Closed with Escape.
  QVERIFY2(desktop_.click(game_.onScreen(GameUnderTest::kTrophyButton.center())),
           qPrintable(desktop_.lastError()));
  const std::optional<TopWindow> window = game_.waitForRecordsWindow();
  QVERIFY2(window, qPrintable(game_.why()));
  QString why;
  QCOMPARE(readRecordsTable(1, &why), QStringList{QStringLiteral("Игрок 1|0|0|0")});
  QVERIFY2(why.isEmpty(), qPrintable(why));
  QVERIFY(desktop_.keys({QStringLiteral("Escape")}));
  QVERIFY2(game_.waitUntilGone(*window), qPrintable(game_.why()));
}

void PlayAsAUser::exitFromTheMenu() {
  const std::optional<TopWindow> program = game_.openMenu(0);
  QVERIFY2(program, qPrintable(game_.why()));
  QVERIFY2(desktop_.click(QPoint(program->geometry.x() + program->geometry.width() / 2,
                                 program->geometry.center().y())),
           qPrintable(desktop_.lastError()));
  const std::optional<int> exitCode = game_.waitForExit();
  QVERIFY2(exitCode, qPrintable(game_.why()));
  QCOMPARE(*exitCode, 0);
  QCOMPARE(hexRecords(meaningfulBytes(recordsOnDisk())), hexRecords(recordsFile(records_)));
}

QTEST_MAIN(PlayAsAUser)
#include "tst_e2e_play.moc"
