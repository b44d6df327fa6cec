#include <QApplication>

#include "Startup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  vkn::prepareApplication();
  vkn::GameWindows windows;
  windows.Base.show();
  return QApplication::exec();
}
