// The floor every Qt program starts from: a bare main window with a menu bar.
#include <QMainWindow>
#include <QMenuBar>

#include "FirstFrame.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("Программа"));
  window.resize(400, 600);
  FirstFrame firstFrame(&window);
  window.show();
  return QApplication::exec();
}
