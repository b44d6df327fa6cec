#pragma once

#include <array>

namespace vkn {

// The computer's four characters: menu item, name (also player 2's name while
// it plays), level and picture.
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

}  // namespace vkn
