/*
 * Hands out the installed replacement, or one QtPlatform built on first use without it.
 */
#include "Platform.h"

#include "QtPlatform.h"

namespace vkn {

namespace {
Platform* installed = nullptr;
}

Platform& platform() {
  static QtPlatform qtPlatform;
  return installed ? *installed : qtPlatform;
}

void setPlatform(Platform* replacement) {
  installed = replacement;
}

}  // namespace vkn
