#pragma once

#include <array>
#include <cstddef>

namespace vkn {

// How the main window shows the characters, by level: the menu item under
// "вельмотрон" that chooses each one. Its picture is picture level - 1 of the
// player pictures; the human player's comes after the four.
inline constexpr std::array<const char*, 4> CharacterItemNames = {"MenuItem2221", "MenuItem2222",
                                                                  "MenuItem2223", "MenuItem2224"};

constexpr int characterPicture(int level) {
  return level - 1;
}

inline constexpr int HumanPicture = 4;

}  // namespace vkn
