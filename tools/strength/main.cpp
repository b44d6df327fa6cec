// Prints how strong each computer character is, as the Markdown page kept in
// docs/strength.md: vkn_strength > docs/strength.md

#include <iostream>

#include "Strength.h"

// Only the table is computed, by measureAll and then strengthTable with 6 decimals. The text
// around it is fixed, including the thresholds 55, 75 and 40 and the order of strength, so a
// change to the rules means editing that prose by hand. All output goes to std::cout, and anything
// else printed there would end up in the page.
int main() {
  std::cout << R"(# How strong is each character?

Worked out by `vkn_strength` (tools/strength) from the computer's own rule
table, not by playing sample games: exactly, but for one assumption. Within one
computer move every random draw reads the same millisecond tick, so one
generator output x decides the whole move: whether the character may use its
sharper replies, and which cell a random choice falls on. The tool counts, for
every position, how many of the 2^32 values of x lead to each answer, and
treats the moves of a round as independent of each other. That is the
assumption: each move reads the tick afresh, at a time the player's clicks
set, not drawn at random. When the computer moves first it also makes the
opening move.

- **Perfect player wins at most**: the best chance of beating the character
  that any way of playing "X" has. 0 means the character cannot be beaten.
- **Random player**: how rounds end, seen from the computer's side, against
  someone who puts "X" on any free cell with equal chance.

)" << vkn::strength::strengthTable(vkn::strength::measureAll(), 6)
            << R"(
Level 1 (Пухтик) may use its sharper replies on every move; the others only
when their draw below 101 falls under their threshold: Тигрёша 55, Лёва 75,
Ляля 40. So from the strongest they are Пухтик, Лёва, Тигрёша and Ляля, not
the menu's order.
)";
  // No exception is caught here, so one thrown while measuring ends the program before this line,
  // without status 0.
  return 0;
}
