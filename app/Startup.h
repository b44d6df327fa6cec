#pragma once

#include "RecordsWindow.h"
#include "TBase.h"

namespace vkn {

// Application-wide settings taken before any window is made: the name that
// captions message boxes, the style, the window icon.
void prepareApplication();

// The program's two windows, made in the program's order: the main window
// first, then the records window, hidden, which loads the records file.
struct GameWindows {
  GameWindows() { Base.setRecordsWindow(&Form1); }

  TBase Base;
  TForm1 Form1{&Base};
};

}  // namespace vkn
