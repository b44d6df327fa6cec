#pragma once

#include <array>
#include <cstddef>

namespace vkn {

// The computer's four characters, by level: the menu item that chooses one,
// its name (UTF-8; also player 2's name while it plays, and a name no player
// may take), and its picture among the player pictures.
struct Character {
  const char* itemName;
  const char* name;
  int level;
  int picture;
};

inline constexpr std::array<Character, 4> Characters = {{
    {"MenuItem2221", "Пухтик", 1, 0},
    {"MenuItem2222", "Тигрёша", 2, 1},
    {"MenuItem2223", "Лёва", 3, 2},
    {"MenuItem2224", "Ляля", 4, 3},
}};

// The picture of a human player, after the four characters'.
inline constexpr int HumanPicture = 4;

// The character of a level, 1..4.
constexpr const Character& characterOfLevel(int level) {
  return Characters[static_cast<std::size_t>(level - 1)];
}

}  // namespace vkn
