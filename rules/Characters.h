#pragma once

#include <array>
#include <cstddef>

#include "Shown.h"

namespace vkn {

// The computer's four characters, by level: the name (shown::CharacterNames)
// and the level that decides the admission threshold of its sharper rules.
struct Character {
  const char* name;
  int level;
};

inline constexpr std::array<Character, 4> Characters = {{
    {shown::CharacterNames[0], 1},
    {shown::CharacterNames[1], 2},
    {shown::CharacterNames[2], 3},
    {shown::CharacterNames[3], 4},
}};

// The character of a level, 1..4.
constexpr const Character& characterOfLevel(int level) {
  return Characters[static_cast<std::size_t>(level - 1)];
}

}  // namespace vkn
