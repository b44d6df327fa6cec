// The game's real windows, with the desktop faked, in a given folder: a copy
// of the game for tests that must run it as another user, under a memory
// limit, or where it might hang.
//   records_player <folder> <action> [<data limit in bytes>]
// Actions: "startup" (the windows are made, which loads the records window),
// "round" (player 1 wins a round against a friend), "reset" (the menu's
// "сбросить рекорды"), "trophy" (the trophy button, the records window
// closed again at once), "serve" (the game's event loop runs, ended the
// orderly way by SIGTERM, SIGINT or SIGHUP; in it player 1 wins a round,
// with pauses and waits for the records lock taking real time: prints
// "waiting" when the first wait for the lock begins and "played" once the
// round is over), "quit" (player 1 wins a round, then the game ends as
// closing its window ends it), "rounds" (player 1 wins round after round, printing
// "played <n>" after each, until the copy is killed). Prints every message the game showed, one a
// line as "message:<text>", then "rows:<n>" for the records window's rows, then "done".

#include <sys/resource.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "DesktopFileLayer.h"
#include "FakeDesktop.h"
#include "OrderlyEnd.h"
#include "RecordsFile.h"
#include "RecordsGrid.h"
#include "RecordsWindow.h"
#include "TBase.h"

namespace {

void click(QWidget* board, int cell) {
  const vkn::Rect area = vkn::cellGeometry(cell).hitArea;
  const QPoint at((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
  QTest::mousePress(board, Qt::LeftButton, {}, at);
  QTest::mouseRelease(board, Qt::LeftButton, {}, at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return 2;
  }
  if (argc > 3) {
    const rlim_t limit = std::strtoull(argv[3], nullptr, 10);
    const rlimit data{limit, limit};
    if (setrlimit(RLIMIT_DATA, &data) != 0) {
      return 3;
    }
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
    return 4;
  }
  const QByteArray action = argv[2];

  vkn::testing::FakeDesktop desktop;
  vkn::DesktopFileLayer files(desktop);
  vkn::RecordsFile records(QStringLiteral("records.dat"), files);
  vkn::TBase base(desktop, records);
  vkn::TForm1 form1(&base, desktop, records);
  base.setRecordsWindow(&form1);
  base.show();

  auto* board = base.findChild<vkn::BoardCanvas*>(QStringLiteral("Image3"));
  if (action == "round") {
    for (int cell : {1, 4, 2, 5, 3}) {
      click(board, cell);
    }
  } else if (action == "serve") {
    const vkn::OrderlyEnd orderlyEnd;
    bool waiting = false;
    desktop.onPause = [&](int milliseconds) {
      if (milliseconds < 2000 && !waiting) {
        waiting = true;
        std::printf("waiting\n");
        std::fflush(stdout);
      }
      QEventLoop loop;
      QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
      loop.exec();
    };
    QTimer::singleShot(0, board, [&] {
      for (int cell : {1, 4, 2, 5, 3}) {
        click(board, cell);
      }
      std::printf("played\n");
      std::fflush(stdout);
    });
    QApplication::exec();
  } else if (action == "quit") {
    for (int cell : {1, 4, 2, 5, 3}) {
      click(board, cell);
    }
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    QApplication::exec();
  } else if (action == "rounds") {
    for (int round = 1;; ++round) {
      for (int cell : {1, 4, 2, 5, 3}) {
        click(board, cell);
      }
      std::printf("played %d\n", round);
      std::fflush(stdout);
    }
  } else if (action == "reset") {
    base.findChild<QAction*>(QStringLiteral("MenuItem23"))->trigger();
  } else if (action == "trophy") {
    QTimer::singleShot(0, &form1, &QWidget::close);
    QTest::mouseClick(base.findChild<QPushButton*>(QStringLiteral("BitBtn10")), Qt::LeftButton);
  } else if (action != "startup") {
    return 2;
  }
  for (const QString& message : desktop.messages) {
    std::printf("message:%s\n", qPrintable(message));
  }
  std::printf("rows:%d\ndone\n", form1.TableofRecords->model()->rowCount());
  return 0;
}
