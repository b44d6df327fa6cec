#pragma once

#include <cstdint>

class QString;
class QWidget;

namespace vkn {

// The few services of the desktop that the game blocks on or draws chance
// from. The program hands the Qt implementation to the objects that need it;
// tests hand in a stand-in that records what was asked and returns at once,
// so nothing ever blocks and every random draw can be fixed.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // A modal message box with one OK button. The text is always shown as plain
  // text: player names end up in it.
  virtual void showMessage(QWidget* parent, const QString& text) = 0;

  // Blocks the game for the given time; user input made meanwhile is dropped.
  virtual void pause(int milliseconds) = 0;

  // A millisecond counter, wrapping at 2^32, that seeds every random draw.
  virtual std::uint32_t tickCount() = 0;
};

}  // namespace vkn
