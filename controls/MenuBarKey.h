#pragma once

class QMenuBar;

namespace vkn {

// F10 opens the first menu of the window's menu bar, as on the desktops
// (Alt, Qt's own, still does too). The key works while the bar's window is
// the active one, from any of its controls; it changes nothing else, the
// Tab order included.
void openMenuBarWithF10(QMenuBar* bar);

}  // namespace vkn
