#pragma once

#include "RecordsFileLayer.h"

namespace vkn {

class Platform;

// The file work of the game itself: a lock held by another copy is waited for
// through the platform's pause, so the windows keep painting and the clicks
// and keys made meanwhile are dropped, not played on the next board.
class PlatformFileLayer final : public RecordsFileLayer {
 public:
  explicit PlatformFileLayer(Platform& platform) : platform_(platform) {}

  void waitForLock(std::chrono::milliseconds step) override;

 private:
  Platform& platform_;
};

}  // namespace vkn
