// The game as its main() makes it, with the orderly end on the desktop's end
// signals and the desktop's own message boxes, and a script run in its event
// loop, for tests that signal it:
//   orderly_game <folder> win        player 1 wins a round; the win message
//                                    comes up after the pause
//   orderly_game <folder> refusal    a refused name; its message comes up
//   orderly_game <folder> stuck <s>  the event loop blocks for good; <s>: the
//                                    seconds the loop has to answer a signal
// Prints "box:<text>" when a message box is up, "stuck" as the loop blocks,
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

// Tells, once per box, that a message box is on screen.
class BoxWatch final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        std::printf("box:%s\n", qPrintable(box->text()));
        std::fflush(stdout);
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
  const vkn::OrderlyEnd orderlyEnd{std::chrono::seconds(answer)};
  vkn::prepareApplication();
  vkn::GameWindows windows;
  application.setPlatform(&windows.platform);
  BoxWatch watch;
  application.installEventFilter(&watch);
  windows.Base.show();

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
      std::printf("stuck\n");
      std::fflush(stdout);
      for (;;) {
        QThread::sleep(60);
      }
    } else {
      std::exit(2);
    }
  });
  const int code = vkn::GuardedApplication::exec();
  application.setPlatform(nullptr);
  std::printf("ended\n");
  std::fflush(stdout);
  return code;
}
