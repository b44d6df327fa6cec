#pragma once

namespace vkn {

// Qt's GTK 3 platform theme, which GNOME, Xfce, MATE and Cinnamon users have,
// starts GTK inside the game, and GTK's accessibility bridge then put the
// process on the accessibility bus a second time, as an empty application
// beside the game's own: a screen reader or client that took the first found
// no window. From before the application is made until it is made (done()),
// this asks GTK's bridge to stay out (NO_AT_BRIDGE, which Qt's bridge does
// not read), unless the user has set it either way.
class GtkBridgeOff {
 public:
  GtkBridgeOff();
  void done();

 private:
  bool asked_ = false;
};

}  // namespace vkn
