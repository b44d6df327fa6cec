// The game's start-up, as in main(), ending at the first painted frame.
#include "FirstFrame.h"
#include "Startup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  vkn::prepareApplication();
  vkn::GameWindows windows;
  FirstFrame firstFrame(&windows.Base);
  windows.Base.show();
  return QApplication::exec();
}
