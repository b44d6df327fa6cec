/*
 * Sets up the process, runs the windows' event loop and returns its exit code.
 */
#include "GtkBridgeOff.h"
#include "GuardedApplication.h"
#include "OrderlyEnd.h"
#include "PlatformChoice.h"
#include "RunningMarker.h"
#include "Startup.h"

int main(int argc, char* argv[]) {
  const vkn::RunningMarker running;
  vkn::PlatformChoice platformChoice;
  vkn::GtkBridgeOff gtkBridgeOff;
  vkn::GuardedApplication application(argc, argv);
  platformChoice.done();
  gtkBridgeOff.done();
  const vkn::OrderlyEnd orderlyEnd;
  vkn::prepareApplication();
  vkn::GameWindows windows;
  application.setDesktop(&windows.desktop);
  const int code = orderlyEnd.exec(windows.Base);
  // The desktop belongs to windows, which is destroyed before the application, so the pointer is
  // cleared first.
  application.setDesktop(nullptr);
  return code;
}
