#pragma once

#include "RecordsFileLayer.h"

namespace vkn {

class Desktop;

// The file work of the game itself: a lock held by another copy is waited for
// through the desktop's pause, so the windows keep painting and the clicks
// and keys made meanwhile are dropped, not played on the next board.
class DesktopFileLayer final : public RecordsFileLayer {
 public:
  explicit DesktopFileLayer(Desktop& desktop) : desktop_(desktop) {}

  void waitForLock(std::chrono::milliseconds step) override;

 private:
  Desktop& desktop_;
};

}  // namespace vkn
