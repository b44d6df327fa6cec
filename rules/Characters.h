#pragma once

#include <array>
#include <cstddef>

namespace vkn {

// The computer's four characters, by level: the name (UTF-8; also player 2's
// name while it plays, and a name no player may take) and the level that
// decides the admission threshold of its sharper rules.
struct Character {
  const char* name;
  int level;
};

inline constexpr std::array<Character, 4> Characters = {{
    {"Пухтик", 1},
    {"Тигрёша", 2},
    {"Лёва", 3},
    {"Ляля", 4},
}};

// The character of a level, 1..4.
constexpr const Character& characterOfLevel(int level) {
  return Characters[static_cast<std::size_t>(level - 1)];
}

}  // namespace vkn
