// The game as its main() makes it, with the orderly end on the desktop's end
// signals and the desktop's own message boxes, and a script run in its event
// loop, for tests that signal it:
//   orderly_game <folder> win        player 1 wins a round; the win message
//                                    comes up after the pause
//   orderly_game <folder> refusal    a refused name; its message comes up
//   orderly_game <folder> start      nothing: the folder's records file may
//                                    bring up the start-up message
//   orderly_game <folder> stuck <s>  the event loop blocks for good; <s>: the
//                                    seconds the loop has to answer a signal
//   orderly_game <folder> stuck-end <s> <f>  the orderly end blocks for good
//                                    once begun; <f>: the seconds it has
// Prints "box:<text>" when a message box is up, "window" when the main window
// is shown, "stuck" as the loop blocks, "ending" as the orderly end blocks,
// and "ended" when the event loop has returned; exits with its code.

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "GuardedApplication.h"
#include "NameEdit.h"
#include "OrderlyEnd.h"
#include "Startup.h"

namespace {

void say(const QString& text) {
  std::printf("%s\n", qPrintable(text));
  std::fflush(stdout);
}

// Tells, once per box, that a message box is on screen, and when the main
// window is.
class BoxWatch final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        say(QStringLiteral("box:") + box->text());
      } else if (watched->objectName() == QLatin1String("Base")) {
        say(QStringLiteral("window"));
      }
    }
    return false;
  }
};

void click(QWidget* board, int cell) {
  const vkn::Rect area = vkn::cellGeometry(cell).hitArea;
  const QPoint at((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, board->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, {});
  QCoreApplication::sendEvent(board, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, board->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, {});
  QCoreApplication::sendEvent(board, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return 2;
  }
  vkn::GuardedApplication application(argc, argv);
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
    return 4;
  }
  const QByteArray action = argv[2];
  const int answer = argc > 3 ? std::atoi(argv[3]) : 3;
  const int finish = argc > 4 ? std::atoi(argv[4]) : 20;
  const vkn::OrderlyEnd orderlyEnd{std::chrono::seconds(answer), std::chrono::seconds(finish)};
  vkn::prepareApplication();
  BoxWatch watch;
  application.installEventFilter(&watch);
  vkn::GameWindows windows;
  application.setDesktop(&windows.desktop);

  auto* board = windows.Base.findChild<vkn::BoardCanvas*>(QStringLiteral("Image3"));
  QTimer::singleShot(0, board, [&] {
    if (action == "win") {
      for (int cell : {1, 4, 2, 5, 3}) {
        click(board, cell);
      }
    } else if (action == "refusal") {
      auto* name = windows.Base.findChild<vkn::NameEdit*>(QStringLiteral("Player1"));
      name->setText(QStringLiteral("Ляля"));
      emit name->EditingDone();
    } else if (action == "stuck") {
      say(QStringLiteral("stuck"));
      for (;;) {
        QThread::sleep(60);
      }
    } else if (action == "stuck-end") {
      // The last step of the orderly end (the rounds' last try) never
      // returns.
      QObject::connect(&application, &QCoreApplication::aboutToQuit, [] {
        say(QStringLiteral("ending"));
        for (;;) {
          QThread::sleep(60);
        }
      });
      say(QStringLiteral("ready"));
    } else if (action != "start") {
      std::exit(2);
    }
  });
  const int code = orderlyEnd.exec(windows.Base);
  application.setDesktop(nullptr);
  say(QStringLiteral("ended"));
  return code;
}
