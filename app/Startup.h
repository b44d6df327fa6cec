#pragma once

#include "DesktopFileLayer.h"
#include "QtDesktop.h"
#include "RecordsFile.h"
#include "RecordsWindow.h"
#include "TBase.h"

namespace vkn {

// Application-wide settings taken before any window is made: the name that
// captions message boxes and the window icon. Style and palette stay the
// desktop's.
void prepareApplication();

// The program's two windows, made in the program's order: the main window
// first, then the records window, hidden, which loads the records file. Both
// are handed the desktop's services and the records file in the working
// directory, whose lock is waited for as the game's pause waits.
struct GameWindows {
  GameWindows() { Base.setRecordsWindow(&Form1); }

  QtDesktop desktop;
  DesktopFileLayer files{desktop};
  RecordsFile records{QStringLiteral("records.dat"), files};
  TBase Base{desktop, records};
  TForm1 Form1{&Base, desktop, records};
};

}  // namespace vkn
