#pragma once

#include <functional>

class QAccessibleEvent;
class QString;
class QObject;

namespace vkn {

class BoardCanvas;
class Game;

// The game's own controls as assistive technology sees them: the board as a
// table of nine cells that can be pressed, the records grid as a table.
namespace accessibility {

// Installs the game's interfaces (the board, the records grid, the text boxes
// and, over AT-SPI, the checkable menu items and their menus) and, on Linux,
// the screen in front of Qt's AT-SPI bridge; once per process is enough, and
// further calls do nothing. Qt asks for the interfaces only when an
// accessibility client is present.
void install();

// Joins the board to its game: cells read the game's marks, presses reach the
// board as clicks, and the game's changes are told to listening clients.
void attachBoard(BoardCanvas& board, Game& game);

// Adds words to the board's next announcement, while assistive technology is
// in use (see BoardLink): what a command of the window did.
void tell(BoardCanvas& board, const QString& words);

// Runs apply once assistive technology is in use: at once when a client is
// connected already, else when one connects (QAccessible::setActive(true)),
// for as long as owner lives. Naming a control raises an event, and Qt's first
// event costs start-up time, so the names wait until someone listens.
void whenActive(QObject* owner, std::function<void()> apply);

// Raises an event for assistive technology. Qt hands events to a client only
// while one is connected; a watcher set here (tests, tools) sees every event
// the game's own interfaces raise, connected or not.
void announce(QAccessibleEvent& event);
void setWatcher(std::function<void(QAccessibleEvent*)> watcher);

}  // namespace accessibility
}  // namespace vkn
