#pragma once

namespace vkn {

// The players' names at start (UTF-8). Player 2's name comes back whenever
// the friend becomes the opponent; player 1's is the one record the reset of
// the records leaves.
inline constexpr char Player1DefaultName[] = "Игрок 1";
inline constexpr char Player2DefaultName[] = "Игрок 2";

}  // namespace vkn
